// Building and writing the diagnostic build's lines (line.h).
#include "exports/diagnostic/line.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

void diag_line_start(diag_line* line, const char* routine) {
    line->used = 0;
    line->text[0] = '\0';
    diag_line_add(line, "orcarutl: %s", routine);
}

void diag_line_add(diag_line* line, const char* format, ...) {
    // Room shrinks as text is added, and the terminating NUL must fit in it too, so at 1 nothing
    // more can be appended.
    const size_t room = sizeof line->text - 1 - line->used; // one kept for the newline
    if (room <= 1) return;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line->text + line->used, room, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not what it wrote. With used at 1000, room is 23: a
    // 40-character text adds 22, and later appends do nothing.
    if (n > 0) line->used += static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room - 1;
}

void diag_line_add_quoted(diag_line* line, const char* text, int64_t length) {
    if (text == nullptr || length < 0) length = 0;
    const void* nul = length > 0 ? memchr(text, '\0', static_cast<size_t>(length)) : nullptr;
    if (nul) length = static_cast<const char*>(nul) - text;
    if (length > 300) {
        diag_line_add(line, "'%.300s...'", text);
        return;
    }
    diag_line_add(line, "'%.*s'", static_cast<int>(length), length > 0 ? text : "");
}

void diag_line_write(diag_line* line) {
    // The newline replaces the terminating NUL, so the text is written by count and is no longer a
    // C string.
    line->text[line->used++] = '\n';
    fwrite(line->text, 1, line->used, stderr);
    fflush(stderr);
}
