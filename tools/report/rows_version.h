// The version (IVRSN) of a configuration function made from its rows alone: `vartab new`
// writes it by default, the editor's save gives it, and the CMake package's
// orcarutl_add_configuration takes it from `vartab new`, so every writer agrees by
// construction.
//
// The same rows (name, type, dimension, depth, io, in order) give the same version on every
// platform; a changed, added, removed or moved row gives (almost surely) another. Comments,
// spacing, the function's name and the separator of a TABLE file play no part.
#ifndef ORCARUTL_TOOLS_REPORT_ROWS_VERSION_H
#define ORCARUTL_TOOLS_REPORT_ROWS_VERSION_H

#include "tools/report/row_rules.h"
#include "vartab/vartab.h"

#include <cstdint>
#include <vector>

namespace vtool {

// A 32-bit FNV-1a hash over every field of every row (each field as its decimal or its name,
// closed by a unit separator), folded into 1 .. 2^31-1: never 0, which a caller of
// USRUTL_SETCONFIG passes for "no version check", and never negative.
int32_t rows_version(const std::vector<declared_row>& rows);

// The version of a table's rows as a configuration function would answer them
// (declared_rows): what `vartab new` would write for a TABLE file of those rows.
int32_t table_rows_version(vartab_handle table);

} // namespace vtool

#endif
