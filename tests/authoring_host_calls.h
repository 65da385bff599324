// What a table told its host, as the hook recorder's lines without the size queries, and the
// lines the authoring suites expect, built from their parts.
#ifndef ORCARUTL_TESTS_AUTHORING_HOST_CALLS_H
#define ORCARUTL_TESTS_AUTHORING_HOST_CALLS_H

#include "tests/support/hook_recorder.h"

#include <cstdio>
#include <string>

namespace authoring_test {

// The notices and stores recorded since the last clear, in order; clears the record.
inline hook_recorder::lines host_calls() {
    hook_recorder::lines out;
    for (const std::string& l : hook_recorder::text_lines())
        if (l.rfind("query", 0) != 0) out.push_back(l);
    hook_recorder::clear();
    return out;
}

inline std::string notice(int32_t id, int32_t kind, int32_t count) {
    return "notice " + std::to_string(id) + " " + std::to_string(kind) + " " +
           std::to_string(count);
}
inline std::string store_head(int32_t id, int32_t kind, int32_t slot) {
    return "store " + std::to_string(id) + " " + std::to_string(kind) + " " + std::to_string(slot) +
           " ";
}
inline std::string store_null(int32_t id, int32_t kind, int32_t slot) {
    return store_head(id, kind, slot) + "null";
}
inline std::string store_int(int32_t id, int32_t slot, int32_t v) {
    return store_head(id, 0, slot) + std::to_string(v);
}
inline std::string store_real(int32_t id, int32_t slot, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return store_head(id, 1, slot) + buf;
}
inline std::string store_text(int32_t id, int32_t slot, const char* v) {
    return store_head(id, 2, slot) + "\"" + v + "\"";
}

} // namespace authoring_test

#endif
