// The dynamic symbols of a shared library, read with the toolchain's own tool: `nm -D` for an
// ELF object (symbol_table_posix.cpp), `objdump -p` for a DLL, its export and import tables
// (symbol_table_windows.cpp; the build names its objdump in ORCARUTL_OBJDUMP). For the tests.
#ifndef ORCARUTL_PLATFORM_SYMBOL_TABLE_H
#define ORCARUTL_PLATFORM_SYMBOL_TABLE_H

#include <map>
#include <string>

namespace platform {

struct symbol_table {
    bool read = false;                           // the tool ran and its output was read
    std::map<std::string, std::string> defined;  // name -> address (for a DLL: export RVA)
    std::map<std::string, std::string> imported; // name -> the library it comes from ("" on ELF)
};

symbol_table read_symbol_table(const std::string& library);

} // namespace platform

#endif
