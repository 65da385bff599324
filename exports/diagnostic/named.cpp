// Why a by-name call failed, or why it is suspicious, worked out again from the current table
// and block after the routine has answered: the routine's answer is never changed by it. The
// reasons that the table alone gives come from reasons.cpp.
#include "exports/by_name.h"
#include "exports/diag.h"
#include "exports/diagnostic/reasons.h"
#include "exports/work_words.h"

#include <string.h>

namespace {

const char* block_array_text(int32_t kind) {
    return kind == VARTAB_TYPE_INTEGER ? "integer" : kind == VARTAB_TYPE_REAL ? "real" : "string";
}

} // namespace

void usrutl_diag_named(const usrutl_diag_named_call* call, int32_t status, const char* message,
                       int64_t index) {
    // A reader's value follows through one indexed routine, which is still part of it.
    diag_named_done();
    if (status == USRUTL_DIAG_OK && call->kind >= 0 && strstr(call->routine, "_GET_") != nullptr)
        diag_expect_inner_call();

    const vartab_handle table = usrutl_current_table();
    char text[USRUTL_NAME_BUFFER];
    const bool named = usrutl_copy_argument(call->name, call->name_len, text);
    const int32_t element = usrutl_element_number(call->element);
    vartab_handle node = 0;
    if (status == USRUTL_DIAG_OK) {
        // Suspicious only: an element number at or below 0 for a variable in an array.
        if (element > 0 || !named || (node = diag_find(table, text)) == 0 ||
            diag_way_of(node).arrays == 0)
            return;
    }
    diag_line line;
    diag_line_start(&line, call->routine);
    diag_line_add(&line, "(");
    diag_line_add_quoted(&line, call->name, call->name_len);
    diag_line_add(&line, ", %d): ", element);
    switch (status) {
    case USRUTL_DIAG_NO_TABLE:
        diag_line_add(&line, "no table registered for the block (descriptor word %d holds %lld)",
                      USRUTL_TABLE_WORD,
                      static_cast<long long>(usrutl_descriptor(USRUTL_TABLE_WORD)));
        break;
    case USRUTL_DIAG_BEYOND_BLOCK: {
        int32_t kind = call->kind;
        if (kind < 0 && named && (node = diag_find(table, text)) != 0) kind = diag_leaf_kind(node);
        const int64_t count = usrutl_descriptor(usrutl_count_word(kind));
        diag_line_add(&line, "index %lld is beyond the block's %s array (%lld elements)",
                      static_cast<long long>(index), block_array_text(kind),
                      static_cast<long long>(count));
        break;
    }
    case USRUTL_DIAG_NOT_STORED:
        diag_line_add(&line, "the host did not store the text in the block");
        break;
    default:
        diag_add_table_reason(&line, table, call->routine, call->kind, status, message,
                              named ? text : "", element);
        break;
    }
    diag_line_write(&line);
}
