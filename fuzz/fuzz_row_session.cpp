// Fuzzes a row session against the plain calls: two tables made alike, large enough for the
// session's indexes, get the same edits, the session's through its cell setter, row check and
// cell text, the other's through the plain ones, with rows appended at the end meanwhile. Any
// answer or row that differs aborts.
#include "authoring/authoring.h"
#include "vartab/internal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct input {
    const uint8_t* p;
    size_t n;
    int32_t byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    // A text of up to 24 characters drawn mostly from name characters and the code words.
    std::string text() {
        static const char* const words[] = {"Integer", "Real",       "Char",       "Struct",
                                            "Scalar",  "Components", "Input Only", "Both",
                                            "0",       "1",          "2",          ""};
        const int32_t pick = byte();
        if (pick < 48) return words[pick % 12];
        std::string s;
        const int32_t len = byte() % 25;
        for (int32_t i = 0; i < len; ++i) {
            const int32_t c = byte();
            s.push_back(c < 200 ? "ABKNXYZ_0123456789"[c % 18] : static_cast<char>(c));
        }
        return s;
    }
};

std::string take(vartab_text t) {
    std::string s = t.text ? t.text : "<none>";
    vartab_release_text(&t);
    return s;
}

bool same_rows(vartab_handle a, vartab_handle b) {
    const int32_t n = vartab_row_count(a);
    if (n != vartab_row_count(b)) return false;
    for (int32_t i = 0; i < n; ++i) {
        const var_row* x =
            vartab_detail::row_of(vartab_detail::row_at(vartab_detail::table_of(a), i));
        const var_row* y =
            vartab_detail::row_of(vartab_detail::row_at(vartab_detail::table_of(b), i));
        if (std::memcmp(x, y, sizeof *x) != 0) return false;
    }
    return true;
}

vartab_handle table_of_rows(int32_t n) {
    const vartab_handle t = vartab_create(1);
    for (int32_t i = 0; i < n; ++i)
        vartab_insert_row(t, i);
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    input in{data, size};
    const int32_t rows = 130 + in.byte() % 40;
    const vartab_handle plain = table_of_rows(rows);
    const vartab_handle indexed = table_of_rows(rows);
    vartab_row_session* session = vartab_open_row_session(indexed);
    int32_t cursor = 0;
    for (int ops = 0; in.n > 0 && ops < 2000; ++ops) {
        const int32_t op = in.byte() % 8;
        const int32_t n = vartab_row_count(plain);
        // Mostly the rows in order, as a reader or a tool fills them; sometimes anywhere.
        const int32_t jump = in.byte();
        const int32_t row = jump < 200 ? cursor : jump % (n + 2) - 1;
        if (jump < 200 && in.byte() % 3 == 0) cursor = (cursor + 1) % n;
        const int32_t column = in.byte() % 6;
        std::string a = in.text();
        std::string b = a;
        vartab_text va{0, a.data()}, vb{0, b.data()};
        std::string x, y;
        switch (op) {
        case 0:
        case 1:
        case 2:
        case 3:
            x = take(vartab_set_cell(plain, column, row, &va));
            y = take(vartab_session_set_cell(session, column, row, &vb));
            break;
        case 4:
        case 5:
            x = take(vartab_check_row(plain, row));
            y = take(vartab_session_check_row(session, row));
            break;
        case 6:
            x = take(vartab_cell_text(plain, column, row));
            y = take(vartab_session_cell_text(session, column, row));
            break;
        default:
            vartab_insert_row(plain, n);
            vartab_insert_row(indexed, n);
            break;
        }
        if (x != y || !same_rows(plain, indexed)) std::abort();
    }
    vartab_close_row_session(session);
    vartab_destroy(plain);
    vartab_destroy(indexed);
    return 0;
}
