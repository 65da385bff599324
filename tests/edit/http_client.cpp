#include "tests/edit/http_client.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <utility> // before Boost.Asio: its awaitable.hpp uses std::exchange without it

#include <atomic>
#include <cctype>
#include <thread>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// http_send stores names in lower case, so ask for "content-type"; an absent field reads as an
// empty text.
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
    // HTTP/1.1 requires a Host field, but one given by the caller, in any letter case, is left
    // alone so that a test can send a wrong one.
    if (!host) req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    req.keep_alive(false);
    // A POST without a body still goes through prepare_payload, which gives it a Content-Length of
    // 0.
    if (method == "POST" || !body.empty()) {
        req.body() = body;
        req.prepare_payload();
    }
    // The stream's deadline bounds the whole exchange: asynchronous steps run to it.
    http::async_write(stream, req, [&](beast::error_code e, size_t) { ec = e; });
    io.run();
    if (ec) return out;
    // The io_context stopped when the write ran out of work; without a restart the next run()
    // would return at once and the read would never happen.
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

struct slow_clients::impl {
    net::io_context io;
    std::vector<std::unique_ptr<net::ip::tcp::socket>> sockets;
    std::vector<size_t> sent;
    std::string text;
    std::chrono::milliseconds interval{1000};
    net::steady_timer timer{io};
    std::atomic<int> connected{0}, closed{0};
    std::vector<bool> open;
    std::thread thread;

    // One byte to every open connection, then the next tick; a connection the server closed
    // is seen by a failed write (or, with nothing to send, a read that ends).
    void tick() {
        for (size_t i = 0; i < sockets.size(); i++) {
            if (!open[i]) continue;
            beast::error_code ec;
            if (!text.empty()) {
                // The text repeats: with "abc", the fourth byte (sent 3, 3 % 3 = 0) is "a" again.
                const char byte = text[sent[i] % text.size()];
                sockets[i]->write_some(net::buffer(&byte, 1), ec);
                sent[i]++;
            } else {
                sockets[i]->non_blocking(true, ec);
                char byte;
                const size_t n = sockets[i]->read_some(net::buffer(&byte, 1), ec);
                // Nothing to read yet means the connection is still open, so this error is dropped
                // before the check below counts a closure.
                if (ec == net::error::would_block)
                    ec = {};
                else if (!ec && n == 0)
                    ec = net::error::eof;
            }
            if (ec) {
                open[i] = false;
                closed++;
            }
        }
        timer.expires_after(interval);
        timer.async_wait([this](beast::error_code ec) {
            if (!ec) tick();
        });
    }
};

slow_clients::slow_clients(uint16_t port, int count, std::string text,
                           std::chrono::milliseconds interval)
    : impl_(std::make_unique<impl>()) {
    impl_->text = std::move(text);
    impl_->interval = interval;
    for (int i = 0; i < count; i++) {
        auto s = std::make_unique<net::ip::tcp::socket>(impl_->io);
        beast::error_code ec;
        s->connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port), ec);
        if (ec) continue;
        impl_->connected++;
        impl_->sockets.push_back(std::move(s));
        impl_->sent.push_back(0);
        impl_->open.push_back(true);
    }
    // Started only after all connects, so the vectors need no lock: from here on only this thread
    // touches them. The first tick arms the timer, which keeps run() from returning.
    impl_->thread = std::thread([this] {
        impl_->tick();
        impl_->io.run();
    });
}

slow_clients::~slow_clients() {
    // Posted so that the timer is cancelled on the thread that uses it; the join must finish
    // before impl_ is destroyed.
    net::post(impl_->io, [this] {
        impl_->timer.cancel();
        impl_->io.stop();
    });
    impl_->thread.join();
}

int slow_clients::connected() const {
    return impl_->connected;
}

int slow_clients::closed() const {
    return impl_->closed;
}
