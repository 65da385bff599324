/* Positional access to a table's value leaves: by row of the input or output list, or by slot
 * number of a kind, with the leaf's path text.
 *
 * The input list holds the value leaves whose io is Input Only or Both, the output list those
 * whose io is Output Only or Both, both in pre-order; a list selector of 0 chooses the input
 * list, any other value the output list. Slot n of kind k is the leaf of that kind that owns
 * slot n of the table's slot array k. The walks use the structure counters of the last
 * synchronisation to skip whole subtrees.
 *
 * A path text joins the names of the enclosing members and the leaf's own by "." and writes an
 * element as its number in parentheses after its array's name (S(1).T.Y); the root is never
 * written. A path text holds at most VARTAB_PATH_TEXT_MAX characters: a longer one is cut there.
 *
 * Messages are static texts that the caller never frees; null means success.
 */
#ifndef ORCARUTL_AUTHORING_ROW_VALUES_H
#define ORCARUTL_AUTHORING_ROW_VALUES_H

#include "vartab/vartab.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The longest path text, in characters (without its terminator). */
#define VARTAB_PATH_TEXT_MAX 504

/* The leaf at a row of the chosen list, or 0 (no table, no tree, row out of range). */
vartab_handle vartab_io_node(vartab_handle table, int32_t row, int32_t selector);
/* The leaf's kind ("Invalid row number." when there is no leaf at the row). */
const char* vartab_io_kind(vartab_handle table, int32_t row, int32_t* kind, int32_t selector);
/* A reference into the tree to the leaf's integer, real or text characters; null when the leaf
 * has no value. Valid until the tree next changes. */
const char* vartab_io_value(vartab_handle table, int32_t row, const void** value, int32_t selector);
/* Sets the leaf's value (int32_t, double or NUL-terminated text by its kind) or, with a null
 * value, clears it; pushes what changed to the host. "Invalid row number or value." when there
 * is no leaf at the row, "Too many elements" when an Integer's arrays would pass a limit of a
 * table (vartab_set_node_value), "Out of memory" when a text cannot be copied (nothing changes)
 * or memory ran out while the tree or the slots followed the value (the value is set; the next
 * synchronisation completes the rest). */
const char* vartab_io_set_value(vartab_handle table, int32_t row, const void* value,
                                int32_t selector);

/* Sets or clears (null value) the value of a leaf in hand, then synchronises the table's slots.
 * An Integer also rebuilds the tree under the leaf's parent, so arrays it dimensions follow;
 * when they would pass a limit of a table the rebuild is refused before it changes anything,
 * the Integer keeps its old value and the answer is VARTAB_BUILD_REFUSED. A cleared text is an
 * empty text that the leaf owns, with no value. Answers 0, or -1 when nothing was changed (no
 * table, no value leaf or one of a kind without slots, a text that cannot be copied) or when
 * memory ran out while the tree or the slots followed the value. */
int32_t vartab_set_node_value(vartab_handle table, vartab_handle leaf, const void* value);
/* The same for the leaf that owns slot n of a kind; does nothing when there is no such leaf. */
void vartab_slot_set_value(vartab_handle table, int32_t kind, int32_t n, const void* value);

/* Writes the path text of the leaf at a row into text, a buffer of size bytes (size above 0):
 * a shorter path text is copied with its terminator and the rest of the buffer is zeroed,
 * otherwise its first size - 1 characters and a terminator are written. Answers, in this
 * order, "Invalid table.", "Arrays not initialized.", "Row number is out of bound.", or
 * "Invalid text buffer." (null text, or size 0 or below), and writes nothing then. */
const char* vartab_io_path(vartab_handle table, int32_t row, int32_t selector, char* text,
                           int32_t size);
/* Writes the path text of the leaf that owns slot n of a kind as vartab_io_path does, and its io
 * into *io; answers text. Without a leaf, or with a null text or a size of 0 or below, answers
 * null and writes nothing but *io := 0. A null io is allowed. */
char* vartab_slot_path(vartab_handle table, int32_t kind, int32_t n, int32_t* io, char* text,
                       int32_t size);

/* vartab_copy_text is declared in vartab/vartab.h. */

#ifdef __cplusplus
}
#endif

#endif
