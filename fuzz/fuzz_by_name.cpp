// Drives the by-name routines with arbitrary names, element numbers, values and lengths on a
// registered table in the stand-in host, set up once. Every call must answer without reading
// or writing outside its arguments, the block's arrays or the table.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "fuzz/fuzz_input.h"
#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"
#include "tests/support/static_config.h"

namespace {

// Rows: K dimensions X; a Struct array over components holds a Real array and a text.
const static_config_row rows[] = {
    {"K", 0, -1, 0, 1},     {"X", 1, 0, 0, 1},  {"S", 3, -2, 0, 3},
    {"M", 1, -2, 1, 2},     {"T", 2, -1, 1, 2}, {"1", 0, -1, 0, 1},
    {"$TOP$", 1, -1, 0, 1}, {"C", 2, -1, 0, 1}, {"LONGNAMEOFSIXTEE", 1, -1, 0, 1}};
const int64_t nrows = sizeof rows / sizeof rows[0];

int64_t config(int64_t* nvars, int64_t* icol, int64_t* irow) {
    return static_config_answer(rows, nrows, nvars, icol, irow);
}

void setup() {
    standin_reset(STANDIN_PACK_MEMORY, STANDIN_DEFAULT_SENTINEL, 3);
    standin_write_descriptor(USRUTL_CUSRUTL, 8, 0, 6, 40);
    int64_t zero = 0, block = 1, address = reinterpret_cast<intptr_t>(&config), version = 0;
    int64_t ints[16] = {3};
    double reals[64] = {};
    USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] =
        USRUTL_SETCONFIG(&zero, &block, &address, &version, ints, reals);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        setup();
        ready = true;
    }
    fuzz_input in = {data, size};
    while (in.size > 0) {
        const int64_t op = in.take(1) % 9;
        int64_t element = in.take(1) - 2;
        if (in.take(1) & 1) element = in.take(8);
        // The name: a known one, or bytes of the input with an arbitrary declared length.
        char name[300] = {};
        int64_t name_len = 0;
        const int64_t pick = in.take(1);
        if (pick % 4 != 0) {
            const static_config_row& r = rows[pick % nrows];
            name_len = static_cast<int64_t>(strlen(r.name));
            memcpy(name, r.name, static_cast<size_t>(name_len));
        } else {
            name_len = in.take(2) % 300;
            const int64_t avail = in.size < static_cast<size_t>(name_len) ? in.size : name_len;
            memcpy(name, in.data, static_cast<size_t>(avail));
            in.data += avail;
            in.size -= static_cast<size_t>(avail);
        }
        int64_t ivalue = in.take(8) % 7 - 2;
        if (in.take(1) & 1) ivalue = in.take(8);
        double rvalue = 0;
        const int64_t bits = in.take(8);
        memcpy(&rvalue, &bits, 8);
        int64_t words[24] = {};
        char text[300] = {};
        int64_t text_len = in.take(2) % 300;
        int64_t limit = in.take(1) - 128;
        int64_t length = 0;
        switch (op) {
        case 0:
            USRUTL_GETVAR(name, &element, name_len);
            break;
        case 1:
            USRUTL_GET_REAL_PARAM(name, &element, &rvalue, name_len);
            break;
        case 2:
            USRUTL_GET_INT_PARAM(name, &element, &ivalue, name_len);
            break;
        case 3:
            USRUTL_GET_CHAR_PARAM(name, &element, text, &length, name_len, text_len);
            break;
        case 4:
            if (limit > 24) limit = 24;
            USRUTL_GET_HCHAR_PARAM(name, &element, words, &limit, &length, name_len);
            break;
        case 5:
            USRUTL_SET_REAL_PARAM(name, &element, &rvalue, name_len);
            break;
        case 6:
            // Keep array lengths in reach: K dimensions X.
            if (strcmp(name, "K") == 0) ivalue %= 64;
            USRUTL_SET_INT_PARAM(name, &element, &ivalue, name_len);
            break;
        case 7:
            USRUTL_SET_CHAR_PARAM(name, &element, text, name_len, text_len);
            break;
        default: {
            int64_t hlen = (limit * 7) % 120;
            USRUTL_SET_HCHAR_PARAM(name, &element, words, &hlen, name_len);
            break;
        }
        }
    }
    return standin_broken_guards() == 0 ? 0 : (__builtin_trap(), 0);
}
