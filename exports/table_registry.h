/* The registry of live tables: the handles that USRUTL_SETCONFIG has answered and
 * USRUTL_DELCONFIG has not yet released. Every exported routine that receives a table (the
 * table argument, or descriptor word 10) asks it for the table before anything is
 * dereferenced, so that a stale, repeated or made-up value is answered as "no table" instead
 * of reaching freed or foreign memory.
 *
 * The value a host holds is not the table's memory handle but a handle of the registry: a slot
 * number in its low 24 bits and, above them, a serial number that the process hands out once,
 * to one table. A released slot serves a later table under a new serial, so a released value,
 * and every stale copy of it, names no table for the rest of the process, whatever the
 * allocator does with the table's memory. A handle is positive (never 0 or -1) and never the
 * host's missing-value sentinel of the moment it is handed out; looking one up costs one
 * compare, whatever the number of live tables. */
#ifndef ORCARUTL_EXPORTS_TABLE_REGISTRY_H
#define ORCARUTL_EXPORTS_TABLE_REGISTRY_H

#include <stdint.h>

#include "vartab/vartab.h"

/* The registry itself (table_registry.cpp): an array of slots, each holding the registry handle
 * it answers to (0 while free) and its table (for a free slot, the next free slot), with the free
 * slots on a list through the array. Declared here so that every exported call looks its table
 * up inline. */
#define USRUTL_REGISTRY_SLOT_BITS 24
typedef struct usrutl_registry_slot {
    int64_t handle;
    vartab_handle table;
} usrutl_registry_slot;
typedef struct usrutl_registry {
    usrutl_registry_slot* slots;
    uint32_t capacity;
    uint32_t used;      /* slots ever handed out; those beyond are fresh */
    uint32_t free_head; /* the free slot to serve next (UINT32_MAX: none) */
    uint64_t serial;    /* the last serial handed out */
} usrutl_registry;
extern usrutl_registry usrutl_live_tables;

/* The table a registry handle names, or 0 when it names no live table. */
inline vartab_handle usrutl_table_of(int64_t handle) {
    const uint64_t s =
        static_cast<uint64_t>(handle) & ((uint64_t{1} << USRUTL_REGISTRY_SLOT_BITS) - 1);
    if (handle <= 0 || s >= usrutl_live_tables.used || usrutl_live_tables.slots[s].handle != handle)
        return 0;
    return usrutl_live_tables.slots[s].table;
}
/* Records a live table and answers its new registry handle; 0 (nothing recorded) when the
 * registry cannot grow. avoid is a value the handle must not take (the host's sentinel). */
int64_t usrutl_table_register(vartab_handle table, int64_t avoid);
/* Forgets the table a handle names and answers it; 0 (nothing changed) when it names none. */
vartab_handle usrutl_table_unregister(int64_t handle);

#endif
