// A small HTTP/1.1 client for the editor's tests, on the same stack as the editor (Boost.Beast),
// so that it runs wherever the editor runs: one request per connection, headers and target sent
// exactly as given.
#ifndef ORCARUTL_TESTS_EDIT_HTTP_CLIENT_H
#define ORCARUTL_TESTS_EDIT_HTTP_CLIENT_H

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using http_headers = std::vector<std::pair<std::string, std::string>>;

struct http_reply {
    int status = -1;                           // -1: no answer (refused, closed, timed out)
    std::map<std::string, std::string> fields; // by lower-case name
    std::string body;
    std::string field(const std::string& lower_case_name) const;
};

// Sends one request to 127.0.0.1:PORT; the Host header is 127.0.0.1:PORT unless headers give
// one. Waits at most timeout_ms for the whole exchange.
http_reply http_send(uint16_t port, const std::string& method, const std::string& target,
                     const http_headers& headers = {}, const std::string& body = "",
                     int timeout_ms = 30000);

// Clients that hold connections to 127.0.0.1:PORT: each sends the text one byte at a time, one
// byte every interval (none at all for an empty text), on a thread of their own, until they are
// stopped or the server closes their connection.
class slow_clients {
  public:
    slow_clients(uint16_t port, int count, std::string text, std::chrono::milliseconds interval);
    ~slow_clients(); // stops them
    slow_clients(const slow_clients&) = delete;
    slow_clients& operator=(const slow_clients&) = delete;
    // How many connected, and how many the server has closed so far.
    int connected() const;
    int closed() const;

  private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

#endif
