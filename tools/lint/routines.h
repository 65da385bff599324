// The library's routines that take a variable's name, as a model source calls them: their
// arguments, the kind of value each reads or writes, and where a C caller passes the lengths
// that a Fortran compiler passes hidden.
#ifndef ORCARUTL_TOOLS_LINT_ROUTINES_H
#define ORCARUTL_TOOLS_LINT_ROUTINES_H

#include <cstdint>
#include <string>

namespace vlint {

enum class access { index, get, set };

// What a by-name write never stores: 99999999 (USRUTL_SET_INT_PARAM), a text of 256 characters
// or more (USRUTL_SET_CHAR_PARAM), a length of 0 or less (USRUTL_SET_HCHAR_PARAM).
enum class refusal { none, no_value, long_text, no_text };

struct by_name_routine {
    const char* name; // as the library exports it for Fortran callers: USRUTL_...
    access use;
    int32_t kind;   // the kind of value it reads or writes (VARTAB_TYPE_*), -1 for any
    int32_t listed; // its listed arguments: the name first, the element second
    int32_t text;   // the listed argument that holds a text with a hidden length, -1 for none
    // A literal value that the library refuses, and the listed argument that holds it.
    refusal refuses;
    int32_t refused; // -1 for none
    // The names of its listed arguments in the orcarutl module's interfaces, which a Fortran
    // caller may give by keyword (NAME='FLOW'): upper case, one blank between.
    const char* keywords;
};

// The position of a listed argument of the routine by its keyword (any case), or -1.
int32_t keyword_position(const by_name_routine& r, const std::string& keyword);

// The number of arguments a C caller passes: the listed ones, then the name's length, then the
// text's length for a routine with a text.
int32_t c_arguments(const by_name_routine& r);

// The routine of a name as a Fortran source writes it (any case), or null.
const by_name_routine* fortran_routine(const std::string& name);
// The routine of a name as a C or C++ source calls it: its exported name (USRUTL_...) or its
// gfortran name (usrutl_..._), or null.
const by_name_routine* c_routine(const std::string& name);

} // namespace vlint

#endif
