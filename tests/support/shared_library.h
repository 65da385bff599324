// Loading a shared library at run time (dlopen on POSIX systems, LoadLibrary on Windows), for
// tests that build one while they run.
#ifndef ORCARUTL_TESTS_SUPPORT_SHARED_LIBRARY_H
#define ORCARUTL_TESTS_SUPPORT_SHARED_LIBRARY_H

#include <string>

// The file name ending of a shared library: ".so" or ".dll".
extern const char* const shared_library_suffix;
// The compiler flags that make one (besides -shared): position-independent code, or a DLL that
// carries its runtime libraries.
extern const char* const shared_library_flag;

// The library, or null with the loader's message in *error.
void* load_library(const std::string& path, std::string* error);
void* library_symbol(void* library, const char* name);
void close_library(void* library);

#endif
