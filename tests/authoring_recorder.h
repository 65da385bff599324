// Records what the variable table tells the host (slot-count notices and value stores, in one
// ordered list) and answers size queries from a small table, for the authoring suites.
#ifndef ORCARUTL_TESTS_AUTHORING_RECORDER_H
#define ORCARUTL_TESTS_AUTHORING_RECORDER_H

#include "vartab/vartab.h"

#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace authoring_test {

// One call of slot_count_notice (notice) or value_store (store). A store without a value has
// has_value false; kind 0 values are in i, kind 1 in r, kind 2 in text.
struct hook_event {
    bool notice;
    int32_t table_id;
    int32_t kind;
    int32_t slot_or_count;
    bool has_value;
    int32_t i;
    double r;
    std::string text;

    bool operator==(const hook_event& o) const {
        return notice == o.notice && table_id == o.table_id && kind == o.kind &&
               slot_or_count == o.slot_or_count && has_value == o.has_value && i == o.i &&
               std::memcmp(&r, &o.r, sizeof r) == 0 && text == o.text;
    }
};

inline hook_event notice(int32_t id, int32_t kind, int32_t count) {
    return {true, id, kind, count, false, 0, 0.0, {}};
}
inline hook_event store_null(int32_t id, int32_t kind, int32_t slot) {
    return {false, id, kind, slot, false, 0, 0.0, {}};
}
inline hook_event store_int(int32_t id, int32_t slot, int32_t v) {
    return {false, id, 0, slot, true, v, 0.0, {}};
}
inline hook_event store_real(int32_t id, int32_t slot, double v) {
    return {false, id, 1, slot, true, 0, v, {}};
}
inline hook_event store_text(int32_t id, int32_t slot, const char* v) {
    return {false, id, 2, slot, true, 0, 0.0, v};
}

inline std::ostream& operator<<(std::ostream& os, const hook_event& e) {
    if (e.notice)
        return os << "notice(" << e.table_id << ", " << e.kind << ", " << e.slot_or_count << ")";
    os << "store(" << e.table_id << ", " << e.kind << ", " << e.slot_or_count << ", ";
    if (!e.has_value) return os << "null)";
    if (e.kind == 0) return os << e.i << ")";
    if (e.kind == 1) return os << e.r << ")";
    return os << '"' << e.text << "\")";
}

struct recorder_state {
    std::vector<hook_event> events;
    std::map<int32_t, int32_t> answers; // size_query code -> answer (1 when absent)
};

inline recorder_state& recorder() {
    static recorder_state state;
    return state;
}

inline int32_t recorder_size_query(int32_t, int32_t code) {
    auto it = recorder().answers.find(code);
    return it == recorder().answers.end() ? 1 : it->second;
}
inline void recorder_notice(int32_t id, int32_t kind, int32_t count) {
    recorder().events.push_back(notice(id, kind, count));
}
inline void recorder_store(int32_t id, int32_t kind, int32_t slot, const void* value) {
    hook_event e = store_null(id, kind, slot);
    if (value != nullptr) {
        e.has_value = true;
        if (kind == 0)
            std::memcpy(&e.i, value, sizeof e.i);
        else if (kind == 1)
            std::memcpy(&e.r, value, sizeof e.r);
        else
            e.text = static_cast<const char*>(value);
    }
    recorder().events.push_back(e);
}

// Installs the recorder as the three host hooks for its lifetime; the previous hooks come back
// at its end.
struct recorder_scope {
    host_hooks before;
    recorder_scope() : before(*vartab_hooks()) {
        recorder().events.clear();
        recorder().answers.clear();
        const vartab_host_callbacks h = {recorder_size_query, recorder_notice, recorder_store};
        vartab_set_host_hooks(&h);
    }
    ~recorder_scope() {
        const vartab_host_callbacks h = {before.size_query, before.slot_count_notice,
                                         before.value_store};
        vartab_set_host_hooks(&h);
    }
    // The events since the last take, which clears them.
    std::vector<hook_event> take() {
        std::vector<hook_event> e;
        e.swap(recorder().events);
        return e;
    }
};

} // namespace authoring_test

#endif
