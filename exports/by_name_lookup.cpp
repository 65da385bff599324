// Shared steps of the by-name routines.
#include <string.h>

#include "exports/by_name.h"
#include "exports/work_words.h"

// A NUL within the scanned window ends the argument early; without one, arg_len itself is the
// length. The five bytes "AB", NUL, "xx" give 2. The scan reads no more than USRUTL_NAME_BUFFER
// bytes, and a length above USRUTL_MAX_NAME is answered as -1 rather than cut.
int64_t usrutl_argument_length_long(const char* arg, int64_t arg_len) {
    const int64_t limit = arg_len < USRUTL_NAME_BUFFER ? arg_len : USRUTL_NAME_BUFFER;
    const void* nul = memchr(arg, '\0', static_cast<size_t>(limit));
    const int64_t len = nul != nullptr ? static_cast<const char*>(nul) - arg : arg_len;
    return len > USRUTL_MAX_NAME ? -1 : len;
}

bool usrutl_copy_argument(const char* arg, int64_t arg_len, char* out) {
    size_t n = 0;
    if (!usrutl_argument_length(arg, arg_len, &n)) return false;
    memcpy(out, arg, n);
    out[n] = '\0';
    return true;
}

int32_t usrutl_named_index(const char* name, int64_t name_len, const int64_t* element,
                           int64_t* index, int32_t* kind, const char** message) {
    const vartab_handle table = usrutl_current_table();
    size_t n = 0;
    if (table == 0) return USRUTL_DIAG_NO_TABLE;
    if (!usrutl_argument_length(name, name_len, &n)) return USRUTL_DIAG_LONG_NAME;
    const int32_t numbers[1] = {usrutl_element_number(element)};
    int32_t position = 0;
    *message = vartab_slot_by_name_n_one_based(table, name, n, numbers, 1, &position, kind);
    // A failed lookup returns before index is written, as do the two checks above. On success the
    // 0-based position becomes a 1-based index: position 4 gives 5.
    if (*message != nullptr) return USRUTL_DIAG_LOOKUP;
    *index = static_cast<int64_t>(position) + 1;
    return USRUTL_DIAG_OK;
}
