// A small JSON emitter: objects and arrays written as they are opened, members one to a line,
// strings escaped so that any byte string becomes valid JSON (invalid UTF-8 becomes U+FFFD).
#ifndef ORCARUTL_TOOLS_REPORT_JSON_H
#define ORCARUTL_TOOLS_REPORT_JSON_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace vtool {

// The length of the valid UTF-8 sequence of two to four bytes at s[i], or 0 when there is none
// (an ASCII byte included).
size_t utf8_length(std::string_view s, size_t i);
// The JSON string literal of a text, with its quotes.
std::string json_quote(std::string_view text);

class json_writer {
  public:
    explicit json_writer(std::ostream& out) : out_(out) {}
    json_writer& begin_object() { return open('{', false); }
    json_writer& end_object() { return close('}'); }
    json_writer& begin_array() { return open('[', true); }
    json_writer& end_array() { return close(']'); }
    // The member name of the next value (inside an object only).
    json_writer& key(std::string_view name);
    json_writer& value(std::string_view text);
    json_writer& value(const char* text) { return value(std::string_view(text)); }
    json_writer& value(int64_t number);
    json_writer& value(bool flag);
    // A real as the shortest text that reads back to the same double; null for NaN and
    // infinities, which JSON cannot hold.
    json_writer& value(double number);
    json_writer& null_value();
    // Ends the document with a line end once every object and array is closed.
    void finish();

  private:
    struct level {
        bool array;
        bool empty;
    };
    json_writer& open(char bracket, bool array);
    json_writer& close(char bracket);
    void before_value();
    void newline();

    std::ostream& out_;
    std::vector<level> stack_;
    bool after_key_ = false;
};

} // namespace vtool

#endif
