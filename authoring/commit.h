/* Table commit and the tree utilities of the authoring layer.
 *
 * An editor works on a separate table (edited row by row or read from configuration source);
 * committing it onto the live table, the one whose tree and value slots the host already uses,
 * replaces the live table's rows while its handle, tree and slot arrays stay, so that the host
 * hears only what changed.
 */
#ifndef ORCARUTL_AUTHORING_COMMIT_H
#define ORCARUTL_AUTHORING_COMMIT_H

#include "vartab/vartab.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The answers of vartab_commit. */
enum {
    VARTAB_COMMITTED = 0,
    VARTAB_NOT_COMMITTED = 1, /* no edited table, its form fails its check, or the tree it would
                                 give passes a limit of a table: nothing changed */
    VARTAB_COMMIT_INCOMPLETE = -1 /* committed, but the tree or slots could not be built whole */
};

/* Tells the host (value_store with the edited table's id, kind -1, slot 0, no value) that a
 * commit begins, and commits only when the edited table's form passes its check:
 * - without a live table (0), the edited table becomes live: a fresh tree from its rows and
 *   a synchronisation of its slots;
 * - with a live table, the live record takes every field of the edited one except root, slots
 *   and slot_counts, the edited table is destroyed with the live table's former rows (its
 *   handle is then gone), and the live tree is rebuilt from the new rows, reusing the nodes that
 *   still match, and synchronised, which tells the host what changed;
 * - with live equal to edited, the table's tree is rebuilt from its rows in place, as
 *   vartab_refresh does.
 * The tree is counted before any of this changes a table: one that would pass a limit of a table
 * (VARTAB_MAX_ELEMENTS, the process's element budget, the depth limit) is not committed, and
 * both tables stay as they were (the edited one still the caller's).
 * The caller learns why a form fails from vartab_check_form. */
int32_t vartab_commit(vartab_handle live, vartab_handle edited);
/* Builds the whole tree again from the rows (reusing matching nodes, no initial values) and
 * synchronises the slots; a table without a tree gets a new root first. Answers 0, or -1 for no
 * table, a build that an allocation failure left incomplete, or a tree past a limit of a table
 * (refused before anything changed). */
int32_t vartab_refresh(vartab_handle table);
/* vartab_rebuild (no initial values) when the table's form passes its check; otherwise the tree
 * and slots stay as they were. Answers 0 when rebuilt, 1 when the form fails or there is no
 * table, -1 when the rebuild was incomplete. */
int32_t vartab_validate_and_rebuild(vartab_handle table);

/* The length of the input list (selector 0) or the output list (other), as the last
 * synchronisation counted it; 0 without a table or a tree. */
int32_t vartab_io_count(vartab_handle table, int32_t selector);
/* vartab_values_before and vartab_fill_value_leaf, the tree utilities the build shares, are
 * declared in vartab/vartab.h. */
/* 1 when the node is the one the tree build gives the row: same name, a value leaf of the row's
 * type exactly when the row is a scalar of type Integer, Real or Char, otherwise a structure
 * node; 0 otherwise and for a missing row or node. */
int32_t vartab_row_matches_node(vartab_handle row, vartab_handle node);
/* Takes the first node of the sibling chain that starts at *head_handle and matches the row out
 * of the chain (its next is cleared) and answers its handle, with its record in *out; *head and
 * *head_handle follow a taken first node. No match answers 0 and changes nothing. head and out
 * may be null. */
vartab_handle vartab_take_matching_node(var_node** head, vartab_handle* head_handle,
                                        vartab_handle row, var_node** out);

/* A leaf's value as it was when taken. */
typedef struct vartab_value_snapshot {
    int32_t kind;
    int32_t present; /* 1 when the leaf had a value */
    vartab_value value;
} vartab_value_snapshot;

/* Takes the leaf's kind and value; present 0 when it has none (or is no value leaf). */
void vartab_snapshot_value(vartab_value_snapshot* snapshot, vartab_handle leaf);
/* 1 when the leaf still holds the snapshot's value, compared as a synchronisation compares (doubles
 * bit for bit, texts by handle); 0 otherwise and for a missing snapshot or leaf. */
int32_t vartab_snapshot_equals(const vartab_value_snapshot* snapshot, vartab_handle leaf);

/* A zeroed block of count * size bytes from the alloc hook; 0 when either is 0 or below, when
 * the product does not fit 32 bits, or when the block cannot be had. */
vartab_handle vartab_alloc_zeroed(int32_t count, int32_t size);
/* Reverses count handles in place; nothing for a null array or a count below 2. */
void vartab_reverse_handles(vartab_handle* handles, int32_t count);
/* Writes the value most significant byte first into buffer (4 bytes); answers buffer. */
unsigned char* vartab_put_int32_be(unsigned char* buffer, int32_t value);

#ifdef __cplusplus
}
#endif

#endif
