/* The authoring layer over a variable table: the operations behind an editor that shows a table
 * as a form (one line per row; form columns 0 name, 1 type, 2 dimension, 3 depth, 4 IO).
 *
 * Texts travel in a vartab_text. A text with owned 1 is a heap copy (malloc) that its holder
 * releases with vartab_release_text; a text with owned 0 belongs to someone else (a caller's
 * buffer, or one of the layer's static texts) and is never freed by the layer.
 *
 * Every operation that returns a vartab_text returns it by value: "no text" is text null with
 * owned 0; an attached text has owned 1. Should the heap copy of a fixed message (or of the
 * empty text "") fail, the static text itself is returned with owned 0, so that a failure is
 * never mistaken for success; a text made on the fly (a name, a number) that cannot be copied
 * is returned as no text.
 *
 * Rows are addressed by 0-based position and reached through the deref hook; nothing here
 * keeps a pointer to a table record across a call.
 */
#ifndef ORCARUTL_AUTHORING_AUTHORING_H
#define ORCARUTL_AUTHORING_AUTHORING_H

#include "vartab/vartab.h"

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vartab_text {
    int32_t owned; /* 1: text is a heap copy that the holder releases */
    char* text;    /* NUL-terminated text, or null for none */
} vartab_text;

enum {
    VARTAB_COL_NAME = 0,
    VARTAB_COL_TYPE = 1,
    VARTAB_COL_DIMENSION = 2,
    VARTAB_COL_DEPTH = 3,
    VARTAB_COL_IO = 4
};

/* ---------------------------------------------------------------- texts */

/* Frees text when present and owned is 1; sets text to none in every case. Null does nothing. */
void vartab_release_text(vartab_text* t);
/* owned 1 and a heap copy of s; when s is null or the copy fails: owned 0 and no text. */
void vartab_set_text(vartab_text* t, const char* s);
/* Sets text to none without freeing. */
void vartab_clear_text(vartab_text* t);
/* Upper-cases 'a'-'z' of t->text in place; answers the bytes visited (length + 1), 0 without
 * text. */
int32_t vartab_upper_text(vartab_text* t);

/* ---------------------------------------------------------------- code texts */

/* Text to code: only value->text is read; a null value is an absent text. */
int32_t vartab_type_code(const vartab_text* value);   /* 0..3, or VARTAB_NO_CODE */
int32_t vartab_io_code(const vartab_text* value);     /* 1..3, or VARTAB_NO_CODE */
int32_t vartab_depth_value(const vartab_text* value); /* >= 0, or VARTAB_NO_CODE */
int32_t vartab_dimension_code(vartab_handle table, const vartab_text* value);

/* Code to text: an owned heap copy (see the head of this file for a failed copy). */
vartab_text vartab_type_text(int32_t type);
vartab_text vartab_dimension_text(vartab_handle table, int32_t dimension);
vartab_text vartab_io_text(int32_t io);
vartab_text vartab_number_text(int32_t value);
vartab_text vartab_row_name_text(const var_table* table, int32_t row_id);

/* The display text of one form cell; row == row_count is the blank new row. Column 2 of a row
 * whose dimension names no row (or a row without a name) shows "Scalar" and resets the row's
 * dimension to Scalar. */
vartab_text vartab_cell_text(vartab_handle table, int32_t column, int32_t row);
int32_t vartab_choice_count(vartab_handle table, int32_t column, int32_t row);
vartab_text vartab_choice_text(vartab_handle table, int32_t column, int32_t row, int32_t choice);

/* ---------------------------------------------------------------- row editing and checks */

/* Name codes of vartab_check_name. */
enum {
    VARTAB_NAME_NO_TABLE = -1,
    VARTAB_NAME_OK = 0,
    VARTAB_NAME_REPEATED = 1,
    VARTAB_NAME_EMPTY = 2,
    VARTAB_NAME_BAD_CHAR = 4,
    VARTAB_NAME_BAD_START = 5
};

/* Sets one form column of the row at a position from the text the user typed (only value->text
 * is read; column 0 upper-cases the caller's text in place). Success: no text; failure: an
 * owned message. Without a table: no text. */
vartab_text vartab_set_cell(vartab_handle table, int32_t column, int32_t row,
                            const vartab_text* value);
int32_t vartab_check_name(vartab_handle table, const char* name, int32_t row);
int32_t vartab_is_name_start(int32_t c);
int32_t vartab_is_name_char(int32_t c);
/* Pass: owned "". Failure: owned message. Without a table: no text. Both repair parent links. */
vartab_text vartab_check_row(vartab_handle table, int32_t row);
vartab_text vartab_check_form(vartab_handle table);
/* Position of the first row whose name equals name exactly, -1 for none. */
int32_t vartab_find_row(vartab_handle table, const char* name);

/* A row session: the cell setter, the row check and the cell text of one table for a pass over
 * many rows (filling a table row by row, checking or showing every row), at a cost per call
 * that does not grow with the table. Each call answers exactly what the plain call answers.
 * While a session is open the table's rows change only through its calls and through
 * vartab_insert_row at the end of the table. Open answers null without a table or when the
 * session's record cannot be had; close releases it (null does nothing). */
typedef struct vartab_row_session vartab_row_session;
vartab_row_session* vartab_open_row_session(vartab_handle table);
vartab_text vartab_session_set_cell(vartab_row_session* session, int32_t column, int32_t row,
                                    const vartab_text* value);
vartab_text vartab_session_check_row(vartab_row_session* session, int32_t row);
vartab_text vartab_session_cell_text(vartab_row_session* session, int32_t column, int32_t row);
void vartab_close_row_session(vartab_row_session* session);

/* ---------------------------------------------------------------- configuration source */

/* Writes the table as configuration source to the path in path->text. Answers 0 when the whole
 * file was written and has replaced the target, 1 otherwise; on 1 an existing target is left
 * exactly as it was. */
int32_t vartab_write_source(vartab_handle table, const vartab_text* path);
/* Sets function_name from a text of 1 to 8 characters (upper-cased in the caller's buffer);
 * anything else is ignored. */
void vartab_set_function_name(vartab_handle table, vartab_text* name);
/* Copies function_name with its terminator into name (at least VARTAB_FUNCTION_NAME_SIZE
 * bytes) and the version into *version; null outputs are skipped; without a table nothing is
 * written. */
void vartab_function_info(vartab_handle table, char* name, int32_t* version);
int32_t vartab_row_count(vartab_handle table);

/* The reading state of one source file: the open file and the column of the character last
 * read (0 before the first). */
typedef struct vartab_source {
    FILE* file;
    int64_t column;
    int64_t consumed; /* bytes read so far; the reading ends at VARTAB_MAX_SOURCE_BYTES */
} vartab_source;

/* The most bytes of configuration source that are read (256 MiB, some hundred times the source
 * of the largest configuration a function may declare). The reader opens only regular files no
 * longer than this, so a device, a pipe or a file of unbounded length is never read; a file
 * that grows past it while it is read is not read either. */
#define VARTAB_MAX_SOURCE_BYTES ((int64_t)1 << 28)

/* A new table (table id 0) holding the rows of the source at path->text, or 0 when the source
 * cannot be read (also when it is no regular file of at most VARTAB_MAX_SOURCE_BYTES bytes, or
 * when a depth of VARTAB_MAX_DEPTH or more is read). The caller destroys it with
 * vartab_destroy. */
vartab_handle vartab_read_source(const vartab_text* path);
/* Appends the rows of the source to the table; dimensions in the file are taken as row ids of
 * the table. Stops quietly where the reading fails, keeping the rows appended so far. */
void vartab_append_source(vartab_handle table, const vartab_text* path);
/* The next significant character of fixed-form source (EOF at end of file, once
 * VARTAB_MAX_SOURCE_BYTES bytes were consumed, and at once, with *line_start 0, for a null
 * source or file); *line_start is 1 when it is the first significant character of its line. */
int vartab_next_source_char(vartab_source* source, int32_t* line_start);

/* ---------------------------------------------------------------- row values, path texts and
 * commit
 *
 * Positional access to value leaves with their path texts, and the table commit with its tree
 * utilities.
 */
#include "authoring/commit.h"
#include "authoring/row_values.h"

#ifdef __cplusplus
}
#endif

#endif
