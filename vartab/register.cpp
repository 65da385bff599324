// Registration of a configuration function: its rows are read by the call protocol of the
// host's Fortran convention and become a live table with initial values.
#include "vartab/internal.h"
#include "vartab/lookup_index.h"

using namespace vartab_detail;

namespace {

// Every call gets fresh argument copies: a function that writes its arguments cannot change
// the caller's loop.
int64_t ask(vartab_config_function function, int64_t* nvars, int64_t icol, int64_t irow) {
    return function(nvars, &icol, &irow);
}

} // namespace

// The rebuild with initial values, or, when the caller gave none, a rebuild without them under
// the same hold of the value store.
extern "C" int32_t vartab_rebuild_config(vartab_handle table, const int64_t* int_values,
                                         const double* real_values) {
    if (table == 0) return -1;
    if (int_values != nullptr && real_values != nullptr)
        return vartab_rebuild_with_values(table, int_values, real_values);
    const vartab_value_store_fn store = vartab_hooks()->value_store;
    vartab_replace_value_store(nullptr);
    const int32_t result = vartab_rebuild(table, nullptr);
    if (result == 0) settle_withheld_sync(table);
    vartab_replace_value_store(store);
    return result;
}

extern "C" int64_t vartab_register_config(vartab_config_function function, int32_t table_id,
                                          int64_t expected_version,
                                          const vartab_host_callbacks* hooks,
                                          const int64_t* int_values, const double* real_values) {
    if (function == nullptr) return 0;
    int64_t nvars = 0;
    if (expected_version != 0 && ask(function, &nvars, 0, USRUTL_VERSION_ROW) != expected_version)
        return -1;

    vartab_set_host_hooks(hooks);
    const vartab_handle table = vartab_create(table_id);
    if (table == 0) return 0;

    ask(function, &nvars, 1, 1);
    if (nvars > VARTAB_MAX_CONFIG_ROWS) {
        vartab_destroy(table);
        return VARTAB_BUILD_REFUSED;
    }
    for (int64_t irow = 1; irow <= nvars; ++irow) {
        const int32_t position = static_cast<int32_t>(irow - 1);
        if (vartab_insert_row(table, position) != position) {
            vartab_destroy(table);
            return 0;
        }
        // Each answer is followed by its packing query, as vartab_set_config_cell asks it; the
        // row is written once all eight are in, through one lookup of its record.
        int32_t answers[USRUTL_COLUMNS];
        int32_t packings[USRUTL_COLUMNS];
        for (int64_t icol = 1; icol <= USRUTL_COLUMNS; ++icol) {
            int64_t scratch = nvars;
            const int64_t answer = ask(function, &scratch, icol, irow);
            answers[icol - 1] = static_cast<int32_t>(static_cast<uint32_t>(answer));
            packings[icol - 1] = vartab_hooks()->size_query(0, VARTAB_PACKING_QUERY);
        }
        var_row* r = row_of(row_at(table_of(table), position));
        if (r == nullptr) continue;
        rows_changed(table);
        for (int32_t col = 0; col < USRUTL_COLUMNS; ++col)
            store_config_cell(r, col, answers[col], packings[col]);
    }
    // A table whose tree could not be built completely is not handed out.
    const int32_t built = vartab_rebuild_config(table, int_values, real_values);
    if (built != 0) {
        vartab_destroy(table);
        return built == VARTAB_BUILD_REFUSED ? VARTAB_BUILD_REFUSED : 0;
    }
    return static_cast<int64_t>(table);
}
