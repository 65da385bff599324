// The recorder of the host hooks (see hook_recorder.h).
#include "tests/support/hook_recorder.h"

#include "vartab/vartab.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace hook_recorder {
namespace {

struct state {
    bool installed = false;
    std::vector<call> calls;
    std::map<int32_t, int32_t> answers;
    std::function<void(const call&)> on_call;
    vartab_host_callbacks saved{};
};

state& st() {
    static state s;
    return s;
}

// The call is stored before the observer runs, so the observer finds it last in calls(). The
// reference it receives points into the vector and holds only until the list next changes.
void record(const call& c) {
    st().calls.push_back(c);
    if (st().on_call) st().on_call(st().calls.back());
}

int32_t size_query(int32_t table_id, int32_t code) {
    auto it = st().answers.find(code);
    // The answer is fixed before the call is recorded, so an observer that calls answer() affects
    // the next query, not this one.
    const int32_t n = it == st().answers.end() ? 1 : it->second;
    record(call{hook::size_query, table_id, code, n, false, 0, 0, {}});
    return n;
}

void slot_count_notice(int32_t table_id, int32_t kind, int32_t count) {
    record(call{hook::slot_count_notice, table_id, kind, count, false, 0, 0, {}});
}

void value_store(int32_t table_id, int32_t kind, int32_t slot, const void* value) {
    // The value is copied out during the call and the pointer is not kept. For a kind other than
    // 0, 1 or 2, has_value is set but the payload fields stay zero and empty.
    call c{hook::value_store, table_id, kind, slot, value != nullptr, 0, 0, {}};
    if (value != nullptr) {
        if (kind == 0) std::memcpy(&c.int_value, value, sizeof c.int_value);
        if (kind == 1) std::memcpy(&c.real_bits, value, sizeof c.real_bits);
        if (kind == 2) c.text = static_cast<const char*>(value);
    }
    record(c);
}

} // namespace

void install() {
    state& s = st();
    // A repeated install keeps the hooks saved first and the calls so far. Installs are not
    // counted, so the first uninstall puts the hooks back.
    if (s.installed) return;
    const host_hooks* h = vartab_hooks();
    s.saved = {h->size_query, h->slot_count_notice, h->value_store};
    s.installed = true;
    s.calls.clear();
    s.answers.clear();
    s.on_call = nullptr;
    const vartab_host_callbacks mine = {size_query, slot_count_notice, value_store};
    vartab_set_host_hooks(&mine);
}

void uninstall() {
    state& s = st();
    if (!s.installed) return;
    vartab_set_host_hooks(&s.saved);
    s.installed = false;
    // Only the observer is dropped; the recorded calls stay readable until the next install or
    // clear().
    s.on_call = nullptr;
}

void clear() {
    st().calls.clear();
}
void answer(int32_t code, int32_t count) {
    st().answers[code] = count;
}
const std::vector<call>& calls() {
    return st().calls;
}
void on_call(std::function<void(const call&)> fn) {
    st().on_call = std::move(fn);
}
void (*store_function())(int32_t, int32_t, int32_t, const void*) {
    return value_store;
}

std::string to_text(const call& c) {
    // Large enough for the fixed words and three int32 values of up to 11 characters each, so
    // those texts are not cut.
    char buf[96];
    switch (c.what) {
    case hook::size_query:
        std::snprintf(buf, sizeof buf, "query %d %d -> %d", c.table_id, c.code_or_kind, c.number);
        return buf;
    case hook::slot_count_notice:
        std::snprintf(buf, sizeof buf, "notice %d %d %d", c.table_id, c.code_or_kind, c.number);
        return buf;
    case hook::value_store:
        // Stores leave the switch because their text also depends on the kind and on whether a
        // value was given.
        break;
    }
    std::snprintf(buf, sizeof buf, "store %d %d %d ", c.table_id, c.code_or_kind, c.number);
    std::string s = buf;
    if (!c.has_value) return s + "null";
    if (c.code_or_kind == 0) return s + std::to_string(c.int_value);
    if (c.code_or_kind == 1) {
        double d;
        std::memcpy(&d, &c.real_bits, sizeof d);
        // Spelled out by hand because printf may write a NaN with a sign or other decoration,
        // depending on the platform.
        if (std::isnan(d)) return s + "nan";
        // Seventeen significant digits tell any two different doubles apart, at the price of texts
        // such as 0.10000000000000001 for 0.1.
        std::snprintf(buf, sizeof buf, "%.17g", d);
        return s + buf;
    }
    if (c.code_or_kind == 2) return s + "\"" + c.text + "\"";
    return s + "?";
}

lines text_lines() {
    lines out;
    for (const call& c : st().calls)
        out.push_back(to_text(c));
    return out;
}

lines text_lines(hook what) {
    lines out;
    for (const call& c : st().calls)
        if (c.what == what) out.push_back(to_text(c));
    return out;
}

} // namespace hook_recorder
