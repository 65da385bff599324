// What the editor's server answers (site.h): the checks before routing, the page with its token,
// the page's own files and the API; every answer as the http_handler builds it.
#include "tools/edit/site.h"

#include "tools/edit/assets.h"
#include "tools/edit/guard.h"
#include "tools/edit/requests.h"

#include <string_view>

namespace vedit {

namespace {

// Where the page asks for its token: the text in index.html that the server replaces.
constexpr std::string_view token_mark = "__VARTAB_TOKEN__";

// Bytes that are not valid UTF-8 are replaced; with the default handler the JSON library would
// throw on them and no answer would be built.
std::string dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

http_answer json_answer(int status, const json& body) {
    return {status, "application/json; charset=utf-8", dump(body), {}, false};
}

// The one shape of a refusal made in this file: a fixed code and a sentence to read.
http_answer refused(int status, const std::string& code, const std::string& message) {
    return json_answer(status, json{{"error", code}, {"message", message}});
}

// The target's path and the value of its query parameter "token" (empty when none).
std::string_view path_of(std::string_view target) {
    // Without a '?' find gives npos, and substr then returns the whole target.
    return target.substr(0, target.find('?'));
}

// The first "token" wins and its value is returned as it stands, with no percent-decoding. For
// "/?a=1&token=xy" the pair "a=1" is passed over and "xy" returned. The result points into the
// target and lives no longer than it.
std::string_view query_token(std::string_view target) {
    const size_t q = target.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (pair.substr(0, 6) == "token=") return pair.substr(6);
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

// "/api/ROUTE" with ROUTE of lower-case letters: ROUTE; anything else: empty.
std::string_view api_route(std::string_view path) {
    constexpr std::string_view prefix = "/api/";
    // "/api/save" gives "save"; "/api/" alone is empty, and a second slash or a digit in the route
    // fails the letter test below.
    if (path.substr(0, prefix.size()) != prefix || path.size() == prefix.size()) return {};
    const std::string_view route = path.substr(prefix.size());
    for (char c : route)
        if (c < 'a' || c > 'z') return {};
    return route;
}

// "/NAME.js", "/NAME.css", "/NAME.png" with NAME of lower-case letters: the file's name.
std::string_view asset_name(std::string_view path) {
    if (path.size() < 2 || path[0] != '/') return {};
    const std::string_view name = path.substr(1);
    // The extension starts at the first dot, so "/app.min.js" has ".min.js" and is refused. With
    // letters alone before the dot and three fixed endings after it, no name can hold a slash or a
    // parent directory.
    const size_t dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos) return {};
    for (size_t i = 0; i < dot; i++)
        if (name[i] < 'a' || name[i] > 'z') return {};
    const std::string_view ext = name.substr(dot);
    if (ext != ".js" && ext != ".css" && ext != ".png") return {};
    return name;
}

http_answer page(const std::string& token) {
    const asset* a = find_asset("index.html");
    // Works on a copy, so the stored page keeps its marks for the next request.
    std::string html(reinterpret_cast<const char*>(a->bytes), a->size);
    // The search goes on behind the inserted token, so inserted text is never searched again and
    // the loop ends.
    for (size_t at = html.find(token_mark); at != std::string::npos;
         at = html.find(token_mark, at + token.size()))
        html.replace(at, token_mark.size(), token);
    return {200, content_type("index.html"), std::move(html), {}, false};
}

http_answer asset_answer(std::string_view name) {
    const asset* a = find_asset(name);
    if (a == nullptr) return refused(404, "not_found", "no such file");
    return {200,
            content_type(a->name),
            std::string(reinterpret_cast<const char*>(a->bytes), a->size),
            {},
            false};
}

} // namespace

// The handlers keep references to the session and the token and the pointer to the port, so all
// three must outlive the returned handler.
http_handler editor_site(session& s, const std::string& token, const uint16_t* port) {
    http_handler h;
    // The page carries the token, hence no-store. The policy starts from 'none', so a new kind of
    // resource in the page needs its own directive here, and inline scripts and styles do not run.
    h.common_headers = {
        {"Cache-Control", "no-store"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
         "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"}};
    // Returns true when the request is refused, with the answer filled in. The port is read
    // through its pointer at each request, so it may be set after the handler is built.
    h.check = [&token, port](const http_request& req, http_answer& refusal) {
        if (!host_is_ours(req.host, *port)) {
            refusal = refused(403, "bad_host", "this server answers requests to 127.0.0.1 only");
            return true;
        }
        // A token in the request's own field goes before the query's; if that one is wrong, the
        // query is not tried. The query serves the opened URL, where the browser sends nothing
        // else.
        const std::string_view given =
            req.token.empty() ? query_token(req.target) : std::string_view(req.token);
        if (!same_secret(given, token)) {
            refusal = refused(403, "bad_token",
                              "missing or wrong token: open the URL that vartab edit printed");
            return true;
        }
        if (!origin_is_ours(req.origin, *port)) {
            refusal = refused(403, "bad_origin", "requests from other pages are refused");
            return true;
        }
        return false;
    };
    // POST reaches the API alone, GET the page and its files; any other method gets 405.
    h.answer = [&s, &token](const http_request& req) {
        const std::string_view path = path_of(req.target);
        if (req.method == "POST") {
            const std::string_view route = api_route(path);
            if (route.empty()) return refused(404, "not_found", "no such page");
            // Set by handle_request and passed on as stop_after, so that the request that ends the
            // editor still gets its answer.
            bool quit = false;
            const reply r = handle_request(s, std::string(route), req.body, &quit);
            http_answer a = json_answer(r.status, r.body);
            a.stop_after = quit;
            return a;
        }
        if (req.method != "GET") return refused(405, "bad_method", "only GET and POST are served");
        if (path == "/") return page(token);
        const std::string_view name = asset_name(path);
        // The page is served at "/" only, where the token is put in; "/index.html" gets 404.
        if (name.empty() || name == "index.html") return refused(404, "not_found", "no such page");
        return asset_answer(name);
    };
    // Builds the answer from a status alone, in the same JSON shape as the other refusals. The two
    // size limits have texts of their own, and any other status shares the last one.
    h.refused = [](int status) {
        if (status == 413)
            return refused(413, "too_large",
                           "the request is larger than " + std::to_string(max_request_body) +
                               " bytes");
        if (status == 431) return refused(431, "too_large", "the request's headers are too large");
        return refused(status, "bad_request", "the request cannot be answered");
    };
    return h;
}

} // namespace vedit
