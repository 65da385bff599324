// Reading a configuration's layout out of a variable table: the host counts behind its
// dimensions, the Integer values behind the others, and the texts of rows, slots and lists.
#include "tools/report/layout.h"

#include "authoring/authoring.h"
#include "tools/report/texts.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/stat.h>

namespace vtool {

namespace {

host_counts installed;

int32_t answer_installed(int32_t, int32_t code) {
    if (code == VARTAB_PACKING_QUERY) return 1; // memory order, as the stand-in's default
    return installed.answer(code);
}

} // namespace

int32_t host_counts::answer(int32_t code) const {
    switch (code) {
    case VARTAB_DIM_COMPONENTS:
        return components;
    case VARTAB_DIM_INLET:
        return inlets;
    case VARTAB_DIM_MATERIAL_INLET:
        return material_inlets;
    case VARTAB_DIM_HEAT_INLET:
        return heat_inlets;
    case VARTAB_DIM_WORK_INLET:
        return work_inlets;
    case VARTAB_DIM_OUTLET:
        return outlets;
    case VARTAB_DIM_MATERIAL_OUTLET:
        return material_outlets;
    case VARTAB_DIM_HEAT_OUTLET:
        return heat_outlets;
    case VARTAB_DIM_WORK_OUTLET:
        return work_outlets;
    default:
        return 0;
    }
}

void install_host_counts(const host_counts& counts) {
    installed = counts;
    const vartab_host_callbacks hooks = {answer_installed, nullptr, nullptr};
    vartab_set_host_hooks(&hooks);
}

integer_setting parse_setting(const std::string& text) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
        throw failure("--set " + text + ": expected NAME=VALUE");
    const std::string name = upper_case(text.substr(0, eq)); // names are upper case
    const std::string value = text.substr(eq + 1);
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(value.c_str(), &end, 10);
    if (errno != 0 || end == value.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
        throw failure("--set " + text + ": VALUE must be a 32-bit integer");
    if (v > max_count)
        throw failure("--set " + text + ": VALUE above " + std::to_string(max_count) +
                      ", the largest count laid out");
    return {name, static_cast<int32_t>(v)};
}

void require_readable(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw failure(path + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw failure(path + ": is a directory");
    // A device or a pipe may never end: only regular files of bounded length are read.
    if (!S_ISREG(st.st_mode)) throw failure(path + ": is not a regular file");
    if (st.st_size > VARTAB_MAX_SOURCE_BYTES)
        throw failure(path + ": larger than " + std::to_string(VARTAB_MAX_SOURCE_BYTES) + " bytes");
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) throw failure(path + ": " + std::strerror(errno));
    std::fclose(f);
}

vartab_handle read_source_file(const std::string& path) {
    require_readable(path);
    vartab_text p = {0, const_cast<char*>(path.c_str())};
    const vartab_handle table = vartab_read_source(&p);
    if (table == 0)
        throw failure(path +
                      ": not a configuration source (expected an INTEGER FUNCTION whose DATA "
                      "IVARIABLES value lines and DATA IVRSN can be read)");
    return table;
}

void set_table_version(vartab_handle table, int32_t version) {
    var_table* t = static_cast<var_table*>(vartab_hooks()->deref(table));
    if (t != nullptr) t->version = version;
}

void build_layout(vartab_handle table, const std::vector<integer_setting>& settings) {
    if (vartab_rebuild(table, nullptr) != 0) throw failure("the layout cannot be built");
    const int32_t none[1] = {0};
    for (const integer_setting& s : settings) {
        const int32_t r = vartab_find_row(table, s.first.c_str());
        if (r < 0) throw failure("--set " + s.first + ": no variable of that name");
        const std::string type = take_text(vartab_cell_text(table, VARTAB_COL_TYPE, r));
        if (type != "Integer")
            throw failure("--set " + s.first + ": not an Integer variable (" + type + ")");
        const char* message = vartab_set_kind_by_name_one_based(table, s.first.c_str(), none, 0,
                                                                VARTAB_TYPE_INTEGER, &s.second);
        if (message != nullptr)
            throw failure("--set " + s.first + ": " + message +
                          " (an Integer inside an array of structures cannot be set)");
    }
}

layout collect_layout(vartab_handle table) {
    layout l;
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    vartab_function_info(table, name, &l.version);
    l.function_name = name;

    const int32_t rows = vartab_row_count(table);
    for (int32_t r = 0; r < rows; r++) {
        row_view v;
        v.row = r + 1;
        v.name = take_text(vartab_cell_text(table, VARTAB_COL_NAME, r));
        v.type = take_text(vartab_cell_text(table, VARTAB_COL_TYPE, r));
        v.dimension = take_text(vartab_cell_text(table, VARTAB_COL_DIMENSION, r));
        v.depth = std::atoi(take_text(vartab_cell_text(table, VARTAB_COL_DEPTH, r)).c_str());
        v.io = take_text(vartab_cell_text(table, VARTAB_COL_IO, r));
        l.rows.push_back(v);
    }

    // Row names are unique, so a path names one slot; the lists refer to slots by path.
    std::map<std::string, std::pair<int32_t, int32_t>> where;
    char path[VARTAB_PATH_TEXT_MAX + 1];
    for (int32_t k = 0; k < VARTAB_KINDS; k++) {
        const int32_t n = vartab_kind_count(table, k);
        for (int32_t j = 0; j < n; j++) {
            slot_view s;
            s.index = j + 1;
            if (vartab_slot_path(table, k, j, &s.io, path, sizeof path) == nullptr)
                throw failure("slot " + std::to_string(j + 1) + " of the " + kind_name(k) +
                              " array has no variable");
            s.path = path;
            where.emplace(s.path, std::make_pair(k, s.index));
            l.slots[static_cast<size_t>(k)].push_back(s);
        }
    }

    for (int32_t selector = 0; selector < 2; selector++) {
        std::vector<list_view>& list = selector == 0 ? l.inputs : l.outputs;
        const int32_t n = vartab_io_count(table, selector);
        for (int32_t r = 0; r < n; r++) {
            const char* message = vartab_io_path(table, r, selector, path, sizeof path);
            if (message != nullptr) throw failure(message);
            list_view v;
            v.row = r + 1;
            v.path = path;
            const auto it = where.find(v.path);
            if (it != where.end()) {
                v.kind = it->second.first;
                v.index = it->second.second;
            }
            list.push_back(v);
        }
    }
    return l;
}

const char* kind_name(int32_t kind) {
    switch (kind) {
    case VARTAB_TYPE_INTEGER:
        return "integer";
    case VARTAB_TYPE_REAL:
        return "real";
    case VARTAB_TYPE_CHAR:
        return "string";
    default:
        return "?";
    }
}

std::string io_name(int32_t io) {
    return take_text(vartab_io_text(io));
}

} // namespace vtool
