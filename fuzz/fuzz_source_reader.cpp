// Fuzzes the configuration source reader: the input is a source file, read into a new table
// and appended to that table and to a table whose row ids differ from its positions.
#include "authoring/authoring.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const std::string& scratch_path() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_source_reader." +
               std::to_string(getpid()) + ".f";
    }();
    return path;
}

vartab_handle table_with_other_ids() {
    vartab_handle t = vartab_create(3);
    for (int i = 0; i < 4; ++i)
        vartab_insert_row(t, 0);
    vartab_delete_row(t, 2);
    char n[] = "N", type[] = "Integer"; // the cell setter upper-cases a name in place
    vartab_text name{0, n};
    vartab_text integer{0, type};
    vartab_text msg = vartab_set_cell(t, 0, 0, &name);
    vartab_release_text(&msg);
    msg = vartab_set_cell(t, 1, 0, &integer);
    vartab_release_text(&msg);
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = scratch_path();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    if (size > 0 && std::fwrite(data, 1, size, f) != size) {
        std::fclose(f);
        return 0;
    }
    std::fclose(f);

    vartab_text p{0, const_cast<char*>(path.c_str())};
    vartab_handle read = vartab_read_source(&p);
    if (read != 0) {
        vartab_append_source(read, &p);
        vartab_text form = vartab_check_form(read);
        vartab_release_text(&form);
        vartab_destroy(read);
    }
    vartab_handle other = table_with_other_ids();
    vartab_append_source(other, &p);
    for (int32_t r = 0; r <= vartab_row_count(other); ++r) {
        vartab_text cell = vartab_cell_text(other, 2, r);
        vartab_release_text(&cell);
    }
    vartab_destroy(other);
    return 0;
}
