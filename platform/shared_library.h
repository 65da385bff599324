// Shared libraries loaded at run time: the library and a model by vartab run, libraries a test
// builds while it runs. shared_library_posix.cpp (dlopen) and shared_library_windows.cpp
// (LoadLibrary) implement it.
#ifndef ORCARUTL_PLATFORM_SHARED_LIBRARY_H
#define ORCARUTL_PLATFORM_SHARED_LIBRARY_H

#include <string>
#include <vector>

namespace platform {

// The file name ending of a shared library: ".so" or ".dll".
extern const char* const shared_library_suffix;
// The compiler flags that make one (besides -shared): position-independent code, or a DLL that
// carries its runtime libraries.
extern const char* const shared_library_flag;
// The file name of this project's library (liborcarutl.so.0, orcarutl.dll).
extern const char* const library_file_name;

// Whom a loaded library's symbols serve: itself alone, or also the libraries loaded after it
// (a model that the library's own symbols must satisfy).
enum class symbols_for { itself, later_libraries };

// Loads a shared library; null with the loader's message in *error (when given) when it cannot
// be loaded: the loader's own words, and on Windows, for a library whose own dependency is
// missing, the names of the DLLs it imports that the search order does not find. A library's
// own dependencies are found as the platform finds them for a program (on Windows not in the
// library's own folder).
void* load_library(const std::string& path, symbols_for scope, std::string* error);
// A symbol of a loaded library, or null.
void* find_symbol(void* library, const char* name);
void close_library(void* library);

// Where the production or the diagnostic library lies for a program in the directory dir, in
// the order to try: as installed, then as built. libdir is the install's library directory
// relative to its program directory ("../lib").
std::vector<std::string> library_places(bool diagnostic, const std::string& dir,
                                        const std::string& libdir);

} // namespace platform

#endif
