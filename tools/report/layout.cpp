// Reading a configuration's layout out of a variable table: the host counts behind its
// dimensions, the Integer values behind the others, and the texts of rows, slots and lists.
#include "tools/report/layout.h"

#include "authoring/authoring.h"
#include "platform/paths.h"
#include "tools/report/texts.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace vtool {

namespace {

// The counts that answer_installed, a plain function with no object of its own, reads at each
// query. They are shared by the whole process: a second install_host_counts replaces them for
// later queries.
host_counts installed;

int32_t answer_installed(int32_t, int32_t code) {
    if (code == VARTAB_PACKING_QUERY) return 1; // memory order, as the stand-in's default
    return installed.answer(code);
}

} // namespace

// Gives -1 for a code that is not one of these counts, which keeps it apart from a count of 0.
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
        return -1;
    }
}

void install_host_counts(const host_counts& counts) {
    // Stored before the hooks are set, so a query that comes through them finds the new counts.
    installed = counts;
    const vartab_host_callbacks hooks = {answer_installed, nullptr, nullptr};
    vartab_set_host_hooks(&hooks);
}

integer_setting parse_setting(const std::string& text) {
    // Splits at the first "=", so A=B=3 has the value "B=3", which the number test below refuses.
    // An empty name or an empty value is refused here.
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
        throw failure("--set " + text + ": expected NAME=VALUE");
    const std::string name = upper_case(text.substr(0, eq)); // names are upper case
    const std::string value = text.substr(eq + 1);
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(value.c_str(), &end, 10);
    // Refuses a value with no digits, one with something after them (12x), and one beyond 32 bits,
    // which long long would still hold and the cast below would alter.
    if (errno != 0 || end == value.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
        throw failure("--set " + text + ": VALUE must be a 32-bit integer");
    // Only the upper side is limited further: a negative value such as -5 passes and is returned
    // as it is.
    if (v > max_count)
        throw failure("--set " + text + ": VALUE above " + std::to_string(max_count) +
                      ", the largest count laid out");
    return {name, static_cast<int32_t>(v)};
}

void require_readable(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(platform::fs_path(path), ec);
    if (ec) throw failure(path + ": " + ec.message());
    if (std::filesystem::is_directory(st)) throw failure(path + ": is a directory");
    // A device or a pipe may never end: only regular files of bounded length are read.
    if (!std::filesystem::is_regular_file(st)) throw failure(path + ": is not a regular file");
    const uintmax_t size = std::filesystem::file_size(platform::fs_path(path), ec);
    // A size that cannot be read is not an error here; the open below still has to succeed.
    if (!ec && size > static_cast<uintmax_t>(VARTAB_MAX_SOURCE_BYTES))
        throw failure(path + ": larger than " + std::to_string(VARTAB_MAX_SOURCE_BYTES) + " bytes");
    // Opened just to learn whether it can be, and to report the system's reason if not. The handle
    // is closed at once, as read_source_file hands on the path.
    FILE* f = platform::open_file(path, "rb");
    if (f == nullptr) throw failure(path + ": " + std::strerror(errno));
    std::fclose(f);
}

row_session::row_session(vartab_handle table) : session_(vartab_open_row_session(table)) {
    // When a constructor throws, the destructor does not run, so a null session is not passed to
    // vartab_close_row_session.
    if (session_ == nullptr) throw failure("out of memory");
}

row_session::~row_session() {
    vartab_close_row_session(session_);
}

vartab_handle read_source_file(const std::string& path) {
    // Checked first so that a missing, oversized or unreadable file gets its own message, and a
    // handle of 0 below can be reported as a matter of the file's content.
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
    // A handle that does not resolve to a table is passed over without an error.
    if (t != nullptr) t->version = version;
}

std::string beyond_limits() {
    return "passes the limits of a table: more than " + std::to_string(VARTAB_MAX_ELEMENTS) +
           " elements with the counts given, more elements than the process's budget (" +
           VARTAB_ELEMENT_BUDGET_VARIABLE + ", default " +
           std::to_string(VARTAB_DEFAULT_ELEMENT_BUDGET) + "), or a Struct nested " +
           std::to_string(VARTAB_MAX_DEPTH) + " levels deep (see vartab check)";
}

void build_layout(vartab_handle table, const std::vector<integer_setting>& settings) {
    // The table is rebuilt before any setting is applied. A refusal for size or depth gets its own
    // message; every other nonzero result is reported as lack of memory.
    const int32_t built = vartab_rebuild(table, nullptr);
    if (built == VARTAB_BUILD_REFUSED)
        throw failure("the layout cannot be built: the table " + beyond_limits());
    if (built != 0) throw failure("out of memory: the layout cannot be built");
    set_integers(table, settings);
}

void set_integers(vartab_handle table, const std::vector<integer_setting>& settings) {
    // The settings name scalars, so the index count passed below is 0; the array exists because
    // C++ has no array of no elements.
    const int32_t none[1] = {0};
    // Settings are applied in the order given, so for a name given twice the later value is set
    // last. A failure throws at once and leaves the earlier settings in the table.
    for (const integer_setting& s : settings) {
        const int32_t r = vartab_find_row(table, s.first.c_str());
        if (r < 0) throw failure("--set " + s.first + ": no variable of that name");
        // Read again for every setting, so the type is looked up in the table as the settings
        // before it left it. The row found is a 0-based index into this list, and a negative one
        // was refused above.
        const std::vector<declared_row> rows = declared_rows(table);
        const int32_t type = rows[static_cast<size_t>(r)].type;
        if (type != VARTAB_TYPE_INTEGER)
            throw failure("--set " + s.first + ": not an Integer variable (" + type_text(type) +
                          ")");
        const char* message = vartab_set_kind_by_name_one_based(table, s.first.c_str(), none, 0,
                                                                VARTAB_TYPE_INTEGER, &s.second);
        // A null message means the value was set. The outcome for too many elements is tested
        // before the general case, because there the value is at fault, through the arrays it
        // dimensions, and not the variable's name or place.
        if (message != nullptr &&
            vartab_message_outcome(message) == VARTAB_OUTCOME_TOO_MANY_ELEMENTS)
            throw failure("--set " + s.first + "=" + std::to_string(s.second) +
                          ": the arrays it dimensions would make the table pass the limits: " +
                          beyond_limits());
        if (message != nullptr)
            throw failure("--set " + s.first + ": " + message +
                          ": the by-name routines do not reach it (an Integer in an array of "
                          "structures, or see vartab check)");
    }
}

// The kind is also the index of the array in layout::slots: compare_layouts stores its loop
// counter as the kind, and the reports pass it here.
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
