// Shared fixture of the authoring suites: small tables built row by row, texts taken over from
// the library, and a scratch directory.
#ifndef ORCARUTL_TESTS_AUTHORING_FIXTURE_H
#define ORCARUTL_TESTS_AUTHORING_FIXTURE_H

#include "authoring/authoring.h"
#include "tests/support/run_process.h"
#include "vartab/internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace authoring_test {

struct row_spec {
    const char* name;
    int32_t type;
    int32_t dimension;
    int32_t depth;
    int32_t io;
};

inline var_table* table_of(vartab_handle t) {
    return vartab_detail::table_of(t);
}
inline var_row* row(vartab_handle t, int32_t position) {
    return vartab_detail::row_of(vartab_detail::row_at(table_of(t), position));
}

// A table whose rows hold exactly the given fields (ids 0, 1, ... in order; parent -50).
inline vartab_handle make_table(std::initializer_list<row_spec> rows) {
    vartab_handle t = vartab_create(7);
    int32_t i = 0;
    for (const row_spec& s : rows) {
        vartab_insert_row(t, i);
        var_row* r = row(t, i);
        if (r == nullptr) std::abort();
        std::strncpy(r->name, s.name, VARTAB_ROW_NAME_SIZE - 1);
        r->type = s.type;
        r->dimension = s.dimension;
        r->depth = s.depth;
        r->io = s.io;
        ++i;
    }
    return t;
}

// Takes over a returned text: nullopt for no text, else its characters; always released.
inline std::optional<std::string> take(vartab_text t) {
    std::optional<std::string> s;
    if (t.text != nullptr) s = std::string(t.text);
    vartab_release_text(&t);
    return s;
}

// A text the test owns (owned 0), for passing in.
struct in_text {
    std::string buf;
    vartab_text t;
    explicit in_text(const char* s) : buf(s ? s : ""), t{0, s ? buf.data() : nullptr} {}
    vartab_text* get() { return &t; }
};

inline std::optional<std::string> set_cell(vartab_handle t, int32_t column, int32_t r,
                                           const char* text) {
    in_text v(text);
    return take(vartab_set_cell(t, column, r, v.get()));
}

struct table_guard {
    vartab_handle t;
    ~table_guard() { vartab_destroy(t); }
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void spit(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh scratch directory, removed with its contents at the end of the test.
struct scratch_dir {
    std::string path;
    scratch_dir() {
        path = make_temp_dir("authoring_test.");
        if (path.empty()) ADD_FAILURE() << "no scratch directory";
    }
    ~scratch_dir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    size_t entries() const {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(path)) {
            (void)e;
            ++n;
        }
        return n;
    }
};

} // namespace authoring_test

#endif
