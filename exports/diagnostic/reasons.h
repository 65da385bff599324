/* Why a by-name call fails on a table, or why it is suspicious: the reasons that end the
 * diagnostic build's lines, worked out from the table alone (its rows and its tree). The
 * diagnostic build gives them for the calls a run makes; the lint of model sources
 * (tools/lint/) gives the same reasons for the calls a source makes, before any run, so that
 * both say a mistake in the same words. Nothing here reads the block or prints. */
#ifndef ORCARUTL_EXPORTS_DIAGNOSTIC_REASONS_H
#define ORCARUTL_EXPORTS_DIAGNOSTIC_REASONS_H

#include <stdint.h>

#include "exports/diagnostic/line.h"
#include "vartab/vartab.h"

/* The arrays on the way from the root down to a node (the node itself included), and the
 * outermost of them, the one that the one element number of a by-name routine selects in. */
typedef struct diag_way {
    int32_t arrays;
    vartab_handle outer; /* 0 when the way holds no array */
    int32_t outer_count; /* the outer array's elements */
} diag_way;
diag_way diag_way_of(vartab_handle node);

/* The kind of a value leaf, or of the values of an array of them; VARTAB_TYPE_STRUCT for any
 * other node. */
int32_t diag_leaf_kind(vartab_handle node);

/* The first node of that name in the table's tree, as the by-name routines find it; 0 when the
 * table has no tree or no such node. */
vartab_handle diag_find(vartab_handle table, const char* name);

/* Appends the reason why a call of the routine, which reads or writes values of that kind (-1:
 * any kind), on the name and element failed on the table or is suspicious, for the outcomes
 * that the table alone explains:
 *   USRUTL_DIAG_OK           suspicious: an element number at or below 0 (the caller has made
 *                            sure that the variable lies in an array);
 *   USRUTL_DIAG_LONG_NAME    a name of 256 characters or more;
 *   USRUTL_DIAG_LOOKUP       the table's operation answered the message;
 *   USRUTL_DIAG_NO_VALUE     USRUTL_SET_INT_PARAM with 99999999;
 *   USRUTL_DIAG_OUT_OF_RANGE USRUTL_SET_INT_PARAM with a value an Integer cannot hold;
 *   USRUTL_DIAG_NO_TEXT      USRUTL_SET_HCHAR_PARAM with a length of 0 or less;
 *   USRUTL_DIAG_LONG_TEXT    a text of 256 characters or more.
 * The name is NUL-terminated, as the routine copied it. Answers 0, appending nothing, for any
 * other outcome (those that the block explains). */
int32_t diag_add_table_reason(diag_line* line, vartab_handle table, const char* routine,
                              int32_t kind, int32_t status, const char* message, const char* name,
                              int32_t element);

/* Appends that the element number is beyond the array of that name and number of elements. */
void diag_add_beyond(diag_line* line, int32_t element, const char* array, int32_t count);

#endif
