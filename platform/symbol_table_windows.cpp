// Symbol tables on Windows (symbol_table.h): objdump -p.
#include "platform/process.h"
#include "platform/symbol_table.h"

#include <sstream>
#include <vector>

#ifndef ORCARUTL_OBJDUMP
#error "ORCARUTL_OBJDUMP must name the toolchain's objdump"
#endif

namespace platform {

// objdump -p lists the export address table ("[   3] +base[   4] 2bf0 Export RVA"), then the
// names by their index into it ("[   3] USRUTL_GETCSTR"), and for each imported DLL a
// "DLL Name: x.dll" line followed by one "vma hint name" line per symbol.
symbol_table read_symbol_table(const std::string& library) {
    symbol_table t;
    const process_result r = run_process({ORCARUTL_OBJDUMP, "-p", library});
    if (r.status != 0) return t;
    std::istringstream in(r.out);
    std::vector<std::string> rva;
    enum { other, addresses, names, imports } part = other;
    std::string dll;
    for (std::string line; std::getline(in, line);) {
        if (line.find("Export Address Table -- Ordinal Base") != std::string::npos) {
            part = addresses;
            continue;
        }
        if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
            part = names;
            continue;
        }
        const size_t at = line.find("DLL Name: ");
        if (at != std::string::npos) {
            part = imports;
            dll = line.substr(at + 10);
            continue;
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;)
            w.push_back(x);
        if (w.empty()) {
            if (part != imports) part = other;
            continue;
        }
        if (part == addresses && w.size() >= 4 && w[0].rfind("[", 0) == 0) {
            rva.push_back(w[w.size() - 3]);
        } else if (part == names && line.find(']') != std::string::npos) {
            const size_t open = line.find('['), close = line.find(']');
            const size_t index = std::stoul(line.substr(open + 1, close - open - 1));
            const std::string name = line.substr(close + 2);
            t.defined[name] = index < rva.size() ? rva[index] : "";
        } else if (part == imports && w.size() == 3 && w[0] != "vma:") {
            t.imported[w[2]] = dll;
        }
    }
    t.read = !t.defined.empty();
    return t;
}

} // namespace platform
