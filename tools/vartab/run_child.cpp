// The child process of `vartab run`: everything that runs the model's own code.
#include "tools/vartab/run_child.h"
#include "host/standin/standin.h"
#include "platform/shared_library.h"
#include "tools/report/texts.h"
#include "tools/vartab/run.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace vtool {

namespace {

using config_fn = int64_t (*)(int64_t*, int64_t*, int64_t*);
using register_fn = void (*)(int64_t*, int64_t*);
using routine_fn = void (*)(int64_t*);
using setconfig_fn = int64_t (*)(int64_t*, int64_t*, int64_t*, int64_t*, int64_t*, double*);
using delconfig_fn = int64_t (*)(int64_t*);

// Descriptor words (from 1): counts and plex bases of the string, integer and real arrays, the
// Excel text and the table.

void set_phase(const run_child_context& c, const std::string& phase) {
    if (c.page.bytes == nullptr) return;
    const size_t room = c.page.size - run_phase_offset - 1;
    const size_t n = phase.size() < room ? phase.size() : room;
    std::memcpy(c.page.bytes + run_phase_offset, phase.data(), n);
    c.page.bytes[run_phase_offset + n] = '\0';
}

void clear_last_call(const run_child_context& c) {
    if (c.page.bytes != nullptr) c.page.bytes[0] = '\0';
}

// A routine of the model by the name given: its gfortran name (lower case and '_'), the name
// as given, or the name in lower case (a C routine).
void* model_routine(void* model, const std::string& name) {
    std::string lower;
    for (char ch : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const std::string& n : {lower + "_", name, lower})
        if (void* p = platform::find_symbol(model, n.c_str())) return p;
    return nullptr;
}

std::string looked_for(const std::string& name) {
    std::string lower;
    for (char ch : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower + "_, " + name + ", " + lower;
}

std::string base_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int64_t* word(int64_t base, int64_t i) {
    return &DMS_PLEX[base + i - 2];
}

// The variable a value of the block file names, and its index; throws "FILE:LINE: ..." when
// the layout has none.
struct placed_value {
    int32_t kind;
    int32_t index;
    const block_value* value;
};

// The rows of a table, in row order.
std::vector<const var_row*> rows_of(vartab_handle table) {
    const var_table* t = static_cast<const var_table*>(vartab_hooks()->deref(table));
    const vartab_handle* rows = static_cast<const vartab_handle*>(vartab_hooks()->deref(t->rows));
    std::vector<const var_row*> out;
    for (int32_t i = 0; i < t->row_count; i++)
        out.push_back(static_cast<const var_row*>(vartab_hooks()->deref(rows[i])));
    return out;
}

std::string row_name(const var_row* r) {
    return std::string(r->name, strnlen(r->name, VARTAB_ROW_NAME_SIZE));
}

// Whether an Integer row of that name gives another row its dimension.
bool dimensions_an_array(vartab_handle table, const std::string& name) {
    const std::vector<const var_row*> rows = rows_of(table);
    for (const var_row* r : rows)
        if (r->type == VARTAB_TYPE_INTEGER && row_name(r) == name)
            for (const var_row* other : rows)
                if (other->dimension >= 0 && other->dimension == r->id) return true;
    return false;
}

std::string declared_names(vartab_handle table) {
    const std::vector<const var_row*> rows = rows_of(table);
    std::string names;
    for (size_t i = 0; i < rows.size() && i < 30; i++)
        names += (i ? ", " : "") + row_name(rows[i]);
    if (rows.size() > 30) names += ", ...";
    return names;
}

placed_value place(vartab_handle table, const block_spec& b, const block_value& v) {
    const auto fail = [&](const std::string& what) -> placed_value {
        throw failure(b.file + ":" + std::to_string(v.value.line) + ": " + what);
    };
    const int32_t numbers[1] = {v.element};
    int32_t position = 0, kind = 0;
    const char* message =
        vartab_slot_by_name_one_based(table, v.name.c_str(), numbers, 1, &position, &kind);
    const var_table* t = static_cast<const var_table*>(vartab_hooks()->deref(table));
    if (message != nullptr) {
        if (vartab_find_node(t->root, v.name.c_str()) == 0)
            return fail("no variable \"" + v.name + "\" in the model's configuration (declared: " +
                        declared_names(table) + ")");
        if (vartab_message_outcome(message) == VARTAB_OUTCOME_STRUCTURE)
            return fail("\"" + v.name + "\" is a structure: give values of its members");
        return fail("element " + std::to_string(v.element) + " of \"" + v.name +
                    "\" is beyond its array");
    }
    if (v.element > 1 || v.from_list) {
        // A list for a variable that lies in no array would set the same slot again.
        const int32_t first[1] = {1};
        int32_t p1 = 0, k1 = 0;
        vartab_slot_by_name_one_based(table, v.name.c_str(), first, 1, &p1, &k1);
        if (v.element > 1 && p1 == position)
            return fail("\"" + v.name + "\" lies in no array: give one value, not a list");
    }
    const json_value& j = v.value;
    if (kind == VARTAB_TYPE_INTEGER && (j.kind != json_value::number || !j.integral))
        return fail("\"" + v.name + "\" is an Integer variable: give a whole number, not " +
                    (j.kind == json_value::number ? j.text : j.kind_name()));
    if (kind == VARTAB_TYPE_INTEGER && (j.number_value < INT32_MIN || j.number_value > INT32_MAX))
        return fail("\"" + v.name +
                    "\" is an Integer variable: give a whole number of 32 bits, not " + j.text);
    if (kind == VARTAB_TYPE_REAL && j.kind != json_value::number)
        return fail("\"" + v.name + "\" is a Real variable: give a number, not " + j.kind_name());
    if (kind == VARTAB_TYPE_CHAR && j.kind != json_value::string)
        return fail("\"" + v.name + "\" is a Char variable: give a text, not " + j.kind_name());
    return {kind, position + 1, &v};
}

// The Integer scalars the block file sets that dimension arrays: the layout follows them.
std::vector<integer_setting> integer_settings(vartab_handle table, const block_spec& b) {
    std::vector<integer_setting> out;
    for (const block_value& v : b.values) {
        if (v.from_list || v.value.kind != json_value::number || !v.value.integral) continue;
        const int32_t numbers[1] = {1};
        int32_t position = 0, kind = -1;
        if (vartab_slot_by_name_one_based(table, v.name.c_str(), numbers, 1, &position, &kind) !=
                nullptr ||
            kind != VARTAB_TYPE_INTEGER ||
            vartab_element_count(table, v.name.c_str(), nullptr, 0) != -1 ||
            !dimensions_an_array(table, v.name))
            continue;
        if (v.value.number_value < 0 || v.value.number_value > max_count)
            throw failure(b.file + ":" + std::to_string(v.value.line) + ": \"" + v.name +
                          "\" may dimension an array: give 0 to " + std::to_string(max_count));
        out.emplace_back(v.name, static_cast<int32_t>(v.value.number_value));
    }
    return out;
}

std::vector<run_value> snapshot(const int64_t* d, const std::vector<run_slot>& slots) {
    std::vector<run_value> out;
    for (const run_slot& s : slots) {
        run_value v;
        if (s.kind == VARTAB_TYPE_INTEGER) {
            v.integer = *word(d[USRUTL_INT_BASE_WORD - 1], s.index);
        } else if (s.kind == VARTAB_TYPE_REAL) {
            std::memcpy(&v.real, word(d[USRUTL_REAL_BASE_WORD - 1], s.index), sizeof v.real);
        } else {
            int64_t handle = *word(d[USRUTL_STRING_BASE_WORD - 1], s.index);
            if (handle != 0 && handle != DMS_GLOBAL[DMS_GLOBAL_SENTINEL_WORD - 1]) {
                const int64_t loc = DMS_LOCATI(&handle), n = DMS_LENTHI(&handle);
                if (loc >= 1 && n >= 0) {
                    std::string text(static_cast<size_t>(4 * n), ' ');
                    standin_unpack(&DMS_PLEX[loc - 1], n, text.data());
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

std::vector<int64_t> ports(const port_counts& p) {
    std::vector<int64_t> ids;
    for (int32_t k = 0; k < p.material; k++)
        ids.push_back(standin_make_port(STANDIN_TYPE_MATERIAL));
    for (int32_t k = 0; k < p.heat; k++)
        ids.push_back(standin_make_port(STANDIN_TYPE_HEAT));
    for (int32_t k = 0; k < p.work; k++)
        ids.push_back(standin_make_port(STANDIN_TYPE_WORK));
    return ids;
}

int run(const run_child_context& c) {
    const run_options& o = *c.options;
    const block_spec& b = *c.block;

    set_phase(c, "loading the library");
    std::string error;
    void* lib = platform::load_library(c.library, platform::symbols_for::later_libraries, &error);
    if (lib == nullptr) throw failure("cannot load the library " + c.library + ": " + error);
    auto* descriptor = static_cast<int64_t*>(platform::find_symbol(lib, "USRUTL_CUSRUTL"));
    auto setconfig = reinterpret_cast<setconfig_fn>(platform::find_symbol(lib, "USRUTL_SETCONFIG"));
    auto delconfig = reinterpret_cast<delconfig_fn>(platform::find_symbol(lib, "USRUTL_DELCONFIG"));
    if (descriptor == nullptr || setconfig == nullptr || delconfig == nullptr)
        throw failure(c.library + " is not the orcarutl library");

    set_phase(c, "loading the model");
    void* model = platform::load_library(o.model, platform::symbols_for::itself, &error);
    if (model == nullptr) throw failure("cannot load the model " + o.model + ": " + error);
    auto config = reinterpret_cast<config_fn>(model_routine(model, o.config));
    if (config == nullptr)
        throw failure(o.model + " has no configuration function " + o.config + " (looked for " +
                      looked_for(o.config) + "); name it with --config");
    auto registration = reinterpret_cast<register_fn>(model_routine(model, o.registration));
    if (registration == nullptr && o.registration_given)
        throw failure(o.model + " has no registration routine " + o.registration + " (looked for " +
                      looked_for(o.registration) + ")");
    auto routine = reinterpret_cast<routine_fn>(model_routine(model, o.routine));
    if (routine == nullptr)
        throw failure(o.model + " has no model routine " + o.routine + " (looked for " +
                      looked_for(o.routine) + "); name it with --routine");

    // The layout, from the configuration function, with this block's counts and Integers.
    set_phase(c, "the configuration function " + o.config + " (laying the block out)");
    install_host_counts(counts_of(b));
    const int64_t made = vartab_register_config(reinterpret_cast<vartab_config_function>(config), 0,
                                                0, nullptr, nullptr, nullptr);
    table_owner view(made > 0 ? static_cast<vartab_handle>(made) : 0);
    if (made == VARTAB_BUILD_REFUSED)
        throw failure("the configuration function " + o.config + " declares a table " +
                      beyond_limits());
    if (view.table == 0)
        throw failure("the configuration function " + o.config + " declares no usable table");
    build_layout(view.table, {});
    build_layout(view.table, integer_settings(view.table, b));
    const layout l = collect_layout(view.table);
    std::vector<placed_value> placed;
    for (const block_value& v : b.values)
        placed.push_back(place(view.table, b, v));

    // The block in the stand-in host, its arrays sized by the layout.
    standin_reset(b.packing, b.sentinel, b.components);
    const std::vector<int64_t> in = ports(b.inlets), out = ports(b.outlets);
    int64_t block = standin_make_block(
        static_cast<int64_t>(in.size()), in.data(), b.inlets.heat + b.inlets.work,
        static_cast<int64_t>(out.size()), out.data(), b.outlets.heat + b.outlets.work);
    const size_t nstrings = l.slots[VARTAB_TYPE_CHAR].size() > b.strings.size()
                                ? l.slots[VARTAB_TYPE_CHAR].size()
                                : b.strings.size();
    standin_write_descriptor(descriptor, static_cast<int64_t>(nstrings), 0,
                             static_cast<int64_t>(l.slots[VARTAB_TYPE_INTEGER].size()),
                             static_cast<int64_t>(l.slots[VARTAB_TYPE_REAL].size()));
    for (size_t k = 0; k < b.strings.size(); k++)
        standin_set_string(descriptor, static_cast<int64_t>(k + 1), b.strings[k].text.data(),
                           static_cast<int64_t>(b.strings[k].text.size()));
    if (b.excel_given)
        standin_set_excel(descriptor, b.excel.data(), static_cast<int64_t>(b.excel.size()));
    for (const placed_value& p : placed) {
        const json_value& j = p.value->value;
        if (p.kind == VARTAB_TYPE_INTEGER)
            *word(descriptor[USRUTL_INT_BASE_WORD - 1], p.index) = std::stoll(j.text);
        else if (p.kind == VARTAB_TYPE_REAL)
            std::memcpy(word(descriptor[USRUTL_REAL_BASE_WORD - 1], p.index), &j.number_value,
                        sizeof(double));
        else
            standin_set_string(descriptor, p.index, j.text.data(),
                               static_cast<int64_t>(j.text.size()));
    }

    run_report report;
    report.model = base_name(o.model);
    report.routine = o.routine;
    report.config = o.config;
    report.registration = registration ? o.registration : "";
    report.block = &b;
    for (int32_t kind = 0; kind < VARTAB_KINDS; kind++)
        for (const slot_view& s : l.slots[static_cast<size_t>(kind)])
            report.slots.push_back({kind, s.index, s.path, s.io});

    // Registration: the model's own routine, or the runner's call without a version check.
    int64_t table = 0;
    clear_last_call(c);
    if (registration) {
        set_phase(c, "the registration routine " + o.registration);
        registration(&block, &table);
    } else {
        set_phase(c, "the registration of " + o.config);
        std::vector<int64_t> ints(l.slots[0].size() + 1, VARTAB_NO_INT_VALUE);
        std::vector<double> reals(l.slots[1].size() + 1, 0.0);
        for (size_t i = 1; i < ints.size(); i++)
            ints[i - 1] = *word(descriptor[USRUTL_INT_BASE_WORD - 1], static_cast<int64_t>(i));
        for (size_t i = 1; i < reals.size(); i++)
            std::memcpy(&reals[i - 1],
                        word(descriptor[USRUTL_REAL_BASE_WORD - 1], static_cast<int64_t>(i)),
                        sizeof(double));
        int64_t zero = 0, address = static_cast<int64_t>(reinterpret_cast<intptr_t>(config)),
                version = 0;
        table = setconfig(&zero, &block, &address, &version, ints.data(), reals.data());
    }
    if (table <= 0 || table == b.sentinel)
        throw failure("the configuration was not registered (" +
                      (registration ? o.registration : std::string("USRUTL_SETCONFIG")) +
                      " gave the table " + std::to_string(table) + ")");
    descriptor[USRUTL_TABLE_WORD - 1] = table;
    report.states.push_back(snapshot(descriptor, report.slots));

    for (int32_t k = 1; k <= o.iterations; k++) {
        set_phase(c, o.routine + ", iteration " + std::to_string(k));
        clear_last_call(c);
        routine(&block);
        std::fflush(nullptr);
        report.states.push_back(snapshot(descriptor, report.slots));
    }
    set_phase(c, "USRUTL_DELCONFIG");
    delconfig(&table);

    std::ostringstream text;
    write_run_report(text, report, o.format);
    const std::string s = text.str();
    if (std::fwrite(s.data(), 1, s.size(), c.result) != s.size() || std::fflush(c.result) != 0)
        throw failure("cannot write the report");
    return 0;
}

} // namespace

int run_child(void* context) {
    const run_child_context& c = *static_cast<const run_child_context*>(context);
    try {
        return run(c);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "vartab: %s\n", shown(e.what()).c_str());
        return exit_trouble;
    }
}

} // namespace vtool
