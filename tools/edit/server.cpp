// The editor's HTTP server: 127.0.0.1 only, every request checked (Host, token, origin, size)
// before it is routed, the page's own files from the program, and the API under /api/.
#include "platform/browser.h"
#include "platform/interrupt.h"
#include "tools/edit/assets.h"
#include "tools/edit/edit.h"
#include "tools/edit/guard.h"
#include "tools/edit/requests.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

namespace vedit {

namespace {

// Where the page asks for its token: the text in index.html that the server replaces.
constexpr std::string_view token_mark = "__VARTAB_TOKEN__";
constexpr const char* token_header = "X-Vartab-Token";

std::string dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

void send_json(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(dump(body), "application/json; charset=utf-8");
}

void send_refusal(httplib::Response& res, int status, const std::string& code,
                  const std::string& message) {
    send_json(res, status, json{{"error", code}, {"message", message}});
}

void security_headers(httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                   "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
}

// The stop of the whole editor: asked for by the page or by the console.
struct stopper {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    void request() {
        {
            std::lock_guard<std::mutex> lock(m);
            stop = true;
        }
        cv.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return stop; });
    }
};

} // namespace

int run_edit(const edit_options& options) {
    // Before any thread starts: the console's signals go to the watcher only.
    // Static: the console's watcher may still call it while the program ends.
    static stopper stop;
    platform::watch_interrupt([] { stop.request(); });

    session s;
    open_session(s, options.file);
    const std::string token = make_token();
    if (token.empty()) throw vtool::failure("no random source for the editor's token");

    httplib::Server server;
    server.set_payload_max_length(max_request_body);
    server.set_keep_alive_timeout(1);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    std::mutex session_lock; // the session, and with it the library, one request at a time
    uint16_t port = 0;

    server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
        security_headers(res);
        if (!host_is_ours(req.get_header_value("Host"), port)) {
            send_refusal(res, 403, "bad_host", "this server answers requests to 127.0.0.1 only");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string given = req.has_header(token_header) ? req.get_header_value(token_header)
                                                               : req.get_param_value("token");
        if (!same_secret(given, token)) {
            send_refusal(res, 403, "bad_token",
                         "missing or wrong token: open the URL that vartab edit printed");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!origin_is_ours(req.get_header_value("Origin"), port)) {
            send_refusal(res, 403, "bad_origin", "requests from other pages are refused");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        const asset* page = find_asset("index.html");
        std::string html(reinterpret_cast<const char*>(page->bytes), page->size);
        for (size_t at = html.find(token_mark); at != std::string::npos;
             at = html.find(token_mark, at + token.size()))
            html.replace(at, token_mark.size(), token);
        res.set_content(html, content_type("index.html"));
    });
    server.Get(R"(/([a-z]+\.(?:js|css|png)))", [&](const httplib::Request& req,
                                                   httplib::Response& res) {
        const asset* a = find_asset(req.matches[1].str());
        if (a == nullptr || std::string_view(a->name) == "index.html") {
            send_refusal(res, 404, "not_found", "no such file");
            return;
        }
        res.set_content(reinterpret_cast<const char*>(a->bytes), a->size, content_type(a->name));
    });
    server.Post(R"(/api/([a-z]+))", [&](const httplib::Request& req, httplib::Response& res) {
        bool quit = false;
        reply r;
        {
            std::lock_guard<std::mutex> lock(session_lock);
            r = handle_request(s, req.matches[1].str(), req.body, &quit);
        }
        send_json(res, r.status, r.body);
        if (quit) stop.request();
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 404)
            send_refusal(res, 404, "not_found", "no such page");
        else if (res.status == 413)
            send_refusal(res, 413, "too_large",
                         "the request is larger than " + std::to_string(max_request_body) +
                             " bytes");
        else
            send_refusal(res, res.status, "bad_request", "the request cannot be answered");
    });

    const int bound = server.bind_to_any_port("127.0.0.1");
    if (bound <= 0 || bound > 65535)
        throw vtool::failure("no free port on 127.0.0.1 for the editor");
    port = static_cast<uint16_t>(bound);
    // The server is running before anyone can be told of it: a stop asked for before it runs
    // would find nothing to stop, and the server would then run on.
    std::atomic<bool> listener_ended{false};
    std::thread listener([&] {
        server.listen_after_bind();
        listener_ended = true;
        stop.request();
    });
    while (!server.is_running() && !listener_ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server.is_running()) {
        listener.join();
        throw vtool::failure("the editor's server could not start on 127.0.0.1");
    }

    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/?token=" + token;
    std::cout << url << std::endl;
    std::cerr << "vartab: editing " << options.file << "; stop with Ctrl-C or from the page\n";
    if (options.open_browser && !platform::open_browser(url))
        std::cerr << "vartab: no browser could be started; open the URL above\n";

    stop.wait();
    server.stop();
    listener.join();
    bool unsaved = false;
    {
        std::lock_guard<std::mutex> lock(session_lock);
        unsaved = s.dirty;
    }
    if (unsaved) std::cerr << "vartab: stopped; the form's unsaved changes were dropped\n";
    return 0;
}

} // namespace vedit
