// The checks of every request to the editor (guard.h): a fresh random token, compared in constant
// time, and Host and Origin headers that must name the bound address and port.
#include "tools/edit/guard.h"
#include "platform/random.h"

#include <cctype>

namespace vedit {

namespace {

constexpr size_t token_bytes = 32;

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The sizes are equal here, so one index serves both texts. The casts matter: std::tolower is
    // undefined for a negative char other than EOF.
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::string make_token() {
    unsigned char bytes[token_bytes];
    if (!platform::random_bytes(bytes, sizeof bytes)) return "";
    static const char digits[] = "0123456789abcdef";
    std::string token;
    // High half first, so the byte 0x3f becomes "3f" and 32 bytes give 64 digits.
    for (unsigned char b : bytes) {
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

bool same_secret(std::string_view given, std::string_view secret) {
    if (given.size() != secret.size()) return false;
    // Collects the differing bits of every pair and is tested only after the loop; an early return
    // would let the time show how much of the start matched. The size check above keeps given[i]
    // in range.
    unsigned char difference = 0;
    for (size_t i = 0; i < secret.size(); i++)
        difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return difference == 0;
}

bool host_is_ours(std::string_view host, uint16_t port) {
    const std::string suffix = ":" + std::to_string(port);
    // With port 8080 the suffix is ":8080", and "localhost:8080" leaves the name "localhost". A
    // host no longer than the suffix has no name and is refused first, which also keeps the
    // subtraction from wrapping.
    if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix)
        return false;
    const std::string_view name = host.substr(0, host.size() - suffix.size());
    return name == "127.0.0.1" || equal_ignoring_case(name, "localhost");
}

bool origin_is_ours(std::string_view origin, uint16_t port) {
    if (origin.empty()) return true;
    const std::string_view scheme = "http://";
    // substr cuts at the end of a shorter origin, so "null" simply compares unequal. What follows
    // the scheme is judged like a Host header.
    if (origin.substr(0, scheme.size()) != scheme) return false;
    return host_is_ours(origin.substr(scheme.size()), port);
}

} // namespace vedit
