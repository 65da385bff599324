// Short helpers of the variable table library: handle to record through the deref hook.
#ifndef ORCARUTL_VARTAB_INTERNAL_H
#define ORCARUTL_VARTAB_INTERNAL_H

#include "vartab/vartab.h"

namespace vartab_detail {

inline void* deref(vartab_handle h) { return h ? vartab_hooks()->deref(h) : nullptr; }
inline var_table* table_of(vartab_handle h) { return static_cast<var_table*>(deref(h)); }
inline var_row* row_of(vartab_handle h) { return static_cast<var_row*>(deref(h)); }
inline var_node* node_of(vartab_handle h) { return static_cast<var_node*>(deref(h)); }
inline vartab_handle* handles_of(vartab_handle h) { return static_cast<vartab_handle*>(deref(h)); }
inline vartab_handle hook_alloc(int32_t size) { return vartab_hooks()->alloc(size); }
inline void hook_free(vartab_handle h, int32_t size) {
    if (h) vartab_hooks()->free(h, size);
}

// The row handle at a position, or 0 (no row array, position out of range).
inline vartab_handle row_at(const var_table* t, int32_t position) {
    if (t == nullptr || t->rows == 0 || position < 0 || position >= t->row_count) return 0;
    return handles_of(t->rows)[position];
}

// The allocated size of a table's row array: row_count handles, one after its last row went.
inline int32_t row_array_size(const var_table* t) {
    int32_t n = t->row_count > 0 ? t->row_count : 1;
    return n * static_cast<int32_t>(sizeof(vartab_handle));
}

} // namespace vartab_detail

#endif
