// The table of the library's message texts (messages.h), word for word. Each line says which
// operations answer the text and so where it is shown: by-name and by-row answers reach the
// exported routines (which answer the sentinel and, in the diagnostic build, a line that tells
// the outcome) and the tools; the row checks' texts reach the editor's form.
//
// Near-twins stand side by side. Each operation has always answered its own spelling, and callers
// and stored forms may compare the texts, so none is merged into another: the outcome is what
// makes them one failure.
#include "vartab/messages.h"

extern "C" {

constexpr vartab_message_entry vartab_messages[VARTAB_MESSAGE_COUNT] = {
    // No table. vartab_set_by_name and its kinds, vartab_io_path; the slot and value operations
    // name the argument that may be missing too.
    {VARTAB_MSG_INVALID_TABLE, VARTAB_OUTCOME_INVALID_TABLE, "Invalid table."},
    {VARTAB_MSG_INVALID_TABLE_OR_NAME, VARTAB_OUTCOME_INVALID_TABLE, "Invalid table or name."},
    // No tree. Without the period: vartab_set_by_name, vartab_value_by_name; with it:
    // vartab_slot_by_name, vartab_io_path.
    {VARTAB_MSG_NOT_INITIALIZED, VARTAB_OUTCOME_NOT_LAID_OUT, "Arrays not initialized"},
    {VARTAB_MSG_NOT_INITIALIZED_DOT, VARTAB_OUTCOME_NOT_LAID_OUT, "Arrays not initialized."},
    // A null argument: vartab_set_by_name (name, elements, value), vartab_io_kind,
    // vartab_io_value; a text buffer that holds nothing: vartab_io_path.
    {VARTAB_MSG_MISSING_INFORMATION, VARTAB_OUTCOME_MISSING_ARGUMENT, "Missing information"},
    {VARTAB_MSG_INVALID_TEXT_BUFFER, VARTAB_OUTCOME_MISSING_ARGUMENT, "Invalid text buffer."},
    // No variable there. vartab_set_by_name and its kinds; vartab_slot_by_name and its kinds (the
    // exported by-name routines); vartab_value_by_name.
    {VARTAB_MSG_NAME_NOT_FOUND, VARTAB_OUTCOME_NOT_FOUND, "Name not found"},
    {VARTAB_MSG_VARIABLE_NOT_FOUND, VARTAB_OUTCOME_NOT_FOUND, "Variable not found"},
    {VARTAB_MSG_VARIABLE_NOT_FOUND_TITLE, VARTAB_OUTCOME_NOT_FOUND, "Variable Not Found."},
    // A structure. vartab_set_by_name; vartab_slot_by_name (vartab run names the structure);
    // vartab_value_by_name.
    {VARTAB_MSG_CANNOT_SET_STRUCTURE, VARTAB_OUTCOME_STRUCTURE, "Cannot set value to structures"},
    {VARTAB_MSG_IS_STRUCTURE, VARTAB_OUTCOME_STRUCTURE, "Variable is a structure"},
    {VARTAB_MSG_IS_STRUCTURE_DOT, VARTAB_OUTCOME_STRUCTURE, "Variable is a structure."},
    // vartab_set_kind_by_name_one_based and its kinds; the exported by-name readers, for a
    // variable of another kind than theirs.
    {VARTAB_MSG_OTHER_KIND, VARTAB_OUTCOME_OTHER_KIND, "Value of another kind"},
    // vartab_set_by_name and its kinds, vartab_io_set_value.
    {VARTAB_MSG_OUT_OF_MEMORY, VARTAB_OUTCOME_OUT_OF_MEMORY, "Out of memory"},
    // vartab_set_by_name of an Integer whose count the build refuses.
    {VARTAB_MSG_TOO_MANY_ELEMENTS, VARTAB_OUTCOME_TOO_MANY_ELEMENTS, "Too many elements"},
    // A row number outside the list or the rows. vartab_io_path; the cell setter and the row
    // check (the editor's form); vartab_io_kind, vartab_io_value; vartab_io_set_value, which
    // also names a value it cannot take.
    {VARTAB_MSG_ROW_OUT_OF_BOUND, VARTAB_OUTCOME_BAD_ROW, "Row number is out of bound."},
    {VARTAB_MSG_INVALID_ROW, VARTAB_OUTCOME_BAD_ROW, "Invalid row number"},
    {VARTAB_MSG_INVALID_ROW_DOT, VARTAB_OUTCOME_BAD_ROW, "Invalid row number."},
    {VARTAB_MSG_INVALID_ROW_OR_VALUE, VARTAB_OUTCOME_BAD_ROW, "Invalid row number or value."},
    // The cell setter's name column (the editor's form): a character that no name takes, a
    // first character that no name starts with; the row check: a name that breaks either rule
    // or repeats an earlier row's.
    {VARTAB_MSG_NAME_CHARS, VARTAB_OUTCOME_BAD_NAME,
     "Variable are limited to letters, digits, and '_'.\n\n"
     "Please check the variable and enter again."},
    {VARTAB_MSG_NAME_START, VARTAB_OUTCOME_BAD_NAME,
     "Variable must begin with a letter or '_'.\n\n"
     "Please check the variable and enter again."},
    {VARTAB_MSG_INVALID_NAME, VARTAB_OUTCOME_BAD_NAME, "Invalid variable name"},
    // The cell setter's name column.
    {VARTAB_MSG_NAME_EXISTS, VARTAB_OUTCOME_NAME_EXISTS, "Variable already exists"},
    // The cell setter's type, dimension, depth and IO columns; each says what became of the cell.
    {VARTAB_MSG_INVALID_TYPE, VARTAB_OUTCOME_BAD_CELL,
     "Invalid type.\n\nType will remain unchanged."},
    {VARTAB_MSG_INVALID_DIMENSION, VARTAB_OUTCOME_BAD_CELL,
     "Invalid dimension.\n\nDimension unchanged."},
    {VARTAB_MSG_INVALID_DEPTH, VARTAB_OUTCOME_BAD_CELL,
     "Invalid depth.\n\nSetting depth to default value"},
    {VARTAB_MSG_INVALID_IO, VARTAB_OUTCOME_BAD_CELL,
     "Invalid IO,\n\nsetting to default (Input Only)"},
    // The row check (the editor's form).
    {VARTAB_MSG_EMPTY_ROW, VARTAB_OUTCOME_EMPTY_ROW, "Empty Row"},
    {VARTAB_MSG_PARENT_MISSING, VARTAB_OUTCOME_BAD_PARENT,
     "Parent of this row is missing, must set the depth to 0"},
    {VARTAB_MSG_PARENT_DEPTH, VARTAB_OUTCOME_BAD_PARENT,
     "Depth of this row is not compatible with its parent."},
    {VARTAB_MSG_PARENT_TYPE, VARTAB_OUTCOME_BAD_PARENT, "Parent of this row must has type Struct."},
    {VARTAB_MSG_DEPTH_TOO_DEEP, VARTAB_OUTCOME_TOO_DEEP,
     "Depth of this row is 48 or more: structures nest at most 47 levels deep."},
    // The form check (the editor's form).
    {VARTAB_MSG_EMPTY_FORM, VARTAB_OUTCOME_EMPTY_FORM, "Empty form"},
};

int32_t vartab_message_outcome(const char* message) {
    if (message == nullptr) return VARTAB_OUTCOME_OK;
    for (const vartab_message_entry& m : vartab_messages)
        if (m.text == message) return m.outcome;
    return VARTAB_OUTCOME_UNKNOWN;
}

} // extern "C"

namespace {

// Every entry stands at the place its id names, so vartab_message(id) is that entry's text.
constexpr bool in_order() {
    for (int32_t i = 0; i < VARTAB_MESSAGE_COUNT; ++i)
        if (vartab_messages[i].id != i) return false;
    return true;
}
static_assert(in_order(), "an entry of the message table stands out of its id's place");

} // namespace
