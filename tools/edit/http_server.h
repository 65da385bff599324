// The editor's HTTP/1.1 server: one listening socket on 127.0.0.1, one thread that serves every
// connection without blocking on any of them, and limits that keep slow, idle and many clients
// from holding it:
//   - the request line and headers must arrive within header_timeout of the connection's start
//     (or of the previous answer), and are at most max_header_bytes;
//   - the body must arrive within body_timeout and is at most max_body_bytes (larger: 413,
//     unread);
//   - an answer must be taken within write_timeout;
//   - a connection that has not yet sent a request its handler accepted (one with the token)
//     counts as untrusted: when a new connection would make more than max_untrusted of them,
//     the oldest untrusted one is closed, so a crowd of silent or slow clients can delay the
//     page's own connection by nothing but their own bytes;
//   - at most max_connections connections in all (beyond: the oldest untrusted, else the oldest
//     idle one, is closed), a keep-alive connection is closed after idle_timeout without a
//     request, and after max_requests requests.
// Built on Boost.Beast over Boost.Asio, header-only, the same on POSIX and Windows.
#ifndef ORCARUTL_TOOLS_EDIT_HTTP_SERVER_H
#define ORCARUTL_TOOLS_EDIT_HTTP_SERVER_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vedit {

struct http_limits {
    std::chrono::milliseconds header_timeout{5000};
    std::chrono::milliseconds body_timeout{10000};
    std::chrono::milliseconds write_timeout{10000};
    std::chrono::milliseconds idle_timeout{5000};
    size_t max_header_bytes = 8 * 1024;
    size_t max_body_bytes = 64 * 1024;
    size_t max_untrusted = 16;
    size_t max_connections = 64;
    size_t max_requests = 1000;
};

// A request as the handler sees it. The body is read only when the headers passed the
// handler's check (see http_handler).
struct http_request {
    std::string method; // "GET", "POST", ...
    std::string target; // as sent: path and query
    std::string host, origin, token;
    std::string body;
};

struct http_answer {
    int status = 200;
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool stop_after = false; // the server stops once this answer is written (or cannot be)
};

// What a server asks of its user:
//   check(request without body) -> an answer to send at once (then the connection is closed,
//     the body unread), or none; a request that passes is "trusted" (it carried the token);
//   answer(request with body) -> the answer;
//   refused(status) -> the answer for a request the server itself refuses (400 malformed,
//     413 too large, 408 too slow), sent before the connection is closed.
struct http_handler {
    std::function<bool(const http_request&, http_answer&)> check; // true: refused, answer set
    std::function<http_answer(const http_request&)> answer;
    std::function<http_answer(int status)> refused;
    // Headers added to every answer.
    std::vector<std::pair<std::string, std::string>> common_headers;
};

class http_server {
  public:
    http_server(http_handler handler, http_limits limits = {});
    ~http_server();
    http_server(const http_server&) = delete;
    http_server& operator=(const http_server&) = delete;

    // Binds 127.0.0.1 at a port the system picks; false (with why) when it cannot.
    bool bind(std::string& why);
    uint16_t port() const;
    // Serves on the calling thread until stop().
    void run();
    // From any thread: closes every connection and makes run() return.
    void stop();

    struct impl; // the server's state, in http_server.cpp

  private:
    std::unique_ptr<impl> impl_;
};

} // namespace vedit

#endif
