// The host's answers to the size questions of one build, asked once: recorded in the order they
// were asked, by whoever asked them first (the count of a build, an Integer set that looks for a
// changed count), and replayed to the build that asks them again (host_answers.h).
#include "vartab/host_answers.h"

#include "vartab/internal.h"

namespace vartab_detail {

namespace {

// The replay in force on this thread (a size query hook takes no context), innermost first.
thread_local tape_replay* replaying = nullptr;

int32_t replaying_query(int32_t table_id, int32_t code) {
    tape_replay* r = replaying;
    const host_tape* t = r->tape;
    if (r->used < t->n && t->entries[r->used].code == code) return t->entries[r->used++].answer;
    r->used = t->n; // a question asked otherwise than before: the query beneath answers from now
    replaying = r->outer; // which may be an outer replay
    const int32_t answer = r->host(table_id, code);
    replaying = r;
    return answer;
}

bool make_room(host_tape* t) {
    if (t->n < t->cap) return true;
    if (t->cap >= max_tape_entries) return false;
    const int32_t cap = 2 * t->cap;
    void* was = t->entries == t->local ? nullptr : t->entries;
    auto* grown = static_cast<host_tape::entry*>(
        work_realloc(was, sizeof(host_tape::entry) * static_cast<size_t>(cap)));
    if (grown == nullptr) return false;
    if (was == nullptr)
        for (int32_t i = 0; i < t->n; ++i)
            grown[i] = t->local[i];
    t->entries = grown;
    t->cap = cap;
    return true;
}

} // namespace

bool tape_ask(host_tape* t, int32_t table_id, int32_t code, int32_t* answer) {
    if (t->full || !make_room(t)) {
        t->full = true;
        return false;
    }
    *answer = vartab_hooks()->size_query(table_id, code);
    t->entries[t->n++] = host_tape::entry{code, *answer};
    return true;
}

bool tape_last_answer(host_tape* t, int32_t code, int32_t* answer) {
    if (!t->indexed) {
        // Made once, when the tape has stopped growing: code -> its last entry.
        t->indexed = true;
        for (int32_t i = 0; i < t->n; ++i)
            if (!int_map_put(&t->last, t->entries[i].code, i, false)) break;
    }
    if (t->last.failed) return false;
    const int32_t i = int_map_get(&t->last, code);
    if (i < 0) return false;
    *answer = t->entries[i].answer;
    return true;
}

void tape_release(host_tape* t) {
    if (t->entries != t->local) work_free(t->entries);
    int_map_release(&t->last);
    t->entries = t->local;
    t->n = 0;
    t->cap = host_tape::local_entries;
    t->full = false;
    t->indexed = false;
}

void replay_begin(tape_replay* r, const host_tape* t) {
    r->tape = t;
    r->used = 0;
    r->host = vartab_hooks()->size_query;
    r->outer = replaying;
    replaying = r;
    replace_size_query(replaying_query);
}

void replay_end(tape_replay* r) {
    replace_size_query(r->host);
    replaying = r->outer;
}

bool host_answers_replayed() {
    return replaying != nullptr;
}

} // namespace vartab_detail
