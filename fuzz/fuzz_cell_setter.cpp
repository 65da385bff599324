// Fuzzes row editing on a small table: arbitrary columns, rows and texts through the cell
// setter, the row and form checks, cell texts and choice lists, with rows inserted and deleted
// between them.
#include "authoring/authoring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct input {
    const uint8_t* p;
    size_t n;
    int32_t byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    int32_t small() { return static_cast<int8_t>(byte()) % 9; } // -8..8: in range and beyond
    // A heap text of up to 40 bytes (it may hold a NUL early), or none.
    char* text() {
        int32_t len = byte();
        if (len == 255) return nullptr;
        len %= 41;
        char* s = static_cast<char*>(std::malloc(static_cast<size_t>(len) + 1));
        if (s == nullptr) return nullptr;
        for (int32_t i = 0; i < len; ++i)
            s[i] = static_cast<char>(byte());
        s[len] = '\0';
        return s;
    }
};

void drop(vartab_text t) {
    vartab_release_text(&t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    input in{data, size};
    vartab_handle t = vartab_create(1);
    for (int i = 0; i < 5; ++i)
        vartab_insert_row(t, i);
    vartab_delete_row(t, 1);

    for (int ops = 0; in.n > 0 && ops < 200; ++ops) {
        int32_t op = in.byte() % 10;
        int32_t column = in.small();
        int32_t row = in.small();
        switch (op) {
        case 0:
        case 1:
        case 2: {
            vartab_text value{0, in.text()};
            char* mine = value.text;
            drop(vartab_set_cell(t, column, row, &value));
            std::free(mine);
            break;
        }
        case 3:
            drop(vartab_check_row(t, row));
            break;
        case 4:
            drop(vartab_check_form(t));
            break;
        case 5:
            drop(vartab_cell_text(t, column, row));
            break;
        case 6: {
            int32_t n = vartab_choice_count(t, column, row);
            int32_t choice = in.small() + n / 2;
            drop(vartab_choice_text(t, column, row, choice));
            break;
        }
        case 7:
            if (vartab_row_count(t) < 12) vartab_insert_row(t, row);
            break;
        case 8:
            vartab_delete_row(t, row);
            break;
        default: {
            char* name = in.text();
            (void)vartab_find_row(t, name);
            (void)vartab_check_name(t, name, row);
            vartab_text value{0, name};
            (void)vartab_dimension_code(t, &value);
            (void)vartab_depth_value(&value);
            std::free(name);
            break;
        }
        }
    }
    vartab_destroy(t);
    return 0;
}
