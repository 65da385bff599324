// A configuration function's answers from a fixed list of rows, for programs that register a
// table through USRUTL_SETCONFIG without the test support library (benchmarks, fuzz targets).
// Names are blank padded in their four-character cells and packed in memory order: the stand-in
// host of those programs announces memory-order packing.
#ifndef ORCARUTL_TESTS_SUPPORT_STATIC_CONFIG_H
#define ORCARUTL_TESTS_SUPPORT_STATIC_CONFIG_H

#include <stdint.h>
#include <string.h>

struct static_config_row {
    const char* name; // up to 16 characters
    int64_t type, dimension, depth, io;
};

// What the function answers for this call: NVARS always, a name cell for ICOL 1 to 4, the
// codes for ICOL 5 to 8, and 0 for the version or any other question.
inline int64_t static_config_answer(const static_config_row* rows, int64_t nrows, int64_t* nvars,
                                    const int64_t* icol, const int64_t* irow) {
    *nvars = nrows;
    if (*irow < 1 || *irow > nrows) return 0;
    const static_config_row& r = rows[*irow - 1];
    if (*icol >= 1 && *icol <= 4) {
        char cell[4] = {' ', ' ', ' ', ' '};
        const size_t at = static_cast<size_t>(4 * (*icol - 1));
        for (size_t q = 0; q < 4 && at + q < strlen(r.name); ++q)
            cell[q] = r.name[at + q];
        int32_t v = 0;
        memcpy(&v, cell, 4);
        return v;
    }
    const int64_t cols[4] = {r.type, r.dimension, r.depth, r.io};
    return *icol >= 5 && *icol <= 8 ? cols[*icol - 5] : 0;
}

#endif
