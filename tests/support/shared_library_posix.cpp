/*
 * Maps the run-time loading calls onto dlopen, dlsym and dlclose, with the dlopen handle passed
 * through unchanged.
 */
#include "tests/support/shared_library.h"

#include <dlfcn.h>

const char* const shared_library_suffix = ".so";
const char* const shared_library_flag = "-fPIC";

void* load_library(const std::string& path, std::string* error) {
    // RTLD_NOW makes unresolved functions fail here, not at their first call.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr && error != nullptr) *error = dlerror();
    return lib;
}

void* library_symbol(void* library, const char* name) {
    return dlsym(library, name);
}

void close_library(void* library) {
    dlclose(library);
}
