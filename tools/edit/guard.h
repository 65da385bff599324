// The checks every request to the editor passes before anything else reads it: the secret token
// that only the URL printed at start carries, and the Host header, which must name the address
// the server is bound to (a page of another site that a rebound DNS name points at 127.0.0.1
// sends its own name).
#ifndef ORCARUTL_TOOLS_EDIT_GUARD_H
#define ORCARUTL_TOOLS_EDIT_GUARD_H

#include <cstdint>
#include <string>
#include <string_view>

namespace vedit {

// A new token of 32 bytes from the operating system's random source, as 64 lower-case hex
// digits; empty when the random source fails (the editor then does not start).
std::string make_token();

// Whether the two texts are equal, in time that depends on their lengths only, not on where
// they differ.
bool same_secret(std::string_view given, std::string_view secret);

// Whether a Host header names the loopback server on the port: 127.0.0.1:PORT or
// localhost:PORT (any case), nothing else.
bool host_is_ours(std::string_view host, uint16_t port);

// Whether an Origin header (empty when the request has none) is the server's own origin.
bool origin_is_ours(std::string_view origin, uint16_t port);

} // namespace vedit

#endif
