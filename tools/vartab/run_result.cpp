// What a child of `vartab run` hands back (run_result.h), written by the child and read by the
// parent in the wire's serial form.
#include "tools/vartab/run_result.h"

#include "tools/report/layout.h"
#include "tools/vartab/wire.h"

namespace vtool {

namespace {

// Writes a run_result as one text and reads it back, field by field in the same order. The slots
// go before the states because a value is written without its type: both sides take it from the
// slot at the same place. The decoder checks counts, kinds and slot numbers as it reads them and
// throws failure on a bad one.
constexpr const char* tag = "vartab-run-result-1";

void put_value(wire_writer& w, const run_slot& s, const run_value& v) {
    if (s.kind == VARTAB_TYPE_INTEGER)
        w.number(v.integer);
    else if (s.kind == VARTAB_TYPE_REAL)
        w.real(v.real);
    else
        w.number(v.has_text ? 1 : 0).text(v.text);
}

// The mirror of put_value: the branches must read exactly what that one writes for the kind, or
// each later field is read out of step.
run_value get_value(wire_reader& r, const run_slot& s) {
    run_value v;
    if (s.kind == VARTAB_TYPE_INTEGER) {
        v.integer = r.number();
    } else if (s.kind == VARTAB_TYPE_REAL) {
        v.real = r.real();
    } else {
        v.has_text = r.number() != 0;
        v.text = r.text();
    }
    return v;
}

// Reads a counted list of slot numbers and refuses one outside 0 to slots - 1, so callers can
// index run_result::slots with the numbers unchecked.
std::vector<slot_number> get_numbers(wire_reader& r, size_t slots) {
    const int64_t count = r.number();
    if (count < 0 || static_cast<uint64_t>(count) > r.in.size()) throw failure("a damaged result");
    std::vector<slot_number> out(static_cast<size_t>(count));
    for (slot_number& n : out) {
        n = static_cast<slot_number>(r.number());
        if (n < 0 || static_cast<size_t>(n) >= slots) throw failure("a damaged result");
    }
    return out;
}

} // namespace

std::string encode_result(const run_result& r) {
    wire_writer w;
    w.text(tag).text(r.trouble).text(r.registration);
    w.number(static_cast<int64_t>(r.slots.size()));
    for (const run_slot& s : r.slots)
        w.number(s.kind).number(s.index).number(s.io).text(s.path);
    w.number(static_cast<int64_t>(r.states.size()));
    // No length is written per state, so each state must hold a value for every slot, in slot
    // order.
    for (const std::vector<run_value>& state : r.states)
        for (size_t i = 0; i < r.slots.size(); i++)
            put_value(w, r.slots[i], state[i]);
    for (const std::vector<slot_number>* list : {&r.expected, &r.overrides}) {
        w.number(static_cast<int64_t>(list->size()));
        for (slot_number n : *list)
            w.number(n);
    }
    w.text("end");
    return w.out;
}

run_result decode_result(const std::string& text) {
    wire_reader r(text, "result");
    run_result out;
    r.expect(tag);
    out.trouble = r.text();
    out.registration = r.text();
    const int64_t slots = r.number();
    // Checked before the resize, which would otherwise try to allocate whatever a damaged count
    // says.
    if (slots < 0 || static_cast<uint64_t>(slots) > text.size()) throw failure("a damaged result");
    out.slots.resize(static_cast<size_t>(slots));
    for (run_slot& s : out.slots) {
        s.kind = static_cast<int32_t>(r.number());
        s.index = static_cast<int32_t>(r.number());
        s.io = static_cast<int32_t>(r.number());
        s.path = r.text();
        // The kind decides how get_value reads this slot's values, so it must be valid before the
        // states are reached.
        if (s.kind < 0 || s.kind >= VARTAB_KINDS) throw failure("a damaged result");
    }
    const int64_t states = r.number();
    if (states < 0 || static_cast<uint64_t>(states) > text.size()) throw failure("a damaged result");
    out.states.resize(static_cast<size_t>(states));
    for (std::vector<run_value>& state : out.states)
        for (const run_slot& s : out.slots)
            state.push_back(get_value(r, s));
    // Read after the slots, whose number is the bound for both lists.
    out.expected = get_numbers(r, out.slots.size());
    out.overrides = get_numbers(r, out.slots.size());
    r.expect("end");
    return out;
}

} // namespace vtool
