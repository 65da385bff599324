// The old children of a node while a build hands them out to its rows: the first candidate of
// the row's name and category (a value leaf of the row's kind, or a structure node) in chain
// order, taken out of the chain. A short chain is searched from its head, as the build always
// did; a long one gets an index by name and category on the work heap (when that cannot be had,
// the search from the head answers), so a rebuild that reuses n nodes costs O(n) even when many
// candidates are left over.
#ifndef ORCARUTL_VARTAB_CANDIDATES_H
#define ORCARUTL_VARTAB_CANDIDATES_H

#include "vartab/vartab.h"

namespace vartab_detail {

// Chains of at most this many candidates are searched from the head.
constexpr int32_t searched_candidates = 64;

struct candidate_index {
    vartab_handle* handles = nullptr; // the candidates in chain order
    int32_t* prev = nullptr;          // their neighbours in the chain as it is now (-1: none)
    int32_t* next = nullptr;
    int32_t* same = nullptr; // the next candidate of the same name and category
    struct entry {
        uint32_t hash;
        int32_t key;   // a candidate of this name and category; -1: an empty entry
        int32_t first; // the first one not yet taken; -1 when all are
    }* entries = nullptr;
    uint32_t mask = 0;
    int32_t count = 0;
};

// Indexes the chain that starts at head when it is long; a short chain, or one whose index
// cannot be had, leaves the index empty (searches from the head).
void candidates_open(candidate_index* x, vartab_handle head);
// Takes the first candidate that fits the row out of the chain at *head and answers it (its next
// still names its old successor), or 0 for none.
vartab_handle candidates_take(candidate_index* x, vartab_handle* head, const var_row* r);
void candidates_close(candidate_index* x);

} // namespace vartab_detail

#endif
