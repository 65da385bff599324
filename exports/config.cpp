// Registration of a user model's configuration function, and destruction of its table.
//
// Only handles that the registry of live tables knows are ever dereferenced: a table argument
// that names no live table (0, -1, the sentinel, a released or a made-up value) asks for a new
// table, and USRUTL_DELCONFIG of such a value does nothing, so a repeated release is harmless.
#include "exports/block_store.h"
#include "exports/table_registry.h"
#include "exports/work_words.h"
#include "vartab/vartab.h"

extern "C" {

ORCARUTL_API int64_t USRUTL_SETCONFIG(int64_t* table, int64_t* block, int64_t* function,
                                      int64_t* expected_version, int64_t* int_values,
                                      double* real_values) {
    const vartab_handle given = static_cast<vartab_handle>(*table);
    if (usrutl_table_is_live(given)) {
        // A rebuild that fails (memory, or a limit of a tree) answers 0 and leaves the table
        // live and as it was; the caller's argument still names it.
        if (vartab_rebuild_config(given, int_values, real_values) != 0) return 0;
        return *table;
    }
    const vartab_host_callbacks hooks = {block_size_query, nullptr, block_value_store};
    // The variable holds the function's entry address (LOC of an EXTERNAL in Fortran).
    const vartab_config_function config =
        reinterpret_cast<vartab_config_function>(static_cast<intptr_t>(*function));
    const int64_t made = vartab_register_config(config, static_cast<int32_t>(*block),
                                                *expected_version, &hooks, int_values, real_values);
    if (made == 0 || made == -1) return made;
    // A table the registry cannot record could never be reached again: it is not handed out.
    if (!usrutl_table_register(static_cast<vartab_handle>(made))) {
        vartab_destroy(static_cast<vartab_handle>(made));
        return 0;
    }
    return made;
}

ORCARUTL_API int64_t USRUTL_DELCONFIG(int64_t* table) {
    const vartab_handle given = static_cast<vartab_handle>(*table);
    if (usrutl_table_is_live(given)) {
        usrutl_table_unregister(given);
        vartab_destroy(given);
    }
    return 0;
}

ORCARUTL_FORTRAN_NAME(USRUTL_SETCONFIG, usrutl_setconfig_)
ORCARUTL_FORTRAN_NAME(USRUTL_DELCONFIG, usrutl_delconfig_)

} // extern "C"
