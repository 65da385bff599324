// Shared steps of the by-name operations: the leaf a reference designates, and the one-based
// numbering that a one-based operation holds while it runs.
#ifndef ORCARUTL_VARTAB_LOOKUP_INTERNAL_H
#define ORCARUTL_VARTAB_LOOKUP_INTERNAL_H

#include "vartab/internal.h"

namespace vartab_detail {

// Runs a by-name operation with element numbers counted from 1: vartab_one_based is 1 while it
// runs and 0 again on the way out.
template <class Operation> const char* with_one_based(Operation operation) {
    vartab_one_based = 1;
    const char* message = operation();
    vartab_one_based = 0;
    return message;
}

inline bool is_value_kind(int32_t kind) {
    return kind >= 0 && kind < VARTAB_KINDS;
}

struct lookup_index;
struct name_probe;
struct found_node;

// The resolution of a reference from the node found for its name (vartab_resolve_node), by the
// plain walk along the chains.
vartab_handle resolve_found(vartab_handle found, const int32_t* elements, int32_t count,
                            int32_t keep_array);
// The same walk, its steps taken through a fresh index; the node reached and its slot.
found_node resolve_found_indexed(found_node found, const int32_t* elements, int32_t count,
                                 int32_t keep_array, const lookup_index* ix);

// Resolution from the table's root (which the caller checked), through the table's name index
// when the lookup mode allows and one can be had, by the plain search otherwise: the node and,
// when the index gave it, its slot (-1 when not known). {0, -1} when the name is not found or
// the way does not resolve. A leaf of a kind outside 0..2 has no slot and is not found either.
// probe: the name's probe when the caller made one already (n characters, not necessarily
// NUL-terminated then), else null (name NUL-terminated). May allocate (an index rebuilt):
// records reached through handles must be dereferenced again after it.
found_node lookup_in_table(vartab_handle table, const char* name, const int32_t* elements,
                           int32_t count, int32_t keep_array, const name_probe* probe = nullptr);

// The slot index of a value leaf of the table's tree, within its kind, by the counters of the
// last synchronisation.
int32_t leaf_slot(vartab_handle table, vartab_handle leaf);

// A name of n characters (the longest VARTAB_MAX_NAME_N) as NUL-terminated text; false, with
// nothing written, for a longer one.
bool copy_name(const char* name, size_t n, char* text);

// The host follows a set that stored a value into the leaf (slot j of its kind, -1 when not
// known) and changed nothing else: its one slot alone when that gives the host the calls of the
// walk, a full synchronisation otherwise. q: the state index_quick_leaf just found, or null.
// Every by-name set ends here. Answers 0 or -1 (memory).
struct quick_state;
int32_t push_after_set(vartab_handle table, vartab_handle leaf, int32_t j, const quick_state* q);

// An Integer set that needs no rebuild under the leaf's parent (lookup_set_int.cpp): the value
// is the leaf's own already, or dimensions nothing, and the tree is as the rows build it. Then
// the value is stored, the host is asked exactly what that rebuild would ask it, and the slot
// is pushed as the synchronisation would; *result is 0 or -1 (memory). When a host answer
// differs from its array's count, the rebuild runs after all (with the answers replayed):
// *rebuilt is then true, the leaf may have been rebuilt, and *result may also be
// VARTAB_BUILD_REFUSED, with *untouched true when the count refused it before anything but the
// leaf's value changed. False, with nothing done, when the set must rebuild.
bool set_integer_without_rebuild(vartab_handle table, vartab_handle leaf, int32_t j, int32_t v,
                                 int32_t* result, bool* rebuilt, bool* untouched);

} // namespace vartab_detail

#endif
