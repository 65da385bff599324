// Registration of a user model's configuration function, and destruction of its table.
//
// The host holds a registry handle (exports/table_registry.h), never the table's memory handle:
// a table argument that names no live table (0, -1, the sentinel, a released or a made-up
// value) asks for a new table, and USRUTL_DELCONFIG of such a value does nothing, so a repeated
// release is harmless and a stale copy never reaches a table that took the released one's place.
#include "exports/block_store.h"
#include "exports/diag.h"
#include "exports/table_registry.h"
#include "exports/work_words.h"
#include "vartab/vartab.h"

extern "C" {

ORCARUTL_API int64_t USRUTL_SETCONFIG(int64_t* table, int64_t* block, int64_t* function,
                                      int64_t* expected_version, int64_t* int_values,
                                      double* real_values) {
    USRUTL_DIAG_CALL("USRUTL_SETCONFIG", usrutl_sentinel());
    const vartab_handle given = usrutl_table_of(*table);
    if (given != 0) {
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
    if (made == VARTAB_BUILD_REFUSED) return 0; // past a limit of a table: as any failure
    if (made == 0 || made == -1) return made;
    // A table the registry cannot record could never be reached again: it is not handed out.
    const int64_t handle =
        usrutl_table_register(static_cast<vartab_handle>(made), usrutl_sentinel());
    if (handle == 0) vartab_destroy(static_cast<vartab_handle>(made));
    return handle;
}

ORCARUTL_API int64_t USRUTL_DELCONFIG(int64_t* table) {
    USRUTL_DIAG_CALL("USRUTL_DELCONFIG", usrutl_sentinel());
    vartab_destroy(usrutl_table_unregister(*table)); // a value naming no table: nothing
    return 0;
}

ORCARUTL_FORTRAN_NAME(USRUTL_SETCONFIG, usrutl_setconfig_)
ORCARUTL_FORTRAN_NAME(USRUTL_DELCONFIG, usrutl_delconfig_)

} // extern "C"
