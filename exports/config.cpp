// Registration of a user model's configuration function, and destruction of its table.
#include "exports/block_store.h"
#include "exports/diag.h"
#include "exports/work_words.h"
#include "vartab/vartab.h"

namespace {

// Values that can stand where a table is expected but name none: the version-mismatch answer
// and the descriptor's "no table". They are refused rather than dereferenced.
bool names_no_table(int64_t table) {
    return table == 0 || table == -1 || table == usrutl_sentinel();
}

} // namespace

extern "C" {

ORCARUTL_API int64_t USRUTL_SETCONFIG(int64_t* table, int64_t* block, int64_t* function,
                                      int64_t* expected_version, int64_t* int_values,
                                      double* real_values) {
    usrutl_diag_enter("USRUTL_SETCONFIG");
    if (*table != 0) {
        if (names_no_table(*table)) return 0;
        vartab_rebuild_config(static_cast<vartab_handle>(*table), int_values, real_values);
        return *table;
    }
    const vartab_host_callbacks hooks = {block_size_query, nullptr, block_value_store};
    // The variable holds the function's entry address (LOC of an EXTERNAL in Fortran).
    const vartab_config_function config =
        reinterpret_cast<vartab_config_function>(static_cast<intptr_t>(*function));
    return vartab_register_config(config, static_cast<int32_t>(*block), *expected_version, &hooks,
                                  int_values, real_values);
}

ORCARUTL_API int64_t USRUTL_DELCONFIG(int64_t* table) {
    usrutl_diag_enter("USRUTL_DELCONFIG");
    if (!names_no_table(*table)) vartab_destroy(static_cast<vartab_handle>(*table));
    return 0;
}

ORCARUTL_FORTRAN_NAME(USRUTL_SETCONFIG, usrutl_setconfig_)
ORCARUTL_FORTRAN_NAME(USRUTL_DELCONFIG, usrutl_delconfig_)

} // extern "C"
