// The one definition of a configuration function's version from its rows (see rows_version.h).
// Stored sources carry these values: the hash, the order of the fields and their texts must
// not change.
#include "tools/report/rows_version.h"

#include "tools/report/layout.h"

#include <string>

namespace vtool {

int32_t rows_version(const std::vector<declared_row>& rows) {
    uint32_t h = 2166136261u;
    const auto mix = [&](const std::string& s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 16777619u;
        }
        h ^= 0x1f;
        h *= 16777619u;
    };
    for (const declared_row& r : rows) {
        mix(r.name);
        mix(std::to_string(r.type));
        mix(std::to_string(r.dimension));
        mix(std::to_string(r.depth));
        mix(std::to_string(r.io));
    }
    const int32_t v = static_cast<int32_t>(h & 0x7fffffffu);
    return v == 0 ? 1 : v;
}

int32_t table_rows_version(vartab_handle table) {
    return rows_version(declared_rows(table));
}

} // namespace vtool
