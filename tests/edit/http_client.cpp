#include "tests/edit/http_client.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <utility> // before Boost.Asio: its awaitable.hpp uses std::exchange without it

#include <cctype>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

std::string http_reply::field(const std::string& name) const {
    const auto it = fields.find(name);
    return it == fields.end() ? "" : it->second;
}

http_reply http_send(uint16_t port, const std::string& method, const std::string& target,
                     const http_headers& headers, const std::string& body, int timeout_ms) {
    http_reply out;
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(std::chrono::milliseconds(timeout_ms));
    beast::error_code ec;
    stream.connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port), ec);
    if (ec) return out;
    http::request<http::string_body> req;
    req.version(11);
    req.method_string(method);
    req.target(target);
    bool host = false;
    for (const auto& [name, value] : headers) {
        req.insert(name, value);
        host = host || beast::iequals(name, "Host");
    }
    if (!host) req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    req.keep_alive(false);
    if (method == "POST" || !body.empty()) {
        req.body() = body;
        req.prepare_payload();
    }
    // The stream's deadline bounds the whole exchange: asynchronous steps run to it.
    http::async_write(stream, req, [&](beast::error_code e, size_t) { ec = e; });
    io.run();
    if (ec) return out;
    io.restart();
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(1024u * 1024u * 1024u);
    http::async_read(stream, buffer, parser, [&](beast::error_code e, size_t) { ec = e; });
    io.run();
    if (ec) return out;
    const auto& res = parser.get();
    out.status = static_cast<int>(res.result_int());
    for (const auto& f : res) {
        std::string name(f.name_string());
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out.fields[name] = std::string(f.value());
    }
    out.body = res.body();
    return out;
}
