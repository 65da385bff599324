// The checks of a host driver of a Fortran model: a failed check is printed and counted, and the
// block's array elements are reached in the stand-in host's plex.
#ifndef ORCARUTL_TESTS_FORTRAN_DRIVER_CHECKS_H
#define ORCARUTL_TESTS_FORTRAN_DRIVER_CHECKS_H

#include <stdint.h>
#include <stdio.h>

#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"

inline int failures = 0;

inline void check(bool ok, const char* what) {
    if (!ok) {
        printf("FAILED: %s\n", what);
        failures++;
    }
}

// Element i of the block array whose count is descriptor word count_word (its plex base follows).
inline int64_t& element(int count_word, int64_t i) {
    return DMS_PLEX[USRUTL_CUSRUTL[count_word] + i - 2];
}

// The model's entry of the given gfortran name: the routine linked into the driver, or, in a
// driver built with ORCARUTL_MODEL_LIBRARY, the routine looked up in the model DLL that the
// driver loads as a host loads a user model: argv[2] names the DLL, argv[3] is "gfortran" for
// gfortran's names ("blkmod_") or "upper" for those of a compiler that names routines in upper
// case without an underscore ("BLKMOD").
#if defined(ORCARUTL_MODEL_LIBRARY)
#include <stdlib.h>

#include <string>

#include "platform/shared_library.h"

template <class F> F* model_entry(const char* name, int argc, char** argv) {
    static void* library = nullptr;
    std::string error;
    if (library == nullptr && argc > 3)
        library = platform::load_library(argv[2], platform::symbols_for::itself, &error);
    if (library == nullptr) {
        printf("FAILED: the model library was not loaded %s\n", error.c_str());
        exit(1);
    }
    std::string symbol = name;
    if (std::string(argv[3]) == "upper") {
        symbol.pop_back();
        for (char& c : symbol)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    void* entry = platform::find_symbol(library, symbol.c_str());
    if (entry == nullptr) {
        printf("FAILED: the model library has no %s\n", symbol.c_str());
        exit(1);
    }
    return reinterpret_cast<F*>(entry);
}
#define MODEL_ENTRY(name, argc, argv) model_entry<decltype(name)>(#name, argc, argv)
#else
#define MODEL_ENTRY(name, argc, argv) (&name)
#endif

#endif
