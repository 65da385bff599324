// The child process of `vartab run`: everything that runs the model's own code. Its steps, in
// order: load the library and the model, lay the block out from the configuration function,
// set the block up in the stand-in host, register, call the model routine, hand the values
// back. What the child is doing stands in the shared page at every step, so that the parent
// can tell where a child that never came back was.
#include "tools/vartab/run_child.h"
#include "host/standin/standin.h"
#include "platform/child.h"
#include "platform/environment.h"
#include "platform/shared_library.h"
#include "tools/report/texts.h"
#include "tools/vartab/commands.h"
#include "tools/vartab/run_place.h"
#include "tools/vartab/run_result.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace vtool {

namespace {

using config_fn = int64_t (*)(int64_t*, int64_t*, int64_t*);
using register_fn = void (*)(int64_t*, int64_t*);
using routine_fn = void (*)(int64_t*);
using setconfig_fn = int64_t (*)(int64_t*, int64_t*, int64_t*, int64_t*, int64_t*, double*);
using delconfig_fn = int64_t (*)(int64_t*);


// Handed to every step of the run. The block stays the default one unless the request names a
// block file. The page is written here and read by the parent once this process has ended, so it
// holds only what must outlive a crash.
struct child_context {
    child_request request;
    block_spec block = default_block();
    platform::shared_page page;
};

// Called before a step begins, so that a crash or a time limit inside the step finds its name
// already in the page. Each call overwrites the one before; without a page it does nothing.
void set_phase(const child_context& c, const std::string& phase) {
    if (c.page.bytes == nullptr) return;
    // One byte is kept back for the terminator, so a longer phase is cut, not written past the
    // page. The subtraction is unsigned and needs a page larger than run_phase_offset + 1.
    const size_t room = c.page.size - run_phase_offset - 1;
    const size_t n = phase.size() < room ? phase.size() : room;
    std::memcpy(c.page.bytes + run_phase_offset, phase.data(), n);
    c.page.bytes[run_phase_offset + n] = '\0';
}

// Empties the text at offset 0, where the parent reads the last library call. Done just before
// model code is entered, so that a call left from an earlier step is not told as the one the model
// was in.
void clear_last_call(const child_context& c) {
    if (c.page.bytes != nullptr) c.page.bytes[0] = '\0';
}

std::string lower_case(const std::string& name) {
    std::string lower;
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // which a plain char above 127 can give.
    for (char ch : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower;
}

// A routine of the model by the name given: its gfortran name (lower case and '_'), the name
// as given, or the name in lower case (a C routine).
void* model_routine(void* model, const std::string& name) {
    const std::string lower = lower_case(name);
    // The first name found wins: for MIXRUN the order is mixrun_, MIXRUN, mixrun.
    for (const std::string& n : {lower + "_", name, lower})
        if (void* p = platform::find_symbol(model, n.c_str())) return p;
    return nullptr;
}

// The names model_routine tries, in the same order, for the error messages; a change to the one
// list has to be made in the other.
std::string looked_for(const std::string& name) {
    const std::string lower = lower_case(name);
    return lower + "_, " + name + ", " + lower;
}

// A file named without a directory is the one in the current directory, as a user means it
// (the loader would search its library path for such a name instead).
std::string as_file(const std::string& path) {
    // Either kind of slash counts as a directory, so "model.so" becomes "./model.so" while
    // "lib/model.so" is left as it is.
    return path.find_first_of("/\\") == std::string::npos ? "./" + path : path;
}

// Word i, counted from 1, of an array whose plex base is also counted from 1; hence the 2 taken
// off. Base 101 and i = 3 mean plex word 103, which is DMS_PLEX[102]. Nothing is range-checked
// here; block_word is the checked way, for reads after the model's registration or routine has
// run.
int64_t* word(int64_t base, int64_t i) {
    return &DMS_PLEX[base + i - 2];
}

// The descriptor points at the library's own data, not at a copy: set_up_block writes it, and
// snapshot reads it again after each call of the model.
struct library_entries {
    int64_t* descriptor = nullptr;
    setconfig_fn setconfig = nullptr;
    delconfig_fn delconfig = nullptr;
};

// Must come before load_model: the symbols are offered to libraries loaded later, so that the
// model's references to the library can be bound to this one.
library_entries load_orcarutl(const child_context& c) {
    set_phase(c, "loading the library");
    const std::string& path = c.request.library;
    std::string error;
    void* lib = platform::load_library(as_file(path), platform::symbols_for::later_libraries,
                                       &error);
    if (lib == nullptr) throw failure("cannot load the library " + path + ": " + error);
    library_entries e;
    e.descriptor = static_cast<int64_t*>(platform::find_symbol(lib, "USRUTL_CUSRUTL"));
    e.setconfig = reinterpret_cast<setconfig_fn>(platform::find_symbol(lib, "USRUTL_SETCONFIG"));
    e.delconfig = reinterpret_cast<delconfig_fn>(platform::find_symbol(lib, "USRUTL_DELCONFIG"));
    // One missing symbol is enough to refuse the file; the steps after this use all three without
    // testing them again.
    if (e.descriptor == nullptr || e.setconfig == nullptr || e.delconfig == nullptr)
        throw failure(path + " is not the orcarutl library");
    return e;
}

// Once load_model has returned, config and routine are not null; registration alone may be.
struct model_entries {
    config_fn config = nullptr;
    register_fn registration = nullptr; // null: the runner registers
    routine_fn routine = nullptr;
};

model_entries load_model(const child_context& c) {
    set_phase(c, "loading the model");
    const child_request& o = c.request;
    std::string error;
    void* model = platform::load_library(as_file(o.model), platform::symbols_for::itself, &error);
    if (model == nullptr) throw failure("cannot load the model " + o.model + ": " + error);
    model_entries e;
    e.config = reinterpret_cast<config_fn>(model_routine(model, o.config));
    if (e.config == nullptr)
        throw failure(o.model + " has no configuration function " + o.config + " (looked for " +
                      looked_for(o.config) + "); name it with --config");
    e.registration = reinterpret_cast<register_fn>(model_routine(model, o.registration));
    // A missing registration routine is an error only when the user named one. Otherwise the null
    // stays, and register_table calls USRUTL_SETCONFIG itself.
    if (e.registration == nullptr && o.registration_given)
        throw failure(o.model + " has no registration routine " + o.registration + " (looked for " +
                      looked_for(o.registration) + ")");
    e.routine = reinterpret_cast<routine_fn>(model_routine(model, o.routine));
    if (e.routine == nullptr)
        throw failure(o.model + " has no model routine " + o.routine + " (looked for " +
                      looked_for(o.routine) + "); name it with --routine");
    return e;
}

host_counts counts_of(const block_spec& b) {
    host_counts c;
    c.components = b.components;
    c.material_inlets = b.inlets.material;
    c.heat_inlets = b.inlets.heat;
    c.work_inlets = b.inlets.work;
    c.inlets = c.material_inlets + c.heat_inlets + c.work_inlets;
    c.material_outlets = b.outlets.material;
    c.heat_outlets = b.outlets.heat;
    c.work_outlets = b.outlets.work;
    c.outlets = c.material_outlets + c.heat_outlets + c.work_outlets;
    return c;
}

// The layout as the configuration function gives it on this block, and where every value,
// expected value and request value lies in it.
struct block_layout {
    layout l;
    std::vector<block_value> values;
    std::vector<slot_place> placed;     // of values
    std::vector<slot_place> expected;   // of the block file's expected values
    std::vector<slot_place> overrides;  // of the request's values
};

block_layout lay_out(const child_context& c, config_fn config) {
    set_phase(c, "the configuration function " + c.request.config + " (laying the block out)");
    const block_spec& b = c.block;
    // The counts of components and ports go in before the table is registered and built, so that
    // the layout is the one for this block and not for some other size.
    install_host_counts(counts_of(b));
    const int64_t made = vartab_register_config(reinterpret_cast<vartab_config_function>(config), 0,
                                                0, nullptr, nullptr, nullptr);
    table_owner view(made > 0 ? static_cast<vartab_handle>(made) : 0);
    // A refusal is told apart first because it has its own message. Any other answer that is not
    // positive left view.table at 0 and is caught by the next test.
    if (made == VARTAB_BUILD_REFUSED)
        throw failure("the configuration function " + c.request.config + " declares a table " +
                      beyond_limits());
    if (view.table == 0)
        throw failure("the configuration function " + c.request.config +
                      " declares no usable table");
    block_layout out;
    out.values = merged_values(c.block, c.request.overrides);
    // Built twice: integer_settings needs a built table to work on, and the integers it gives are
    // then fed to the second build. Slots are collected and located only after that, since integer
    // values can change the layout.
    build_layout(view.table, {});
    build_layout(view.table, integer_settings(view.table, b, out.values));
    out.l = collect_layout(view.table);
    // Places are pushed in the order of out.values, so placed[i] belongs to values[i];
    // set_up_block pairs them by index.
    for (const block_value& v : out.values) {
        const std::string where = where_of(b, v);
        const slot_place p = locate(view.table, where, v.name, v.element);
        check_kind(where, v.name, p.kind, v.value, false);
        out.placed.push_back(p);
    }
    for (const expected_value& e : b.expect) {
        const std::string where = b.file + ":" + std::to_string(e.value.line);
        const slot_place p = locate(view.table, where, e.name, e.element);
        check_kind(where, e.name, p.kind, e.value, true);
        out.expected.push_back(p);
    }
    for (const block_value& v : c.request.overrides)
        out.overrides.push_back(locate(view.table, v.origin, v.name, v.element));
    return out;
}

// The block in the stand-in host, its arrays sized by the layout and filled with the values.
int64_t set_up_block(const child_context& c, const block_layout& bl, int64_t* descriptor) {
    set_phase(c, "setting the block up");
    const block_spec& b = c.block;
    const layout& l = bl.l;
    // The reset comes first: the ports, the block and the strings made below all belong to the
    // host state it starts.
    standin_reset(b.packing, b.sentinel, b.components);
    std::vector<int64_t> in, out;
    // Both sides make their ports in the order material, heat, work. Two material inlets and one
    // heat inlet give three handles, the heat one last, and standin_make_block is told that one of
    // the three is heat or work.
    for (const auto& [side, p] : {std::pair{&in, b.inlets}, std::pair{&out, b.outlets}}) {
        for (int32_t k = 0; k < p.material; k++)
            side->push_back(standin_make_port(STANDIN_TYPE_MATERIAL));
        for (int32_t k = 0; k < p.heat; k++)
            side->push_back(standin_make_port(STANDIN_TYPE_HEAT));
        for (int32_t k = 0; k < p.work; k++)
            side->push_back(standin_make_port(STANDIN_TYPE_WORK));
    }
    const int64_t block = standin_make_block(
        static_cast<int64_t>(in.size()), in.data(), b.inlets.heat + b.inlets.work,
        static_cast<int64_t>(out.size()), out.data(), b.outlets.heat + b.outlets.work);
    // The larger of the two counts, so that every string has a slot: with 3 declared strings and 5
    // in the block file the descriptor gets 5.
    const size_t nstrings = l.slots[VARTAB_TYPE_CHAR].size() > b.strings.size()
                                ? l.slots[VARTAB_TYPE_CHAR].size()
                                : b.strings.size();
    standin_write_descriptor(descriptor, static_cast<int64_t>(nstrings), 0,
                             static_cast<int64_t>(l.slots[VARTAB_TYPE_INTEGER].size()),
                             static_cast<int64_t>(l.slots[VARTAB_TYPE_REAL].size()));
    // Strings given by position go in first, numbered from 1, and the named values follow below;
    // where both mean the same slot, the named value stands.
    for (size_t k = 0; k < b.strings.size(); k++)
        standin_set_string(descriptor, static_cast<int64_t>(k + 1), b.strings[k].text.data(),
                           static_cast<int64_t>(b.strings[k].text.size()));
    if (b.excel_given)
        standin_set_excel(descriptor, b.excel.data(), static_cast<int64_t>(b.excel.size()));
    for (size_t i = 0; i < bl.values.size(); i++) {
        const json_value& j = bl.values[i].value;
        const slot_place& p = bl.placed[i];
        // Integers and reals go straight into the plex through the bases that
        // standin_write_descriptor has just set. The plex holds 64-bit integers, so a real is
        // copied as bits, not converted.
        if (p.kind == VARTAB_TYPE_INTEGER)
            *word(descriptor[USRUTL_INT_BASE_WORD - 1], p.index) = static_cast<int64_t>(j.number_value);
        else if (p.kind == VARTAB_TYPE_REAL)
            std::memcpy(word(descriptor[USRUTL_REAL_BASE_WORD - 1], p.index), &j.number_value, sizeof(double));
        else
            standin_set_string(descriptor, p.index, j.text.data(),
                               static_cast<int64_t>(j.text.size()));
    }
    return block;
}

// The n words of the plex from word first on, or null when they do not all lie in it. What a
// snapshot reads after the model ran rests on words the model can overwrite (the block
// descriptor's bases, a string's handle), so every read is checked before it is made, and a
// string's text is never larger than the plex.
const int64_t* plex_words(int64_t first, int64_t n) {
    // The length is compared with what is left after first, not added to it, so a huge n cannot
    // overflow. In a plex of 1000 words, first = 998 leaves 1000 - 998 + 1 = 3: n = 3 passes and n
    // = 4 gives null. n = 0 passes too.
    if (first < 1 || first > STANDIN_PLEX_WORDS || n < 0 || n > STANDIN_PLEX_WORDS - first + 1)
        return nullptr;
    return &DMS_PLEX[first - 1];
}

// The word of slot s in the block array whose plex base the descriptor's word base_word gives.
// after: when it is read ("the registration", "MIXRUN, iteration 2").
const int64_t* block_word(const int64_t* d, int base_word, const run_slot& s,
                          const std::string& after) {
    // The base is tested by itself before the index is added, so that an overwritten base near the
    // integer limits cannot overflow the sum.
    const int64_t base = d[base_word - 1];
    const int64_t* w = base >= 1 && base <= STANDIN_PLEX_WORDS ? plex_words(base + s.index - 1, 1)
                                                               : nullptr;
    if (w == nullptr)
        throw failure("the block descriptor places " + s.path + " outside the plex (its array's " +
                      "base is " + std::to_string(base) +
                      "): the model has overwritten USRUTL_CUSRUTL, after " + after);
    return w;
}

// Gives one value per slot, in the order of slots, so a slot number from numbers_of indexes the
// result directly. Only the member that fits the slot's kind is filled.
std::vector<run_value> snapshot(const int64_t* d, const std::vector<run_slot>& slots,
                                const std::string& after) {
    std::vector<run_value> out;
    for (const run_slot& s : slots) {
        run_value v;
        if (s.kind == VARTAB_TYPE_INTEGER) {
            v.integer = *block_word(d, USRUTL_INT_BASE_WORD, s, after);
        } else if (s.kind == VARTAB_TYPE_REAL) {
            std::memcpy(&v.real, block_word(d, USRUTL_REAL_BASE_WORD, s, after), sizeof v.real);
        } else {
            int64_t handle = *block_word(d, USRUTL_STRING_BASE_WORD, s, after);
            // The array holds a handle, not the text. Zero or the host's sentinel means that no
            // string was set, and has_text stays false, which keeps such a slot apart from one
            // with an empty text.
            if (handle != 0 && handle != DMS_GLOBAL[DMS_GLOBAL_SENTINEL_WORD - 1]) {
                const int64_t loc = DMS_LOCATI(&handle), n = DMS_LENTHI(&handle);
                if (loc >= 1 && n >= 0) {
                    const int64_t* words = plex_words(loc, n);
                    if (words == nullptr)
                        throw failure("the host places the text of " + s.path + " in " +
                                      std::to_string(n) + " words from word " +
                                      std::to_string(loc) + ", beyond the plex, after " +
                                      after);
                    // Each word unpacks to 4 characters, so 3 words need room for 12. The blanks
                    // that pad the last words are taken off; a text of blanks only becomes empty
                    // but still has has_text set.
                    std::string text(static_cast<size_t>(4 * n), ' ');
                    standin_unpack(words, n, text.data());
                    while (!text.empty() && text.back() == ' ')
                        text.pop_back();
                    v.has_text = true;
                    v.text = text;
                }
            }
        }
        out.push_back(v);
    }
    return out;
}

// Registration: the model's own routine, or the runner's call without a version check.
int64_t register_table(const child_context& c, const library_entries& lib,
                       const model_entries& m, const block_layout& bl, int64_t block) {
    const child_request& o = c.request;
    int64_t* descriptor = lib.descriptor;
    int64_t table = 0;
    clear_last_call(c);
    if (m.registration) {
        set_phase(c, "the registration routine " + o.registration);
        m.registration(&block, &table);
    } else {
        set_phase(c, "the registration of " + o.config);
        // One element more than there are slots, so the arrays are not empty even for a table
        // without integers or reals. With 4 integer slots there are 5 elements: the loop runs i
        // from 1 to 4 and fills 0 to 3, and the last keeps its filler.
        std::vector<int64_t> ints(bl.l.slots[0].size() + 1, VARTAB_NO_INT_VALUE);
        std::vector<double> reals(bl.l.slots[1].size() + 1, 0.0);
        for (size_t i = 1; i < ints.size(); i++)
            ints[i - 1] = *word(descriptor[USRUTL_INT_BASE_WORD - 1], static_cast<int64_t>(i));
        for (size_t i = 1; i < reals.size(); i++)
            std::memcpy(&reals[i - 1], word(descriptor[USRUTL_REAL_BASE_WORD - 1], static_cast<int64_t>(i)),
                        sizeof(double));
        // USRUTL_SETCONFIG takes its arguments by reference, as Fortran does, so even the
        // constants need variables, and the configuration function travels as an address in a
        // 64-bit integer.
        int64_t zero = 0, address = static_cast<int64_t>(reinterpret_cast<intptr_t>(m.config)),
                version = 0;
        table = lib.setconfig(&zero, &block, &address, &version, ints.data(), reals.data());
    }
    // Both ways of registering are judged alike: the table must be positive and must not be the
    // sentinel, which could itself be a positive number.
    if (table <= 0 || table == c.block.sentinel)
        throw failure("the configuration was not registered (" +
                      (m.registration ? o.registration : std::string("USRUTL_SETCONFIG")) +
                      " gave the table " + std::to_string(table) + ")");
    // The routine is called with the block alone, so the table's handle has to stand in the
    // descriptor before the first iteration.
    descriptor[USRUTL_TABLE_WORD - 1] = table;
    return table;
}

// The slot numbers of places, counted through the result's slots (integers, reals, strings).
std::vector<slot_number> numbers_of(const block_layout& bl, const std::vector<slot_place>& ps) {
    std::vector<slot_number> out;
    for (const slot_place& p : ps) {
        // Turns an index counted from 1 within its kind into one counted from 0 over all kinds.
        // With 4 integers and 2 reals, the second real is 2 - 1 + 4 = 5 and the first string is 1
        // - 1 + 4 + 2 = 6.
        slot_number n = p.index - 1;
        for (int32_t k = 0; k < p.kind; k++)
            n += static_cast<slot_number>(bl.l.slots[static_cast<size_t>(k)].size());
        out.push_back(n);
    }
    return out;
}

run_result run(const child_context& c) {
    const library_entries lib = load_orcarutl(c);
    const model_entries m = load_model(c);
    const block_layout bl = lay_out(c, m.config);
    int64_t block = set_up_block(c, bl, lib.descriptor);

    run_result r;
    r.registration = m.registration ? c.request.registration : "";
    // The slots go in kind by kind, in the same order that numbers_of counts through; the two must
    // stay in step, or expected values and overrides point at the wrong slots.
    for (int32_t kind = 0; kind < VARTAB_KINDS; kind++)
        for (const slot_view& s : bl.l.slots[static_cast<size_t>(kind)])
            r.slots.push_back({kind, s.index, s.path, s.io});
    r.expected = numbers_of(bl, bl.expected);
    r.overrides = numbers_of(bl, bl.overrides);

    int64_t table = register_table(c, lib, m, bl, block);
    // states[0] is the block after registration and before any iteration; states[k] is the block
    // after iteration k, so 3 iterations leave 4 states.
    r.states.push_back(snapshot(lib.descriptor, r.slots, "the registration"));
    for (int32_t k = 1; k <= c.request.iterations; k++) {
        const std::string call = c.request.routine + ", iteration " + std::to_string(k);
        set_phase(c, call);
        clear_last_call(c);
        m.routine(&block);
        // Flushes all C output streams after each call, so that what the model printed through
        // them is kept when a later iteration crashes.
        std::fflush(nullptr);
        r.states.push_back(snapshot(lib.descriptor, r.slots, call));
    }
    set_phase(c, "USRUTL_DELCONFIG");
    lib.delconfig(&table);
    return r;
}

} // namespace

// Until the result file and the page are open, trouble can only go to stderr. From then on a
// failure that is thrown travels as the result's message and the parent reports it.
int run_child(const std::string& request) {
    child_context c;
    run_result r;
    try {
        c.request = decode_request(request);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vartab: %s\n", e.what());
        return exit_trouble;
    }
    FILE* out = platform::open_child_file(c.request.result_token, "wb");
    c.page = platform::open_shared_page(c.request.page_token, run_page_size);
    if (out == nullptr || c.page.bytes == nullptr) {
        std::fprintf(stderr, "vartab: the model's process cannot reach the tool's files\n");
        return exit_trouble;
    }
    // Names the page in the environment before run loads the library, so that the name is there
    // from the library's first moment in the process.
    platform::set_environment(platform::trace_environment, c.request.page_token);
    try {
        set_phase(c, "reading the block file");
        if (!c.request.block_file.empty()) c.block = read_block_file(c.request.block_file);
        r = run(c);
    } catch (const std::exception& e) {
        r = run_result{};
        r.trouble = e.what();
    }
    std::fflush(nullptr);
    const std::string text = encode_result(r);
    // The flush belongs to the test: fwrite may only have filled a buffer, and a full disk would
    // show up no sooner than here.
    const bool written =
        std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    std::fclose(out);
    // The mark comes last, once the result is written and closed. The parent decodes the result
    // only when it finds the mark, so a process that dies earlier is not taken for a finished one.
    // A failed write still leaves the mark and is told by the exit status.
    c.page.bytes[run_mark_offset] = run_done_mark;
    return written && r.trouble.empty() ? exit_ok : exit_trouble;
}

} // namespace vtool
