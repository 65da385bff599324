// The old children of a node while a build hands them out to its rows: the first candidate of
// the row's name and category (a value leaf of the row's kind, or a structure node) in chain
// order, taken out of the chain. The chain is searched from its head, as the build always did;
// once a search passes searched_candidates candidates, the chain gets an index by name and
// category on the work heap (when that cannot be had, the searches go on from the head), so a
// rebuild that reuses n nodes costs O(n) even when many candidates stand in the way.
#ifndef ORCARUTL_VARTAB_CANDIDATES_H
#define ORCARUTL_VARTAB_CANDIDATES_H

#include "vartab/vartab.h"

namespace vartab_detail {

// The longest search from the head before the chain gets its index.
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
    int32_t count = 0;     // candidates indexed; 0 while the chain is searched
    uint64_t seed = 0;     // the table's hash seed
    bool given_up = false; // the index could not be had: search to the end
};

// Starts handing out the chain that starts at head (searched from the head at first); names are
// hashed with the table's seed.
void candidates_open(candidate_index* x, vartab_handle head, uint64_t seed);
// Takes the first candidate that fits the row out of the chain at *head and answers it (its next
// still names its old successor), or 0 for none.
vartab_handle candidates_take(candidate_index* x, vartab_handle* head, const var_row* r);
void candidates_close(candidate_index* x);

} // namespace vartab_detail

#endif
