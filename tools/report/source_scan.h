// A configuration source read as the Fortran compiler reads it: fixed form (a comment line has
// 'C', 'c' or '*' in column 1; a mark in column 6 continues a statement; columns 7 to 72 hold
// it), the rows of DATA IVARIABLES as a list of constants, eight per row, each name item a
// Hollerith constant of which the compiled function answers four characters. The rows come
// out as the compiled function answers them to USRUTL_SETCONFIG, with every fault that makes
// the source invalid Fortran, or a source that the library's reader (which an editor opens it
// with) would read otherwise than the compiled function answers.
#ifndef ORCARUTL_TOOLS_REPORT_SOURCE_SCAN_H
#define ORCARUTL_TOOLS_REPORT_SOURCE_SCAN_H

#include "tools/report/row_rules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtool {

struct source_position {
    int line = 0;   // from 1; 0 for none
    int column = 0; // from 1; 0 when the line is enough
};

struct source_finding {
    source_position at;
    int32_t row = -1; // position of the row it concerns, -1 for the source as a whole
    std::string message;
    bool warning = false;
};

enum source_field { field_name, field_type, field_dimension, field_depth, field_io, field_count };

struct source_row {
    declared_row row;                      // as the compiled function answers it
    source_position field_at[field_count]; // where each field's first item stands
};

struct source_scan {
    bool function_found = false;
    std::string function_name;
    bool data_found = false; // DATA IVARIABLES/
    bool version_found = false;
    int64_t version = 0;
    std::vector<source_row> rows;
    std::vector<source_finding> findings; // in line order
};

source_scan scan_source(const std::string& text);

// The rows alone.
std::vector<declared_row> rows_of(const source_scan& scan);

} // namespace vtool

#endif
