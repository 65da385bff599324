// The serial form of the tool's requests to its child and the child's results (wire.h).
#include "tools/vartab/wire.h"

#include "tools/report/layout.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vtool {

wire_writer& wire_writer::text(std::string_view s) {
    // The length counts bytes, so the content needs no escaping even when it holds ':' or digits:
    // "a:1" is written as 3:a:1.
    out += std::to_string(s.size());
    out += ':';
    out.append(s);
    return *this;
}

wire_writer& wire_writer::number(int64_t n) {
    return text(std::to_string(n));
}

wire_writer& wire_writer::real(double v) {
    uint64_t bits = 0;
    // Copies the bit pattern instead of converting the value; 1.0 goes out as 16:3ff0000000000000.
    std::memcpy(&bits, &v, sizeof bits);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
    return text(hex);
}

std::string wire_reader::text() {
    size_t n = 0, digits = 0;
    // The limit of 12 digits keeps n from overflowing a 64-bit size_t; a 13th digit is then met
    // where ':' must stand and fails the field.
    while (at < in.size() && in[at] >= '0' && in[at] <= '9' && digits < 12) {
        n = n * 10 + static_cast<size_t>(in[at++] - '0');
        digits++;
    }
    // The position is checked before the subtraction, which therefore cannot wrap, and n is
    // compared with what remains instead of being added to at.
    if (digits == 0 || at >= in.size() || in[at] != ':' || in.size() - at - 1 < n)
        throw failure(std::string("a damaged ") + what);
    at++;
    std::string s = in.substr(at, n);
    at += n;
    return s;
}

int64_t wire_reader::number() {
    const std::string s = text();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // strtoll answers 0 for an empty text and clamps values out of range, so both need their own
    // test besides trailing characters.
    if (s.empty() || *end != '\0' || errno != 0) throw failure(std::string("a damaged ") + what);
    return v;
}

double wire_reader::real() {
    const std::string s = text();
    char* end = nullptr;
    const unsigned long long bits = std::strtoull(s.c_str(), &end, 16);
    if (s.size() != 16 || *end != '\0') throw failure(std::string("a damaged ") + what);
    double v = 0;
    const uint64_t b = bits;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

void wire_reader::expect(std::string_view tag) {
    if (text() != tag) throw failure(std::string("a damaged ") + what);
}

} // namespace vtool
