// Symbol tables on POSIX systems (symbol_table.h): nm -D.
#include "platform/symbol_table.h"

#include <cstdio>

namespace platform {

namespace {

// name -> address (empty for undefined) from `nm -D` with the given filter.
bool read_nm(const std::string& library, const char* filter,
             std::map<std::string, std::string>* out) {
    const std::string cmd = std::string("nm -D ") + filter + " '" + library + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        char a[128] = "", b[128] = "", c[256] = "";
        const int n = sscanf(line, "%127s %127s %255s", a, b, c);
        if (n == 3)
            (*out)[c] = a;
        else if (n == 2)
            (*out)[b] = "";
    }
    return pclose(p) == 0;
}

} // namespace

symbol_table read_symbol_table(const std::string& library) {
    symbol_table t;
    t.read = read_nm(library, "--defined-only", &t.defined) &&
             read_nm(library, "--undefined-only", &t.imported);
    return t;
}

} // namespace platform
