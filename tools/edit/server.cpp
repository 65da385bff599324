// `vartab edit FILE`: the session opened, the server bound on 127.0.0.1, the URL announced, the
// page served until it or the console asks to stop, and what was dropped said.
#include "platform/browser.h"
#include "platform/interrupt.h"
#include "tools/edit/edit.h"
#include "tools/edit/guard.h"
#include "tools/edit/http_server.h"
#include "tools/edit/requests.h"
#include "tools/edit/site.h"

#include <iostream>
#include <mutex>

namespace vedit {

namespace {

// The stop of the whole editor, asked for by the console (at any time, from the watcher's
// thread) or by the page (through the server's own stop after the answer). A stop asked for
// before the server runs stops it as soon as it is attached.
struct stop_switch {
    std::mutex m;
    http_server* server = nullptr;
    bool asked = false;

    void ask() {
        std::lock_guard<std::mutex> lock(m);
        asked = true;
        if (server != nullptr) server->stop();
    }
    void attach(http_server* s) {
        std::lock_guard<std::mutex> lock(m);
        server = s;
        if (asked && s != nullptr) s->stop();
    }
};

std::string new_token() {
    std::string token = make_token();
    if (token.empty()) throw vtool::failure("no random source for the editor's token");
    return token;
}

http_limits editor_limits() {
    http_limits l;
    l.max_body_bytes = max_request_body;
    return l;
}

void bind_loopback(http_server& server) {
    std::string why;
    if (!server.bind(why)) throw vtool::failure("no free port on 127.0.0.1 for the editor: " + why);
}

// The URL with the token is the one line on standard output; the rest goes to standard error.
void announce(const std::string& url, const edit_options& options, const session& s) {
    std::cout << url << std::endl;
    if (s.path != options.file)
        std::cerr << "vartab: " << options.file << " is a link; editing " << s.path
                  << ", which it points to\n";
    std::cerr << "vartab: editing " << s.path << "; stop with Ctrl-C or from the page\n";
    if (options.open_browser && !platform::open_browser(url))
        std::cerr << "vartab: no browser could be started; open the URL above\n";
}

void serve_until_stopped(http_server& server, stop_switch& stop) {
    stop.attach(&server);
    server.run();
    stop.attach(nullptr);
}

void report_dropped(session& s) {
    if (form_dirty(s)) std::cerr << "vartab: stopped; the form's unsaved changes were dropped\n";
}

} // namespace

int run_edit(const edit_options& options) {
    // Before any thread starts: the console's signals go to the watcher only. Static: the
    // watcher may still call it while the program ends.
    static stop_switch stop;
    platform::watch_interrupt([] { stop.ask(); });

    session s;
    open_session(s, options);
    const std::string token = new_token();
    uint16_t port = 0;
    http_server server(editor_site(s, token, &port), editor_limits());
    bind_loopback(server);
    port = server.port();

    announce("http://127.0.0.1:" + std::to_string(port) + "/?token=" + token, options, s);
    serve_until_stopped(server, stop);
    report_dropped(s);
    return 0;
}

} // namespace vedit
