/*
 * Serves the cells of a configured set of rows, one per call, and logs the arguments of every
 * call. The rows, version, packing and log are globals shared by the whole process, so a test
 * calls config_define first to replace them and empty the log. It can then compare the log with
 * the sequence that config_protocol builds.
 */
#include "tests/support/config_function.h"
#include "include/orcarutl/usrutl_numbers.h"

#include <string.h>

namespace {

std::vector<config_row> rows_;
int64_t version_ = 0;
int64_t low_byte_ = 1;
std::vector<config_call> calls_;
bool scribble_ = false;

} // namespace

void config_define(const std::vector<config_row>& rows, int64_t version,
                   int64_t low_byte_position) {
    rows_ = rows;
    version_ = version;
    low_byte_ = low_byte_position;
    calls_.clear();
    scribble_ = false;
}

int32_t config_cell(const std::string& four) {
    unsigned char c[4] = {' ', ' ', ' ', ' '};
    for (size_t i = 0; i < 4 && i < four.size(); ++i)
        c[i] = static_cast<unsigned char>(four[i]);
    // "ABCD" gives 0x41424344 in integer order; the memory-order copy below reads as 0x44434241 on
    // a little-endian machine.
    if (low_byte_ == USRUTL_PACKING_INTEGER)
        return static_cast<int32_t>((uint32_t)c[0] << 24 | (uint32_t)c[1] << 16 |
                                    (uint32_t)c[2] << 8 | c[3]);
    int32_t v = 0;
    memcpy(&v, c, 4);
    return v;
}

int64_t config_function(int64_t* nvars, int64_t* icol, int64_t* irow) {
    // Logged before any scribbling, so the record holds what the caller passed.
    calls_.push_back({*icol, *irow});
    *nvars = static_cast<int64_t>(rows_.size());
    const int64_t col = *icol, row = *irow;
    if (scribble_) {
        *icol = 99;
        *irow = -7;
    }
    if (row == USRUTL_VERSION_ROW) return version_;
    // Has to run before the scribble below, since it relies on *nvars still holding the true row
    // count.
    if (row < 1 || row > *nvars) return 0;
    if (scribble_ && col > 1) *nvars = 1000000000; // column 1 of row 1 is also the NVARS call
    const config_row& r = rows_[static_cast<size_t>(row - 1)];
    if (col >= USRUTL_NAME_COLUMN && col < USRUTL_NAME_COLUMN + USRUTL_NAME_COLUMNS) {
        // The added blanks keep every substr start inside the string, even for an empty name. The
        // cell is cast to uint32_t so that a negative one does not sign-extend over the filler in
        // the upper half.
        std::string padded = r.name + std::string(16, ' ');
        // The upper half of the answer is not part of the cell: fill it to show it is ignored.
        return static_cast<int64_t>(0x5A5A5A5A00000000LL) |
               static_cast<uint32_t>(config_cell(
                   padded.substr(4 * static_cast<size_t>(col - USRUTL_NAME_COLUMN), 4)));
    }
    switch (col) {
    case USRUTL_TYPE_COLUMN:
        return r.type;
    case USRUTL_DIMENSION_COLUMN:
        return r.dimension;
    case USRUTL_DEPTH_COLUMN:
        return r.depth;
    case USRUTL_IO_COLUMN:
        return r.io;
    default:
        return 0;
    }
}

int64_t config_function_address() {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(&config_function));
}

const std::vector<config_call>& config_calls() {
    return calls_;
}

void config_scribble(bool on) {
    scribble_ = on;
}

std::vector<config_call> config_protocol(int64_t nrows, bool with_version) {
    std::vector<config_call> seq;
    if (with_version) seq.push_back({0, 0});
    seq.push_back({1, 1});
    // Columns vary fastest: 2 rows with a version give 1 + 1 + 16 = 18 calls.
    for (int64_t r = 1; r <= nrows; ++r)
        for (int64_t c = 1; c <= 8; ++c)
            seq.push_back({c, r});
    return seq;
}
