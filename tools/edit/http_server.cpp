// The editor's HTTP server on Boost.Beast; see http_server.h for the limits it keeps.
//
// Everything runs on the thread of run(): accepting, reading, the handler's work and writing,
// each step an asynchronous operation with its own deadline, so that no client waits for
// another one's bytes. A connection is one record in the server's list (oldest first); closing
// it takes it out of the list at once, and its record goes when its last operation ends.
#include "tools/edit/http_server.h"

#include "platform/sockets.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <utility> // before Boost.Asio: its awaitable.hpp uses std::exchange without it

#include <list>
#include <optional>

namespace vedit {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

struct connection;
using connection_list = std::list<std::shared_ptr<connection>>;

} // namespace

struct http_server::impl {
    http_handler handler;
    http_limits limits;
    net::io_context io{1};
    tcp::acceptor acceptor{io};
    connection_list connections; // open ones, oldest first
    size_t untrusted = 0;
    uint16_t port = 0;

    void accept();
    void admit(tcp::socket socket);
    void close(connection& c);
    void stop_now();
};

namespace {

struct connection : std::enable_shared_from_this<connection> {
    http_server::impl& server;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    http::response<http::string_body> response;
    http_request request;
    connection_list::iterator place;
    bool open = true;
    bool trusted = false;
    bool idle = false; // waiting for the next request of a kept-alive connection
    size_t served = 0;

    connection(http_server::impl& s, tcp::socket socket) : server(s), stream(std::move(socket)) {}

    void read_header() {
        parser.emplace();
        parser->header_limit(static_cast<std::uint32_t>(server.limits.max_header_bytes));
        // The body's size is judged after the check, so that a request without the token
        // learns nothing but that. (Not boost::none: Boost 1.74 takes none for a limit of 0.)
        parser->body_limit(UINT64_MAX);
        idle = served > 0;
        stream.expires_after(served == 0 ? server.limits.header_timeout
                                         : server.limits.idle_timeout);
        http::async_read_header(
            stream, buffer, *parser,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->on_header(ec); });
    }

    void on_header(beast::error_code ec) {
        idle = false;
        if (!open) return;
        if (ec == http::error::header_limit) return refuse(431);
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == net::error::operation_aborted || ec == net::error::connection_reset ||
            ec == net::error::eof)
            return server.close(*this);
        if (ec) return refuse(400);
        const auto& h = parser->get();
        request = {};
        request.method = std::string(h.method_string());
        request.target = std::string(h.target());
        request.host = std::string(h[http::field::host]);
        request.origin = std::string(h[http::field::origin]);
        request.token = std::string(h["X-Vartab-Token"]);
        http_answer refusal;
        if (server.handler.check(request, refusal)) return send(std::move(refusal), false);
        if (!trusted) {
            trusted = true;
            server.untrusted--;
        }
        const auto length = parser->content_length();
        if (length && *length > server.limits.max_body_bytes) return refuse(413);
        parser->body_limit(server.limits.max_body_bytes); // a chunked body: while it is read
        if (parser->is_done()) return on_body({});
        if (beast::iequals(h[http::field::expect], "100-continue")) {
            auto go_on = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                            h.version());
            stream.expires_after(server.limits.write_timeout);
            http::async_write(stream, *go_on,
                              [self = shared_from_this(), go_on](beast::error_code e, size_t) {
                                  if (e) return self->server.close(*self);
                                  self->read_body();
                              });
            return;
        }
        read_body();
    }

    void read_body() {
        stream.expires_after(server.limits.body_timeout);
        http::async_read(
            stream, buffer, *parser,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->on_body(ec); });
    }

    void on_body(beast::error_code ec) {
        if (!open) return;
        if (ec == http::error::body_limit) return refuse(413);
        if (ec == beast::error::timeout || ec == net::error::operation_aborted ||
            ec == http::error::end_of_stream || ec == net::error::eof)
            return server.close(*this);
        if (ec) return refuse(400);
        request.body = std::move(parser->get().body());
        const bool keep = parser->get().keep_alive() && served + 1 < server.limits.max_requests;
        send(server.handler.answer(request), keep);
    }

    // An answer of the server itself; the connection closes after it.
    void refuse(int status) { send(server.handler.refused(status), false); }

    void send(http_answer a, bool keep_alive) {
        const bool stop_after = a.stop_after;
        if (stop_after) keep_alive = false;
        response = {};
        response.version(11);
        response.result(static_cast<unsigned>(a.status));
        for (const auto& [name, value] : server.handler.common_headers)
            response.set(name, value);
        for (const auto& [name, value] : a.headers)
            response.set(name, value);
        if (!a.content_type.empty()) response.set(http::field::content_type, a.content_type);
        response.body() = std::move(a.body);
        response.keep_alive(keep_alive);
        response.prepare_payload();
        served++;
        stream.expires_after(server.limits.write_timeout);
        http::async_write(
            stream, response,
            [self = shared_from_this(), keep_alive, stop_after](beast::error_code ec, size_t) {
                if (stop_after) return self->server.stop_now();
                if (!self->open) return;
                if (ec || !keep_alive) return self->server.close(*self);
                self->read_header();
            });
    }
};

} // namespace

void http_server::impl::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (!acceptor.is_open()) return;
        if (!ec) admit(std::move(socket));
        accept();
    });
}

// A new connection, after room is made for it: the oldest untrusted connection goes when there
// are too many of those; when there are too many in all, the oldest untrusted, else the oldest
// idle one. With no room at all the new one is closed.
void http_server::impl::admit(tcp::socket socket) {
    beast::error_code ignored;
    platform::keep_from_children(socket.native_handle());
    const auto oldest = [this](bool idle_trusted) -> connection* {
        for (const auto& c : connections)
            if (idle_trusted ? (c->trusted && c->idle) : !c->trusted) return c.get();
        return nullptr;
    };
    while (untrusted >= limits.max_untrusted || connections.size() >= limits.max_connections) {
        connection* victim = oldest(false);
        if (victim == nullptr && connections.size() >= limits.max_connections)
            victim = oldest(true);
        if (victim == nullptr) {
            socket.close(ignored);
            return;
        }
        close(*victim);
    }
    auto c = std::make_shared<connection>(*this, std::move(socket));
    connections.push_back(c);
    c->place = std::prev(connections.end());
    untrusted++;
    c->read_header();
}

void http_server::impl::close(connection& c) {
    if (!c.open) return;
    c.open = false;
    if (!c.trusted) untrusted--;
    beast::error_code ignored;
    c.stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    c.stream.socket().close(ignored);
    connections.erase(c.place); // the pending operation's handler still holds the record
}

http_server::http_server(http_handler handler, http_limits limits)
    : impl_(std::make_unique<impl>()) {
    impl_->handler = std::move(handler);
    impl_->limits = limits;
}

http_server::~http_server() = default;

bool http_server::bind(std::string& why) {
    beast::error_code ec;
    tcp::acceptor& a = impl_->acceptor;
    const tcp::endpoint loopback(net::ip::make_address_v4("127.0.0.1"), 0);
    // No address reuse: the port is this process's alone while it listens.
    a.open(loopback.protocol(), ec);
    if (!ec && !platform::make_listener_private(a.native_handle()))
        ec = net::error::make_error_code(net::error::access_denied);
    if (!ec) a.bind(loopback, ec);
    if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    impl_->port = a.local_endpoint().port();
    return true;
}

uint16_t http_server::port() const {
    return impl_->port;
}

void http_server::run() {
    impl_->accept();
    impl_->io.run();
}

void http_server::impl::stop_now() {
    beast::error_code ignored;
    acceptor.close(ignored);
    while (!connections.empty())
        close(*connections.front());
    io.stop();
}

void http_server::stop() {
    net::post(impl_->io, [s = impl_.get()] { s->stop_now(); });
}

} // namespace vedit
