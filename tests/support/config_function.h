// A configuration function written in C++ that keeps the Fortran protocol: it answers NVARS at
// every call, the version for IROW 0 and the eight columns of a row for IROW 1..NVARS, with the
// name packed into four-character cells, and it records every call it receives.
#ifndef ORCARUTL_TESTS_SUPPORT_CONFIG_FUNCTION_H
#define ORCARUTL_TESTS_SUPPORT_CONFIG_FUNCTION_H

#include <stdint.h>
#include <string>
#include <vector>

struct config_row {
    std::string name; // up to 16 characters; padded with blanks in the cells
    int32_t type;
    int32_t dimension; // a code, or the 0-based position of the Integer row holding the count
    int32_t depth;
    int32_t io;
};

struct config_call {
    int64_t icol;
    int64_t irow;
    bool operator==(const config_call&) const = default;
};

// Installs what the function answers: its rows, its version, and the packing of its name cells
// (4 = integer order, bits 31-24 hold the first character; otherwise memory order). Clears the
// record of calls.
void config_define(const std::vector<config_row>& rows, int64_t version = 0,
                   int64_t low_byte_position = 1);
// The function itself, and its entry address as a Fortran caller passes it.
int64_t config_function(int64_t* nvars, int64_t* icol, int64_t* irow);
int64_t config_function_address();
const std::vector<config_call>& config_calls();
// When set, every call also writes these into its arguments (a careless function).
void config_scribble(bool on);
// A four-character cell of the packing in force in config_define.
int32_t config_cell(const std::string& four);

// The protocol's expected sequence: the version call when asked, the NVARS call, then eight
// calls per row.
std::vector<config_call> config_protocol(int64_t nrows, bool with_version);

#endif
