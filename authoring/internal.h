// Short helpers shared by the authoring layer's files.
#ifndef ORCARUTL_AUTHORING_INTERNAL_H
#define ORCARUTL_AUTHORING_INTERNAL_H

#include "authoring/authoring.h"
#include "vartab/detail.h"

#include <cstddef>

namespace authoring_detail {

// No text: text none, owned 0.
inline vartab_text no_text() {
    return vartab_text{0, nullptr};
}

// An owned heap copy of a fixed text; when the copy cannot be had, the fixed text itself with
// owned 0, so that a message is never lost to a failed allocation.
vartab_text fixed_text(const char* s);
// A message of the table (vartab/messages.h) as fixed_text gives it.
inline vartab_text message_text(int32_t id) {
    return fixed_text(vartab_message(id));
}
// An owned heap copy of the first n bytes of s, terminated; no text when it cannot be had.
vartab_text copied_text(const char* s, size_t n);

inline char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
// Upper-cases 'a'-'z' of a NUL-terminated text in place; answers its length.
inline size_t upper_in_place(char* s) {
    size_t n = 0;
    for (; s[n] != '\0'; ++n)
        s[n] = ascii_upper(s[n]);
    return n;
}

// Length of a row's name, never beyond the 19 characters its field holds.
inline size_t row_name_length(const var_row* r) {
    size_t n = 0;
    while (n + 1 < VARTAB_ROW_NAME_SIZE && r->name[n] != '\0')
        ++n;
    return n;
}

// The row record at a position, or null.
inline var_row* row_record(const var_table* t, int32_t position) {
    return vartab_detail::row_of(vartab_detail::row_at(t, position));
}

// The first row whose id is the given one, or null; *position receives its position.
var_row* row_with_id(const var_table* t, int32_t id, int32_t* position = nullptr);

// The fixed texts of the codes, or null for a code outside the table.
const char* type_code_text(int32_t type);
const char* dimension_code_text(int32_t dimension);
const char* io_code_text(int32_t io);

// The decimal text of a value into buf (at least 12 bytes); answers buf.
char* decimal_text(int32_t value, char* buf);

// The id of the nearest row above the position with the given depth minus 1 and type Struct,
// or VARTAB_NO_PARENT.
int32_t parent_search(const var_table* t, int32_t position, int32_t depth);

} // namespace authoring_detail

#endif
