// The host's answers to the size questions of one build, so that the host hears each question
// the build asks once and in the build's order, however many parts of the library need the
// answer first. Whoever asks ahead of the build (its count, an Integer set that looks for a
// changed count) asks exactly the questions the build will ask, in its order, and records them
// on a tape; the build then hears them replayed from the tape, and the host answers from the
// first question that differs (or the first one past the tape) on. Replays nest: a count that
// runs under a set's replay asks through it.
#ifndef ORCARUTL_VARTAB_HOST_ANSWERS_H
#define ORCARUTL_VARTAB_HOST_ANSWERS_H

#include "vartab/detail.h"

namespace vartab_detail {

// The most answers one tape records (512 KiB); a build that asks more hears the rest from the
// host.
constexpr int32_t max_tape_entries = 1 << 16;

struct host_tape {
    struct entry {
        int32_t code;
        int32_t answer; // as the host gave it
    };
    static constexpr int32_t local_entries = 64;
    entry local[local_entries];
    entry* entries = local; // local, or a block of the work heap
    int32_t n = 0, cap = local_entries;
    bool full = false;    // it records no more: the questions after are left to the build
    bool indexed = false; // last has been made
    int_map last;         // code -> its last entry

    host_tape() = default;
    host_tape(const host_tape&) = delete;
    host_tape& operator=(const host_tape&) = delete;
};

// Asks the host (through the size query in force) and records the answer; false, asking
// nothing, once the tape is full (no room, or its memory cannot be had).
bool tape_ask(host_tape* t, int32_t table_id, int32_t code, int32_t* answer);
// The last answer recorded for the code; false when none was (or no memory to find it).
bool tape_last_answer(host_tape* t, int32_t code, int32_t* answer);
void tape_release(host_tape* t);

// Puts a size query in force that answers the tape's questions in order, then (from the first
// question that differs, or past the tape) the query that was in force before; replay_end puts
// that back.
struct tape_replay {
    const host_tape* tape;
    int32_t used;
    vartab_size_query_fn host;
    tape_replay* outer;
};
void replay_begin(tape_replay* r, const host_tape* t);
void replay_end(tape_replay* r);
// True while a replay is in force on this thread (a host answer is being replayed to a build).
bool host_answers_replayed();

} // namespace vartab_detail

#endif
