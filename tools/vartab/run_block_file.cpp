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
//     "sentinel": -987654321                            the missing-value sentinel
//   }
//
// A value is given by the variable's own name, as the model's by-name calls name it; a list
// gives elements 1, 2, ... of the array that the one element number selects in (null skips an
// element). Names are checked against the model's layout in the child, with the line kept here.
#include "host/standin/standin.h"
#include "tools/vartab/run.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace vtool {

namespace {

constexpr int32_t max_ports = 1000;

[[noreturn]] void fail_at(const std::string& file, const json_value& v, const std::string& what) {
    throw failure(file + ":" + std::to_string(v.line) + ": " + what);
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
            out.push_back({name, 1, false, given});
        } else if (given.kind == json_value::array) {
            if (given.items.size() > static_cast<size_t>(max_count))
                fail_at(file, given,
                        "\"" + name + "\" has more than " + std::to_string(max_count) +
                            " elements");
            for (size_t k = 0; k < given.items.size(); k++) {
                const json_value& item = given.items[k];
                if (item.kind == json_value::null) continue;
                if (!is_scalar_value(item))
                    fail_at(file, item,
                            "element " + std::to_string(k + 1) + " of \"" + name +
                                "\" must be a number or a string, not " + item.kind_name());
                out.push_back({name, static_cast<int32_t>(k + 1), true, item});
            }
        } else {
            fail_at(file, given,
                    "the value of \"" + name + "\" must be a number, a string or a list, not " +
                        given.kind_name());
        }
    }
}

} // namespace

block_spec read_block_file(const std::string& path) {
    require_readable(path);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) throw failure(path + ": cannot be read");
    const json_value doc = parse_json(text.str(), path);
    if (doc.kind != json_value::object) fail_at(path, doc, "a block file is a JSON object");

    block_spec b;
    b.file = path;
    b.sentinel = STANDIN_DEFAULT_SENTINEL;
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
        } else {
            fail_at(path, v,
                    "unknown member \"" + key +
                        "\" (known: components, inlets, outlets, values, strings, excel, "
                        "packing, sentinel)");
        }
    }
    return b;
}

} // namespace vtool
