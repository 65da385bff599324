// The editor started for a test (editor_process.h).
#include "tests/edit/editor_process.h"

#include <fstream>
#include <regex>
#include <sstream>

bool editor_process::start(const std::string& tool, const std::string& dir,
                           std::vector<std::string> args) {
    program.kill();
    out.clear();
    err_path = dir + "/editor.err";
    args.insert(args.begin(), {tool, "edit"});
    if (!program.start(args, dir, err_path)) return false;
    out = program.read_line(20000);
    std::smatch m;
    // The line must match from end to end, with a token of exactly 64 lower-case hex digits; the
    // optional \r accepts a Windows line end. url, port and token are assigned only past this
    // match.
    static const std::regex line(R"(^http://127\.0\.0\.1:([0-9]+)/\?token=([0-9a-f]{64})\r?\n$)");
    if (!std::regex_match(out, m, line)) return false;
    url = out.substr(0, out.find_first_of("\r\n"));
    port = std::stoi(m[1].str());
    token = m[2].str();
    return true;
}

std::string editor_process::err() const {
    // The file is opened anew on each call, so text written since the last call is included.
    std::ifstream in(err_path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

http_reply editor_process::send(const std::string& method, const std::string& target,
                                const http_headers& h, const std::string& body) const {
    return http_send(static_cast<uint16_t>(port), method, target, h, body);
}

std::pair<int, nlohmann::json> editor_process::post(const std::string& route,
                                                    const nlohmann::json& body) const {
    http_headers h = headers();
    h.emplace_back("Content-Type", "application/json");
    const http_reply r = send("POST", "/api/" + route, h, body.dump());
    if (r.status < 0) return {-1, nullptr};
    // With exceptions off, a body that is not JSON gives a discarded value instead of a throw: the
    // status still reaches the caller, and is_object() on the reply is false.
    return {r.status, nlohmann::json::parse(r.body, nullptr, false)};
}
