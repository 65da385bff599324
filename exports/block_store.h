/* The three functions that tie a variable table to the host's current block: the size query
 * and value store that USRUTL_SETCONFIG installs as host hooks, and the clearing of one element
 * of the block's integer, real or string array. They always act on the block that is current
 * when they are called; the table id of the hooks is not used to find it. */
#ifndef ORCARUTL_EXPORTS_BLOCK_STORE_H
#define ORCARUTL_EXPORTS_BLOCK_STORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* USRUTL_SYMSIZ for block id and code (widened with their signs), kept within 32 bits. */
int32_t block_size_query(int32_t table_id, int32_t code);
/* Writes slot (0-based) of kind 0, 1 or 2 into element slot + 1 of the block's array of that
 * kind; null clears the element. Any other kind does nothing. */
void block_value_store(int32_t table_id, int32_t kind, int32_t slot, const void* value);
/* Element (1-based) of the integer, real or string array back to its missing value (a string's
 * area is released). An element outside the array, or any other kind, does nothing. */
void block_clear_value(int32_t kind, int64_t element);

#ifdef __cplusplus
}
#endif

#endif
