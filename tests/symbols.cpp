// The dynamic symbol table of liborcarutl.so (the export table of orcarutl.dll): it defines
// exactly the block descriptor, the export table and the gfortran name of each USRUTL_ routine
// (at the same address), and it leaves every host symbol undefined for the loading process to
// provide (a DLL imports each from the host DLL).
#include "platform/symbol_table.h"

#include <gtest/gtest.h>

#include <ctype.h>

#include <map>
#include <set>
#include <string>

namespace {

// ---- The export table. Every exported routine is listed here, once, by its own name.
const char* const export_table[] = {
    "USRUTL_NUMINTS",         "USRUTL_GETINT",         "USRUTL_SETINT",
    "USRUTL_NUMREALS",        "USRUTL_GETREAL",        "USRUTL_SETREAL",
    "USRUTL_NUMSUBS",         "USRUTL_GETSUB",         "USRUTL_HTOCHAR",
    "USRUTL_CHARTOH",         "USRUTL_NUMSTR",         "USRUTL_GETHSTR",
    "USRUTL_GETCSTR",         "USRUTL_SETHSTR",        "USRUTL_SETCSTR",
    "usrutl_get_str_len",     "usrutl_get_str",        "usrutl_free_str",
    "USRUTL_SYMSIZ",          "USRUTL_GETEXCEL",       "USRUTL_SETCONFIG",
    "USRUTL_DELCONFIG",       "USRUTL_GETVAR",         "USRUTL_GET_REAL_PARAM",
    "USRUTL_GET_INT_PARAM",   "USRUTL_GET_CHAR_PARAM", "USRUTL_GET_HCHAR_PARAM",
    "USRUTL_SET_REAL_PARAM",  "USRUTL_SET_INT_PARAM",  "USRUTL_SET_CHAR_PARAM",
    "USRUTL_SET_HCHAR_PARAM",
};
// ---- End of the export table.

// Every symbol of the host ABI (host/dms.h).
const char* const host_abi[] = {
    "DMS_PLEX",   "DMS_GLOBAL", "DMS_NCOMP",  "DMS_ERRTWO", "DMS_VMM2",
    "DMS_RGLOB",  "DMS_LOCATI", "DMS_LENTHI", "DMS_ALLOCI", "DMS_RALOCI",
    "DMS_ATFREE", "DMS_MVBYT",  "DMS_INT2CS", "DMS_LOCATM", "rto_int2str_c",
};

// The host symbols the exported routines reach so far; each must appear as undefined.
const char* const host_used[] = {
    "DMS_PLEX",   "DMS_GLOBAL", "DMS_NCOMP",     "DMS_ERRTWO", "DMS_VMM2",
    "DMS_LOCATI", "DMS_LENTHI", "DMS_ALLOCI",    "DMS_RALOCI", "DMS_MVBYT",
    "DMS_INT2CS", "DMS_LOCATM", "rto_int2str_c", "DMS_ATFREE", "DMS_RGLOB",
};

// Symbols the toolchain itself may define in a shared library: the linker's section markers
// (older linkers) and AddressSanitizer's ODR indicators of exported data ("__odr_asan.*").
const std::set<std::string> toolchain = {"_init", "_fini", "__bss_start", "_edata", "_end"};
bool from_toolchain(const std::string& name) {
    return toolchain.count(name) || name.rfind("__odr_asan", 0) == 0;
}

// The library the host symbols come from: named in a DLL's import table, not at all in ELF.
#if defined(ORCARUTL_HOST_DLL)
const std::string host_library = ORCARUTL_HOST_DLL;
#else
const std::string host_library;
#endif

// The production library and its diagnostic build export exactly the same.
class Symbols : public ::testing::TestWithParam<const char*> {
  protected:
    platform::symbol_table library_symbols() const {
        const platform::symbol_table t = platform::read_symbol_table(GetParam());
        EXPECT_TRUE(t.read) << "the symbol table of " << GetParam() << " was not read";
        return t;
    }
};
INSTANTIATE_TEST_SUITE_P(Builds, Symbols,
                         ::testing::Values(ORCARUTL_LIBRARY_PATH, ORCARUTL_DIAG_LIBRARY_PATH));

std::string fortran_name(const std::string& name) {
    std::string lower;
    for (char ch : name)
        lower += (char)tolower((unsigned char)ch);
    return lower + "_";
}

TEST_P(Symbols, DefinedAreExactlyTheExports) {
    std::set<std::string> expected = {"USRUTL_CUSRUTL"};
    for (const char* r : export_table) {
        expected.insert(r);
        if (std::string(r).rfind("USRUTL_", 0) == 0) expected.insert(fortran_name(r));
    }
    const std::map<std::string, std::string> defined = library_symbols().defined;
    std::set<std::string> got;
    for (const auto& [name, addr] : defined)
        if (!from_toolchain(name)) got.insert(name);
    EXPECT_EQ(got, expected);
}

TEST_P(Symbols, FortranNamesShareTheCodeOfTheirRoutine) {
    std::map<std::string, std::string> defined = library_symbols().defined;
    for (const char* r : export_table) {
        if (std::string(r).rfind("USRUTL_", 0) != 0) continue;
        ASSERT_TRUE(defined.count(r)) << r;
        EXPECT_EQ(defined[fortran_name(r)], defined[r]) << r;
    }
}

TEST_P(Symbols, HostSymbolsAreLeftUndefined) {
    const std::map<std::string, std::string> defined = library_symbols().defined;
    for (const char* h : host_abi)
        EXPECT_FALSE(defined.count(h)) << h;
    std::map<std::string, std::string> undefined = library_symbols().imported;
    for (const char* h : host_used) {
        EXPECT_TRUE(undefined.count(h)) << h;
        EXPECT_EQ(undefined[h], host_library) << h;
    }
    std::set<std::string> abi(std::begin(host_abi), std::end(host_abi));
    for (const auto& [name, addr] : undefined) {
        bool host = name.rfind("DMS_", 0) == 0 || name.rfind("rto_", 0) == 0;
        EXPECT_TRUE(!host || abi.count(name)) << name << " is not in the host ABI";
    }
}

// The runtime libraries are linked in: orcarutl.dll imports from the host DLL and from the
// system's own DLLs only (bcrypt.dll: the random seed of each table's name hashes), so a model
// author ships it alone.
TEST_P(Symbols, TheDllNeedsNoRuntimeDllBesideIt) {
#if !defined(_WIN32)
    GTEST_SKIP() << "Windows only: the DLL's import table";
#else
    const std::set<std::string> system = {"KERNEL32.dll", "msvcrt.dll", "bcrypt.dll"};
    std::set<std::string> libraries;
    for (const auto& [name, library] : library_symbols().imported)
        libraries.insert(library);
    for (const std::string& library : libraries)
        EXPECT_TRUE(library == host_library || system.count(library)) << library;
#endif
}

} // namespace
