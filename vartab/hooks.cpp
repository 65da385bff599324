// The process-wide host hooks and their defaults: memory from the general-purpose heap (the
// handle is the block's address), every count 1, nothing reported to a host.
#include "vartab/internal.h"

#include <cstdlib>
#include <cstring>

namespace {

vartab_handle default_alloc(int32_t size) {
    if (size < 0) return 0;
    void* p = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
    return reinterpret_cast<vartab_handle>(p);
}

void default_free(vartab_handle block, int32_t) {
    std::free(reinterpret_cast<void*>(block));
}

vartab_handle default_realloc(vartab_handle block, int32_t old_size, int32_t new_size);

int32_t default_size_query(int32_t, int32_t) {
    return 1;
}
void default_slot_count_notice(int32_t, int32_t, int32_t) {}
void default_value_store(int32_t, int32_t, int32_t, const void*) {}

} // namespace

void* vartab_detail::handle_address(vartab_handle block) {
    return reinterpret_cast<void*>(block);
}

host_hooks vartab_detail::hooks_in_force = {default_alloc,      default_free,
                                            handle_address,     default_realloc,
                                            default_size_query, default_slot_count_notice,
                                            default_value_store};

namespace {

host_hooks& hooks = vartab_detail::hooks_in_force;

// Moves the block through whatever alloc, deref and free are in force. A failed allocation
// answers 0 and keeps the old block untouched.
vartab_handle default_realloc(vartab_handle block, int32_t old_size, int32_t new_size) {
    vartab_handle fresh = hooks.alloc(new_size);
    if (fresh == 0) return 0;
    int32_t keep = old_size < new_size ? old_size : new_size;
    if (block != 0 && keep > 0)
        std::memcpy(hooks.deref(fresh), hooks.deref(block), static_cast<size_t>(keep));
    if (block != 0) hooks.free(block, old_size);
    return fresh;
}

void* work_heap_malloc(size_t size) {
    return std::malloc(size);
}
void* work_heap_realloc(void* block, size_t size) {
    return std::realloc(block, size);
}
void work_heap_free(void* block) {
    std::free(block);
}

} // namespace

vartab_detail::work_heap vartab_detail::work_heap_fns = {work_heap_malloc, work_heap_realloc,
                                                         work_heap_free};

extern "C" {

const host_hooks* vartab_hooks(void) {
    return &hooks;
}

vartab_value_store_fn vartab_default_value_store(void) {
    return default_value_store;
}

void vartab_set_memory_hooks(const vartab_memory_hooks* h) {
    if (h == nullptr) return;
    if (h->alloc) hooks.alloc = h->alloc;
    if (h->free) hooks.free = h->free;
    if (h->deref) hooks.deref = h->deref;
    if (h->realloc) hooks.realloc = h->realloc;
}

void vartab_set_host_hooks(const vartab_host_callbacks* h) {
    if (h == nullptr) return;
    if (h->size_query) hooks.size_query = h->size_query;
    if (h->slot_count_notice) hooks.slot_count_notice = h->slot_count_notice;
    if (h->value_store) hooks.value_store = h->value_store;
}

} // extern "C"

// Installs a size query unconditionally, for a rebuild that replays answers already given.
vartab_size_query_fn vartab_detail::replace_size_query(vartab_size_query_fn query) {
    const vartab_size_query_fn kept = hooks.size_query;
    hooks.size_query = query ? query : default_size_query;
    return kept;
}

extern "C" {

// Installs a value store unconditionally (a null entry in vartab_set_host_hooks keeps the old
// one, so holding the store at its default needs this).
void vartab_replace_value_store(vartab_value_store_fn store) {
    hooks.value_store = store ? store : default_value_store;
}

} // extern "C"
