// The code tables of types, dimensions and IO, with their display texts.
#include "vartab/vartab.h"

extern "C" {

// Each entry carries its code beside its text, so a lookup can compare codes instead of relying on
// positions.
const vartab_code_text vartab_type_codes[4] = {
    {VARTAB_TYPE_INTEGER, "Integer"},
    {VARTAB_TYPE_REAL, "Real"},
    {VARTAB_TYPE_CHAR, "Char"},
    {VARTAB_TYPE_STRUCT, "Struct"},
};

// The plain inlet and outlet are entries of their own beside their material, heat and work forms.
// A new entry needs the array size raised too, or the initializer no longer fits.
const vartab_code_text vartab_dimension_codes[10] = {
    {VARTAB_DIM_SCALAR, "Scalar"},
    {VARTAB_DIM_COMPONENTS, "Components"},
    {VARTAB_DIM_INLET, "Inlet"},
    {VARTAB_DIM_MATERIAL_INLET, "Material Inlet"},
    {VARTAB_DIM_HEAT_INLET, "Heat Inlet"},
    {VARTAB_DIM_WORK_INLET, "Work Inlet"},
    {VARTAB_DIM_OUTLET, "Outlet"},
    {VARTAB_DIM_MATERIAL_OUTLET, "Material Outlet"},
    {VARTAB_DIM_HEAT_OUTLET, "Heat Outlet"},
    {VARTAB_DIM_WORK_OUTLET, "Work Outlet"},
};

const vartab_code_text vartab_io_codes[3] = {
    {VARTAB_IO_INPUT, "Input Only"},
    {VARTAB_IO_OUTPUT, "Output Only"},
    {VARTAB_IO_BOTH, "Both"},
};

} // extern "C"
