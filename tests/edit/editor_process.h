// A running `vartab edit FILE --no-browser` for the editor's tests: started as a user would, its
// URL read from the one line it prints, its requests sent over loopback, its exit awaited; the
// same on POSIX and under wine (platform/process.h).
#ifndef ORCARUTL_TESTS_EDIT_EDITOR_PROCESS_H
#define ORCARUTL_TESTS_EDIT_EDITOR_PROCESS_H

#include "platform/process.h"
#include "tests/edit/http_client.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct editor_process {
    platform::running_program program;
    std::string url, token, out, err_path;
    int port = 0;

    // Starts the tool in the directory with the arguments after "edit" and waits (at most 20 s)
    // for its URL line; false when it exits first or prints no URL (out then holds what it
    // printed). An editor started before by this record is killed first.
    bool start(const std::string& tool, const std::string& dir, std::vector<std::string> args);
    // The exit status once the editor has stopped (waiting at most the time given), -1 when it
    // has not or was killed.
    int wait_exit(int timeout_ms) { return program.wait(timeout_ms); }
    // The console's interrupt; false where it cannot be sent.
    bool interrupt() { return program.interrupt(); }
    // What it wrote on standard error.
    std::string err() const;

    // The header that carries the token.
    http_headers headers() const { return {{"X-Vartab-Token", token}}; }
    // A request to the editor's server, sent exactly as given (see http_send).
    http_reply send(const std::string& method, const std::string& target,
                    const http_headers& headers, const std::string& body = "") const;
    // POST /api/ROUTE with the body; answers the status and the parsed reply (null when none).
    std::pair<int, nlohmann::json> post(const std::string& route, const nlohmann::json& body) const;
};

#endif
