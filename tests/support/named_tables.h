// Tables for the named-lookup suites, registered from rows as a configuration function would
// declare them. Element counts of host-dimensioned arrays come from the size query answers of
// the NamedHooksTest fixture (1 unless set).
#ifndef ORCARUTL_TESTS_SUPPORT_NAMED_TABLES_H
#define ORCARUTL_TESTS_SUPPORT_NAMED_TABLES_H

#include <string>
#include <vector>

#include "tests/support/config_function.h"
#include "tests/support/named_hooks.h"
#include "vartab/vartab.h"

enum {
    T_INT = VARTAB_TYPE_INTEGER,
    T_REAL = VARTAB_TYPE_REAL,
    T_CHAR = VARTAB_TYPE_CHAR,
    T_STRUCT = VARTAB_TYPE_STRUCT
};
enum { SCALAR = VARTAB_DIM_SCALAR, COMPONENTS = VARTAB_DIM_COMPONENTS, INLETS = VARTAB_DIM_INLET };

// A live table of those rows, with the given initial values (zeros when empty).
vartab_handle named_table(const std::vector<config_row>& rows,
                          const std::vector<int64_t>& ints = {},
                          const std::vector<double>& reals = {});

// The fixture of the named-lookup suites: table() registers a live table (expected to succeed),
// clears the host calls its registration made, and destroys it when the test ends.
class NamedTablesTest : public NamedHooksTest {
  protected:
    void TearDown() override;
    vartab_handle table(const std::vector<config_row>& rows, const std::vector<int64_t>& ints = {},
                        const std::vector<double>& reals = {});
    std::vector<vartab_handle> tables;
};

// Slot and kind by name, one-based or zero-based, as "kind:position", or the message.
std::string slot_of(vartab_handle t, const char* name, std::vector<int32_t> numbers,
                    bool one_based = false);

#endif
