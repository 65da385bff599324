// Block files of `vartab run`: a JSON object describing the block a model runs on.
//
//   {
//     "components": 3,                                   number of components (default 1)
//     "inlets":  {"material": 1, "heat": 1, "work": 0},  ports (default: 1 material each side)
//     "outlets": {"material": 1},
//     "values": {"NSEG": 4, "FEED_T": 320.0, "Z": [0.5, 0.3, 0.2], "PHASE": "LIQUID"},
//     "strings": ["first string parameter"],           string parameters 1, 2, ...
//     "excel": "text of the block's Excel text",
//     "packing": 1,                                     1 memory order (default), 4 integer order
//     "sentinel": -987654321,                           the missing-value sentinel
//     "expect": {"TOUT": 399.2, "TSEG": [339.8, null],  values after the last call, or
//                "NCALL": {"value": 2, "call": 2},      after a call, with tolerances
//                "POUT": {"value": 4.9, "abs": 1e-6, "rel": 0}},
//     "tolerance": {"abs": 1e-12, "rel": 1e-9},         of expected values without their own
//     "run": {"model": "heater.so", "config": "HEATCF", how the model runs (the command line
//             "register": "HTRREG", "routine": "HTRRUN", gives the rest)
//             "iterations": 1, "timeout": 10,
//             "sweep": ["FEED_T=300:400:21"]},
//     "units": {"FEED_T": "K"}                          for the axes of plots
//   }
//
// A value is given by the variable's own name, as the model's by-name calls name it; a list
// gives elements 1, 2, ... of the array that the one element number selects in (null skips an
// element). Names are checked against the model's layout in the child, with the line kept here.
#include "platform/paths.h"
#include "host/standin/standin.h"
#include "tools/vartab/run.h"
#include "tools/vartab/value_text.h"

#include <cmath>
#include <limits>
#include <fstream>
#include <sstream>

namespace vtool {

namespace {

constexpr int32_t max_ports = 1000;

[[noreturn]] void fail_at(const std::string& file, const json_value& v, const std::string& what) {
    throw failure(file + ":" + std::to_string(v.line) + ": " + what);
}

// A list of the elements of one variable (what names it: "\"F\"", ...) holds at most max_count
// of them, as many as an array of the layout can have.
void check_elements(const std::string& file, const json_value& list, const std::string& what) {
    if (list.items.size() > static_cast<size_t>(max_count))
        fail_at(file, list, what + " has more than " + std::to_string(max_count) + " elements");
}

int64_t whole_number(const std::string& file, const json_value& v, const std::string& what,
                     int64_t low, int64_t high) {
    if (v.kind != json_value::number || !v.integral || v.number_value < static_cast<double>(low) ||
        v.number_value > static_cast<double>(high))
        fail_at(file, v,
                what + " must be a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high) + ", not " +
                    (v.kind == json_value::number ? v.text : std::string(v.kind_name())));
    return std::stoll(v.text);
}

port_counts read_ports(const std::string& file, const json_value& v, const std::string& side) {
    if (v.kind != json_value::object) fail_at(file, v, "\"" + side + "\" must be an object");
    port_counts p;
    p.material = 0;
    for (const json_value& count : v.members) {
        const std::string& key = count.key;
        int32_t* slot = key == "material" ? &p.material
                        : key == "heat"   ? &p.heat
                        : key == "work"   ? &p.work
                                          : nullptr;
        if (slot == nullptr)
            fail_at(file, count,
                    "unknown port kind \"" + key + "\" in \"" + side +
                        "\" (known: material, heat, work)");
        *slot = static_cast<int32_t>(whole_number(file, count, side + "." + key, 0, max_ports));
    }
    return p;
}

std::string text_member(const std::string& file, const json_value& v, const std::string& what) {
    if (v.kind != json_value::string || v.text.empty())
        fail_at(file, v, what + " must be a text that is not empty");
    return v.text;
}

double non_negative(const std::string& file, const json_value& v, const std::string& what) {
    if (v.kind != json_value::number || !(v.number_value >= 0) ||
        v.number_value > std::numeric_limits<double>::max())
        fail_at(file, v,
                what + " must be a number of at least 0, not " +
                    (v.kind == json_value::number ? v.text : std::string(v.kind_name())));
    return v.number_value;
}

// "abs" and "rel" of an object (a "tolerance" member or an expected value's object).
void read_tolerance(const std::string& file, const json_value& m, double& abs, double& rel) {
    if (m.key == "abs")
        abs = non_negative(file, m, "\"abs\"");
    else
        rel = non_negative(file, m, "\"rel\"");
}

// The directory part of a path, with its separator ("" for none).
std::string directory_of(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool absolute_path(const std::string& path) {
    return !path.empty() && (path[0] == '/' || path[0] == '\\' ||
                             (path.size() > 1 && path[1] == ':'));
}

run_settings read_run(const std::string& file, const json_value& v) {
    if (v.kind != json_value::object) fail_at(file, v, "\"run\" must be an object");
    run_settings r;
    for (const json_value& m : v.members) {
        const std::string& key = m.key;
        if (key == "model") {
            const std::string model = text_member(file, m, "\"model\"");
            r.model = absolute_path(model) ? model : directory_of(file) + model;
        } else if (key == "config") {
            r.config = text_member(file, m, "\"config\"");
        } else if (key == "register") {
            r.registration = text_member(file, m, "\"register\"");
        } else if (key == "routine") {
            r.routine = text_member(file, m, "\"routine\"");
        } else if (key == "iterations") {
            r.iterations = static_cast<int32_t>(
                whole_number(file, m, "\"iterations\"", 1, max_iterations));
        } else if (key == "timeout") {
            r.timeout = non_negative(file, m, "\"timeout\"");
            if (*r.timeout > max_timeout)
                fail_at(file, m, "\"timeout\" must be at most " + short_text(max_timeout) +
                                     " seconds, not " + m.text);
        } else if (key == "sweep") {
            if (m.kind != json_value::array || m.items.empty() || m.items.size() > 2)
                fail_at(file, m, "\"sweep\" must be a list of one or two sweeps");
            for (const json_value& t : m.items)
                r.sweeps.push_back({text_member(file, t, "a sweep"),
                                    file + ":" + std::to_string(t.line)});
        } else {
            fail_at(file, m,
                    "unknown member \"" + key +
                        "\" of \"run\" (known: model, config, register, routine, iterations, "
                        "timeout, sweep)");
        }
    }
    return r;
}

// One expected value: a number or text, or an object with "value" (one, or a list of the
// elements from 1), its own "abs" and "rel", and "call" (the value after that call) or "calls"
// (the values after calls 1, 2, ..., null skipping one).
void read_expected_one(const std::string& file, const std::string& name, int32_t element,
                       const json_value& given, double abs, double rel,
                       std::vector<expected_value>& out) {
    expected_value e;
    e.name = name;
    e.element = element;
    e.abs = abs;
    e.rel = rel;
    if (given.kind == json_value::number || given.kind == json_value::string) {
        e.value = given;
        out.push_back(e);
        return;
    }
    if (given.kind != json_value::object)
        fail_at(file, given,
                "the expected value of \"" + name +
                    "\" must be a number, a text, a list or an object, not " + given.kind_name());
    const json_value *value = nullptr, *calls = nullptr, *call = nullptr;
    for (const json_value& m : given.members) {
        if (m.key == "value")
            value = &m;
        else if (m.key == "abs" || m.key == "rel")
            read_tolerance(file, m, e.abs, e.rel);
        else if (m.key == "call")
            call = &m;
        else if (m.key == "calls")
            calls = &m;
        else
            fail_at(file, m,
                    "unknown member \"" + m.key + "\" of the expected value of \"" + name +
                        "\" (known: value, abs, rel, call, calls)");
    }
    if (value == nullptr && calls == nullptr)
        fail_at(file, given, "the expected value of \"" + name + "\" has no \"value\" and no \"calls\"");
    if (call != nullptr && calls != nullptr)
        fail_at(file, *call, "\"call\" and \"calls\" of \"" + name + "\": give one of them");
    if (call != nullptr)
        e.call = static_cast<int32_t>(whole_number(file, *call, "\"call\"", 1, max_iterations));
    const auto one = [&](const json_value& v, int32_t k, int32_t after) {
        if (v.kind != json_value::number && v.kind != json_value::string)
            fail_at(file, v,
                    "the value expected of \"" + name + "\" must be a number or a text, not " +
                        v.kind_name());
        expected_value x = e;
        x.element = k;
        x.call = after;
        x.value = v;
        out.push_back(x);
    };
    if (value != nullptr && value->kind == json_value::array) {
        check_elements(file, *value, "the expected value of \"" + name + "\"");
        for (size_t k = 0; k < value->items.size(); k++)
            if (value->items[k].kind != json_value::null)
                one(value->items[k], static_cast<int32_t>(k + 1), e.call);
    } else if (value != nullptr) {
        one(*value, element, e.call);
    }
    if (calls == nullptr) return;
    if (calls->kind != json_value::array || calls->items.size() > static_cast<size_t>(max_iterations))
        fail_at(file, *calls,
                "\"calls\" of \"" + name + "\" must be a list of the values after calls 1, 2, ...");
    for (size_t k = 0; k < calls->items.size(); k++)
        if (calls->items[k].kind != json_value::null)
            one(calls->items[k], element, static_cast<int32_t>(k + 1));
}

// "tolerance": the tolerances of expected values that give none of their own.
void read_tolerances(const std::string& file, const json_value& v, double& abs, double& rel) {
    if (v.kind != json_value::object) fail_at(file, v, "\"tolerance\" must be an object");
    for (const json_value& m : v.members) {
        if (m.key != "abs" && m.key != "rel")
            fail_at(file, m, "unknown member \"" + m.key + "\" of \"tolerance\" (known: abs, rel)");
        read_tolerance(file, m, abs, rel);
    }
}

// "expect": every expected value, in file order.
std::vector<expected_value> read_expected(const std::string& file, const json_value& v,
                                          double abs, double rel) {
    if (v.kind != json_value::object)
        fail_at(file, v, "\"expect\" must be an object of variable names");
    std::vector<expected_value> out;
    for (const json_value& given : v.members) {
        if (given.key.empty() || given.key.size() > 255)
            fail_at(file, given, "a variable name of 1 to 255 characters is needed");
        if (given.kind == json_value::array) {
            check_elements(file, given, "the expected value of \"" + given.key + "\"");
            for (size_t k = 0; k < given.items.size(); k++)
                if (given.items[k].kind != json_value::null)
                    read_expected_one(file, given.key, static_cast<int32_t>(k + 1),
                                      given.items[k], abs, rel, out);
        } else {
            read_expected_one(file, given.key, 1, given, abs, rel, out);
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> read_units(const std::string& file,
                                                            const json_value& v) {
    if (v.kind != json_value::object)
        fail_at(file, v, "\"units\" must be an object of variable names and unit texts");
    std::vector<std::pair<std::string, std::string>> out;
    for (const json_value& m : v.members)
        out.emplace_back(m.key, text_member(file, m, "the unit of \"" + m.key + "\""));
    return out;
}

bool is_scalar_value(const json_value& v) {
    return v.kind == json_value::number || v.kind == json_value::string ||
           v.kind == json_value::boolean;
}

void read_values(const std::string& file, const json_value& v, std::vector<block_value>& out) {
    if (v.kind != json_value::object)
        fail_at(file, v, "\"values\" must be an object of variable names");
    for (const json_value& given : v.members) {
        const std::string& name = given.key;
        if (name.empty() || name.size() > 255)
            fail_at(file, given, "a variable name of 1 to 255 characters is needed");
        if (is_scalar_value(given)) {
            out.push_back({name, 1, false, given, ""});
        } else if (given.kind == json_value::array) {
            check_elements(file, given, "\"" + name + "\"");
            for (size_t k = 0; k < given.items.size(); k++) {
                const json_value& item = given.items[k];
                if (item.kind == json_value::null) continue;
                if (!is_scalar_value(item))
                    fail_at(file, item,
                            "element " + std::to_string(k + 1) + " of \"" + name +
                                "\" must be a number or a string, not " + item.kind_name());
                out.push_back({name, static_cast<int32_t>(k + 1), true, item, ""});
            }
        } else {
            fail_at(file, given,
                    "the value of \"" + name + "\" must be a number, a string or a list, not " +
                        given.kind_name());
        }
    }
}

} // namespace

block_spec default_block() {
    block_spec b;
    b.sentinel = STANDIN_DEFAULT_SENTINEL;
    return b;
}

block_spec read_block_file(const std::string& path) {
    require_readable(path);
    std::ifstream in(platform::fs_path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) throw failure(path + ": cannot be read");
    const json_value doc = parse_json(text.str(), path);
    if (doc.kind != json_value::object) fail_at(path, doc, "a block file is a JSON object");

    block_spec b = default_block();
    b.file = path;
    // The tolerances first, wherever they stand: the expected values take them.
    double abs = default_abs_tolerance, rel = default_rel_tolerance;
    if (const json_value* t = doc.member("tolerance")) read_tolerances(path, *t, abs, rel);
    for (const json_value& v : doc.members) {
        const std::string& key = v.key;
        if (key == "components") {
            b.components =
                static_cast<int32_t>(whole_number(path, v, "\"components\"", 0, max_count));
        } else if (key == "inlets") {
            b.inlets = read_ports(path, v, "inlets");
        } else if (key == "outlets") {
            b.outlets = read_ports(path, v, "outlets");
        } else if (key == "values") {
            read_values(path, v, b.values);
        } else if (key == "strings") {
            if (v.kind != json_value::array)
                fail_at(path, v, "\"strings\" must be a list of texts");
            for (const json_value& s : v.items) {
                if (s.kind != json_value::string)
                    fail_at(path, s,
                            "a string parameter must be a text, not " + std::string(s.kind_name()));
                b.strings.push_back(s);
            }
        } else if (key == "excel") {
            if (v.kind != json_value::string) fail_at(path, v, "\"excel\" must be a text");
            b.excel_given = true;
            b.excel = v.text;
        } else if (key == "packing") {
            // Only two packings exist: the message names them, not a range.
            const bool packing = v.kind == json_value::number && v.integral &&
                                 (v.text == std::to_string(USRUTL_PACKING_MEMORY) ||
                                  v.text == std::to_string(USRUTL_PACKING_INTEGER));
            if (!packing)
                fail_at(path, v,
                        "\"packing\" must be 1 (memory order) or 4 (integer order), not " +
                            (v.kind == json_value::number ? v.text : std::string(v.kind_name())));
            b.packing = std::stoll(v.text);
        } else if (key == "sentinel") {
            b.sentinel_given = true;
            b.sentinel = whole_number(path, v, "\"sentinel\"", INT32_MIN, INT32_MAX);
        } else if (key == "expect") {
            b.expect = read_expected(path, v, abs, rel);
        } else if (key == "tolerance") {
            // read above
        } else if (key == "run") {
            b.run = read_run(path, v);
        } else if (key == "units") {
            b.units = read_units(path, v);
        } else {
            fail_at(path, v,
                    "unknown member \"" + key +
                        "\" (known: components, inlets, outlets, values, strings, excel, "
                        "packing, sentinel, expect, tolerance, run, units)");
        }
    }
    return b;
}

} // namespace vtool
