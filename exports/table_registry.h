/* The registry of live tables: the handles that USRUTL_SETCONFIG has answered and
 * USRUTL_DELCONFIG has not yet released. Every exported routine that receives a table (the
 * table argument, or descriptor word 10) asks it before the value is dereferenced, so that a
 * stale, repeated or made-up value is answered as "no table" instead of reaching freed or
 * foreign memory.
 *
 * It is an open-addressed hash set on the general-purpose heap: membership, insertion and
 * removal cost a constant time on average, whatever the number of live tables. */
#ifndef ORCARUTL_EXPORTS_TABLE_REGISTRY_H
#define ORCARUTL_EXPORTS_TABLE_REGISTRY_H

#include <stdint.h>

#include "vartab/vartab.h"

/* 1 when the handle names a live table (0 is never one). */
bool usrutl_table_is_live(vartab_handle table);
/* Records a live table; false (nothing recorded) when the set cannot grow. */
bool usrutl_table_register(vartab_handle table);
/* Forgets a table; an unknown handle changes nothing. */
void usrutl_table_unregister(vartab_handle table);

#endif
