// Shared libraries on POSIX systems (shared_library.h): dlopen.
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace platform {

// Wraps dlopen, dlsym and dlclose behind untyped handles, and lists the paths to try for the
// project's library, which the caller loads in turn with load_library.
const char* const shared_library_suffix = ".so";
const char* const shared_library_flag = "-fPIC";
const char* const library_file_name = "liborcarutl.so.0";

void* load_library(const std::string& path, symbols_for scope, std::string* error) {
    const int mode = scope == symbols_for::later_libraries ? RTLD_GLOBAL : RTLD_LOCAL;
    // RTLD_NOW resolves the undefined functions here, so a library that lacks one fails now, with
    // a message, and not at its first call.
    void* h = dlopen(path.c_str(), RTLD_NOW | mode);
    if (h == nullptr && error != nullptr) {
        // dlerror clears its message as it gives it, so it is called once and the result kept.
        const char* e = dlerror();
        *error = e ? e : "cannot be loaded";
    }
    return h;
}

void* find_symbol(void* library, const char* name) {
    return dlsym(library, name);
}

void close_library(void* library) {
    dlclose(library);
}

// Installed: the library directory; built: the build tree's top, above tools/.
std::vector<std::string> library_places(bool diagnostic, const std::string& dir,
                                        const std::string& libdir) {
    const std::string file = library_file_name;
    if (diagnostic)
        return {dir + "/" + libdir + "/orcarutl/diagnostic/" + file,
                dir + "/../diagnostic/" + file};
    return {dir + "/" + libdir + "/" + file, dir + "/../" + file};
}

} // namespace platform
