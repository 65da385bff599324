/* The diagnostic build's output: one line per failed or suspicious call on standard error,
 * "orcarutl: ROUTINE(ARGUMENTS): REASON", and the record of the last routine entered. */
#ifndef ORCARUTL_EXPORTS_DIAGNOSTIC_LINE_H
#define ORCARUTL_EXPORTS_DIAGNOSTIC_LINE_H

#include <stddef.h>
#include <stdint.h>

/* A line being built in a fixed buffer; text past its end is cut. */
typedef struct diag_line {
    char text[1024];
    size_t used;
} diag_line;

/* Starts a line with "orcarutl: " and the routine's name. */
void diag_line_start(diag_line* line, const char* routine);
/* Appends printf-style text. */
void diag_line_add(diag_line* line, const char* format, ...) __attribute__((format(printf, 2, 3)));
/* Appends a character argument of that length in single quotes, as the caller passed it
 * (characters after a first NUL dropped). */
void diag_line_add_quoted(diag_line* line, const char* text, int64_t length);
/* Ends the line with a newline and writes it to standard error in one piece. */
void diag_line_write(diag_line* line);

/* The routine entered last (null before the first call). */
const char* diag_last_routine(void);
/* The by-name routine entered last has ended (usrutl_diag_named). */
void diag_named_done(void);
/* The next routine entered is an inner call of the one entered last (a reader fetching its
 * value through an indexed routine) and does not replace it. */
void diag_expect_inner_call(void);

/* Publishes the routine entered last where a runner can read it after the process died
 * (trace_publish.cpp). */
void diag_trace_publish(const char* routine);

#endif
