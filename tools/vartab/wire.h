// The serial form of what the tool hands its child process (the request) and what the child
// hands back (the result): a list of fields, each its length in decimal, ':' and its bytes, so
// that any text (a path, a model's text value) passes unchanged. Reals pass as the 16 hex
// digits of their bits, so that every value, NaN included, comes back as it was.
#ifndef ORCARUTL_TOOLS_VARTAB_WIRE_H
#define ORCARUTL_TOOLS_VARTAB_WIRE_H

#include <cstdint>
#include <string>
#include <string_view>

namespace vtool {

struct wire_writer {
    std::string out;
    wire_writer& text(std::string_view s);
    wire_writer& number(int64_t n);
    wire_writer& real(double v);
};

// Reads the fields in order; a field that is missing or malformed throws failure("a damaged
// ...") naming what was read.
struct wire_reader {
    explicit wire_reader(const std::string& in, const char* what) : in(in), what(what) {}
    std::string text();
    int64_t number();
    double real();
    // A field that must hold exactly this text (a tag).
    void expect(std::string_view tag);
    bool at_end() const { return at >= in.size(); }

    const std::string& in;
    const char* what;
    size_t at = 0;
};

} // namespace vtool

#endif
