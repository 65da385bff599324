// The dynamic symbols of the built shared library, read with the toolchain's own tool: `nm -D`
// for an ELF object, `objdump -p` for a DLL (its export and import tables).
#ifndef ORCARUTL_TESTS_SUPPORT_SYMBOL_TABLE_H
#define ORCARUTL_TESTS_SUPPORT_SYMBOL_TABLE_H

#include <map>
#include <string>

struct symbol_table {
    bool read = false;                           // the tool ran and its output was read
    std::map<std::string, std::string> defined;  // name -> address (for a DLL: export RVA)
    std::map<std::string, std::string> imported; // name -> the library it comes from ("" on ELF)
};

symbol_table read_symbol_table(const std::string& library);

#endif
