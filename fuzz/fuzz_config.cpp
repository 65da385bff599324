// Drives USRUTL_SETCONFIG with arbitrary rows and NVARS from the input, then by-name reads and
// writes, Integer resizes, rebuilds, releases (repeated ones too) and calls on released or
// made-up tables, against the stand-in host. Every call must answer without reading or writing
// outside its arguments, the block's arrays or the library's own blocks; the guard words of the
// plex must hold, and nothing may leak.
//
// The input keeps configurations small where size only costs time (at most 64 rows, counts of
// a few elements, five levels of nesting), and tries the extremes that must be refused at once:
// row counts and depths beyond the limits, and counts of 2^31 - 1. Initial values and values
// written take the extremes too: integers beyond 32 bits, 99999999, reals that are NaNs of any
// payload and sign, infinities, signed zeros, subnormals and the largest doubles.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "fuzz/fuzz_input.h"
#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"
#include "vartab/vartab.h"

namespace {

constexpr int64_t max_rows = 64;
constexpr int64_t names = 8; // row names come from a few letters, so that names repeat

struct row {
    int32_t cells[8];
};
row rows[max_rows];
int64_t nvars = 0;
int64_t nrows = 0; // rows the function can answer (at most max_rows)

// The configuration function: NVARS as the input chose it, rows as far as they were given.
int64_t config(int64_t* n, int64_t* icol, int64_t* irow) {
    *n = nvars;
    if (*irow < 1 || *irow > nrows || *icol < 1 || *icol > 8) return 0;
    return rows[*irow - 1].cells[*icol - 1];
}

int32_t name_cell(int64_t pick) {
    char cell[4] = {static_cast<char>('A' + pick % names), ' ', ' ', ' '};
    if (pick & 8) cell[1] = static_cast<char>('0' + pick % 10);
    int32_t v = 0;
    memcpy(&v, cell, 4);
    return v;
}

int32_t blank_cell() {
    return 0x20202020;
}

// A value that mostly stays small, now and then one of the extremes. Counts that the element
// cap allows but that take long to build (from 64 to 10^7) are folded, as their low 32 bits
// would make them: the fuzzer looks for faults, not for time.
int64_t count_value(fuzz_input* in) {
    switch (in->take(1) % 16) {
    case 0:
        return INT32_MAX;
    case 1:
        return -static_cast<int64_t>(in->take(1));
    case 2:
        return 99999999;
    case 3: { // any 64 bits: beyond 32 bits the table refuses them
        const int64_t v = in->take(8);
        const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
        return low > 64 && low <= 10000000 ? low % 64 : v;
    }
    case 4: { // the edges of what an Integer holds, and small counts beyond 32 bits
        static const int64_t edges[] = {INT32_MIN,           int64_t{INT32_MIN} - 1,
                                        int64_t{1} << 31,    (int64_t{1} << 32) + 3,
                                        INT64_MIN,           INT64_MAX,
                                        -(int64_t{1} << 32), (int64_t{1} << 32) + 99999999};
        return edges[in->take(1) % 8];
    }
    default:
        return in->small(0, 4);
    }
}

// A real that is now and then one of the values a changed-value test may get wrong.
double real_value(fuzz_input* in) {
    uint64_t bits = 0;
    switch (in->take(1) % 8) {
    case 0: // a NaN: quiet or signalling, any payload, either sign
        bits = 0x7ff0000000000000ull | (static_cast<uint64_t>(in->take(8)) & 0x800fffffffffffffull);
        if ((bits & 0x000fffffffffffffull) == 0) bits |= 1;
        break;
    case 1: {
        static const uint64_t extremes[] = {
            0x7ff0000000000000ull, 0xfff0000000000000ull, // infinities
            0x0000000000000000ull, 0x8000000000000000ull, // signed zeros
            0x0000000000000001ull, 0x800fffffffffffffull, // subnormals
            0x7fefffffffffffffull, 0xffefffffffffffffull, // the largest
        };
        bits = extremes[in->take(1) % 8];
        break;
    }
    case 2:
        bits = static_cast<uint64_t>(in->take(8)); // any bits at all
        break;
    default: {
        const double d = static_cast<double>(in->take(2));
        memcpy(&bits, &d, sizeof d);
    }
    }
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

void make_rows(fuzz_input* in) {
    const int64_t how = in->take(1) % 8;
    nrows = in->small(0, max_rows + 1);
    nvars = how == 0 ? in->take(4) : how == 1 ? -in->small(0, 3) : nrows;
    // Row counts the registration accepts but that only take long are folded; beyond the most
    // rows allowed, the registration must refuse at once.
    if (nvars > max_rows && nvars <= 1000000) nvars %= max_rows + 1;
    for (int64_t r = 0; r < nrows; ++r) {
        int32_t* c = rows[r].cells;
        c[0] = name_cell(in->take(1));
        c[1] = c[2] = c[3] = blank_cell();
        if ((in->take(1) & 15) == 0) c[1] = static_cast<int32_t>(in->take(4)); // any bytes
        c[4] = static_cast<int32_t>(in->small(-1, 6));                         // type
        const int64_t dim = in->take(1) % 8;
        static const int32_t host_codes[] = {-2, -13, -14, -15, -16, -23, -24, -25, -26};
        c[5] = dim < 3   ? -1
               : dim < 5 ? host_codes[in->take(1) % 9]
               : dim < 7 ? static_cast<int32_t>(in->small(0, static_cast<int64_t>(max_rows)))
                         : static_cast<int32_t>(in->take(4));
        const int64_t depth = in->take(1) % 16;
        c[6] = depth < 12   ? static_cast<int32_t>(depth % 6)
               : depth < 15 ? static_cast<int32_t>(in->small(40, 20))
                            : static_cast<int32_t>(in->take(4));
        c[7] = static_cast<int32_t>(in->small(0, 5)); // io
    }
}

// A name of one of the rows (blank padded out to its 16 characters, as a Fortran caller might
// pass it), or arbitrary bytes of the input.
int64_t pick_name(fuzz_input* in, char* name) {
    if (in->take(1) % 4 != 0) {
        const int64_t pick = in->take(1);
        const int32_t cell = name_cell(pick);
        memcpy(name, &cell, 4);
        const int64_t len = (pick & 16) ? 16 : ((pick & 8) ? 2 : 1);
        memset(name + 4, ' ', 12);
        return len;
    }
    const int64_t len = in->small(0, 24);
    for (int64_t i = 0; i < len; ++i)
        name[i] = static_cast<char>(in->take(1));
    return len;
}

int64_t register_table(fuzz_input* in, int64_t given) {
    int64_t block = standin_make_block(0, nullptr, 0, 0, nullptr, 0);
    if (in->take(1) & 1) {
        int64_t ports[3] = {standin_make_port(STANDIN_TYPE_HEAT),
                            standin_make_port(STANDIN_TYPE_MATERIAL),
                            standin_make_port(STANDIN_TYPE_WORK)};
        block = standin_make_block(3, ports, in->small(0, 4), 2, ports, in->small(0, 3));
    }
    int64_t address = reinterpret_cast<intptr_t>(&config), version = 0;
    // The initial value arrays must hold an entry for every leaf, which the element cap bounds:
    // arrays that long in static storage cost only the pages that are touched. The first
    // integers are the input's, the rest 0.
    static int64_t ints[VARTAB_MAX_ELEMENTS];
    static double reals[VARTAB_MAX_ELEMENTS];
    for (int64_t i = 0; i < 16; ++i) {
        ints[i] = count_value(in);
        reals[i] = real_value(in);
    }
    return USRUTL_SETCONFIG(&given, &block, &address, &version, ints, reals);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_input in = {data, size};
    standin_reset(in.take(1) & 1 ? STANDIN_PACK_INTEGER : STANDIN_PACK_MEMORY,
                  STANDIN_DEFAULT_SENTINEL, in.small(0, 4));
    standin_write_descriptor(USRUTL_CUSRUTL, 6, 0, 16, 32);
    make_rows(&in);
    int64_t live[2] = {0, 0};
    live[0] = register_table(&in, 0);
    USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = live[0];

    while (in.size > 0) {
        const int64_t op = in.take(1) % 12;
        char name[32] = {};
        const int64_t name_len = pick_name(&in, name);
        int64_t element = in.small(-1, 6);
        int64_t ivalue = count_value(&in);
        double rvalue = real_value(&in);
        char text[40] = {};
        const int64_t text_len = in.small(0, 40);
        memset(text, 'T', sizeof text);
        int64_t words[24] = {}, limit = in.small(-1, 24), length = 0;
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
            USRUTL_GET_HCHAR_PARAM(name, &element, words, &limit, &length, name_len);
            break;
        case 5:
            USRUTL_SET_REAL_PARAM(name, &element, &rvalue, name_len);
            break;
        case 6:
        case 7: // Integer writes, which resize the arrays they dimension
            USRUTL_SET_INT_PARAM(name, &element, &ivalue, name_len);
            break;
        case 8:
            USRUTL_SET_CHAR_PARAM(name, &element, text, name_len, text_len);
            break;
        case 9: { // another table, or a rebuild of a live, released or made-up one
            const int64_t which = in.take(1) % 4;
            int64_t given = which == 0 ? live[0] : which == 1 ? live[1] : in.take(8);
            make_rows(&in);
            const int64_t made = register_table(&in, given);
            if (made != live[0] && made != live[1] && made != 0 && made != -1) {
                if (live[1] != 0) USRUTL_DELCONFIG(&live[1]);
                live[1] = made;
            }
            break;
        }
        case 10: { // a release, perhaps of what word 10 still names
            const int64_t which = in.take(1) % 3;
            int64_t gone = which < 2 ? live[which] : in.take(8);
            USRUTL_DELCONFIG(&gone);
            USRUTL_DELCONFIG(&gone);
            if (which < 2) live[which] = 0;
            break;
        }
        default: // word 10 names another table, a released one or anything at all
            USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] =
                in.take(1) & 1 ? live[in.take(1) & 1] : in.take(8);
            break;
        }
    }
    for (int64_t& t : live)
        if (t != 0) USRUTL_DELCONFIG(&t);
    return standin_broken_guards() == 0 ? 0 : (__builtin_trap(), 0);
}
