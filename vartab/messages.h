/* The library's message texts: every text that an operation of the core or of the authoring
 * layer answers, in one table (messages.cpp), each with the outcome it reports and where it is
 * shown. The texts are fixed word for word: callers and stored forms may rely on them, which is
 * why near-twins of one outcome ("Variable not found", "Variable Not Found.", "Name not found")
 * are all kept, each where it has always been answered.
 *
 * Code tells failures apart by outcome, never by text: an operation that answers a message
 * answers the table's own text (vartab_message), so vartab_message_outcome knows it by its
 * address. Texts the authoring layer hands out in a vartab_text are copies, for an editor to
 * show; their outcome is the one their table entry gives.
 *
 * Not in this table: the code texts of the code tables ("Integer", "Scalar", "Input Only":
 * codes.cpp), and the reasons of the diagnostic build's lines, which are its own output
 * (exports/diagnostic/reasons.cpp).
 */
#ifndef ORCARUTL_VARTAB_MESSAGES_H
#define ORCARUTL_VARTAB_MESSAGES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a message reports. */
enum {
    VARTAB_OUTCOME_OK = 0,            /* no message: the operation did what was asked */
    VARTAB_OUTCOME_INVALID_TABLE,     /* no table (or one without rows) where one is needed */
    VARTAB_OUTCOME_NOT_LAID_OUT,      /* the table has no tree: its variables are not laid out */
    VARTAB_OUTCOME_MISSING_ARGUMENT,  /* a null argument, or a buffer that can hold nothing */
    VARTAB_OUTCOME_NOT_FOUND,         /* the name and elements designate no variable */
    VARTAB_OUTCOME_STRUCTURE,         /* they designate a structure, which holds no value */
    VARTAB_OUTCOME_OTHER_KIND,        /* the variable is of another kind than the operation's */
    VARTAB_OUTCOME_OUT_OF_MEMORY,     /* memory ran out (what changed is said by the operation) */
    VARTAB_OUTCOME_TOO_MANY_ELEMENTS, /* a count that would make the tree pass a limit */
    VARTAB_OUTCOME_BAD_ROW,           /* a row number outside the rows or the list */
    VARTAB_OUTCOME_BAD_NAME,          /* a name that breaks the naming rules */
    VARTAB_OUTCOME_NAME_EXISTS,       /* a name that an earlier row has */
    VARTAB_OUTCOME_BAD_CELL,          /* a type, dimension, depth or IO that names no code */
    VARTAB_OUTCOME_EMPTY_ROW,         /* a row position without a row record */
    VARTAB_OUTCOME_BAD_PARENT,        /* a row whose depth finds no Struct row to hang in */
    VARTAB_OUTCOME_TOO_DEEP,          /* a depth of VARTAB_MAX_DEPTH or more, which no tree holds */
    VARTAB_OUTCOME_EMPTY_FORM,        /* a form without rows */
    VARTAB_OUTCOME_UNKNOWN            /* a text that is not one of this table's */
};

/* The messages, by the order of the table. */
enum {
    VARTAB_MSG_INVALID_TABLE,
    VARTAB_MSG_INVALID_TABLE_OR_NAME,
    VARTAB_MSG_NOT_INITIALIZED,
    VARTAB_MSG_NOT_INITIALIZED_DOT,
    VARTAB_MSG_MISSING_INFORMATION,
    VARTAB_MSG_INVALID_TEXT_BUFFER,
    VARTAB_MSG_NAME_NOT_FOUND,
    VARTAB_MSG_VARIABLE_NOT_FOUND,
    VARTAB_MSG_VARIABLE_NOT_FOUND_TITLE,
    VARTAB_MSG_CANNOT_SET_STRUCTURE,
    VARTAB_MSG_IS_STRUCTURE,
    VARTAB_MSG_IS_STRUCTURE_DOT,
    VARTAB_MSG_OTHER_KIND,
    VARTAB_MSG_OUT_OF_MEMORY,
    VARTAB_MSG_TOO_MANY_ELEMENTS,
    VARTAB_MSG_ROW_OUT_OF_BOUND,
    VARTAB_MSG_INVALID_ROW,
    VARTAB_MSG_INVALID_ROW_DOT,
    VARTAB_MSG_INVALID_ROW_OR_VALUE,
    VARTAB_MSG_NAME_CHARS,
    VARTAB_MSG_NAME_START,
    VARTAB_MSG_INVALID_NAME,
    VARTAB_MSG_NAME_EXISTS,
    VARTAB_MSG_INVALID_TYPE,
    VARTAB_MSG_INVALID_DIMENSION,
    VARTAB_MSG_INVALID_DEPTH,
    VARTAB_MSG_INVALID_IO,
    VARTAB_MSG_EMPTY_ROW,
    VARTAB_MSG_PARENT_MISSING,
    VARTAB_MSG_PARENT_DEPTH,
    VARTAB_MSG_PARENT_TYPE,
    VARTAB_MSG_DEPTH_TOO_DEEP,
    VARTAB_MSG_EMPTY_FORM,
    VARTAB_MESSAGE_COUNT
};

typedef struct vartab_message_entry {
    int32_t id;      /* its VARTAB_MSG_ value, which is its place in the table */
    int32_t outcome; /* VARTAB_OUTCOME_ */
    const char* text;
} vartab_message_entry;

extern const vartab_message_entry vartab_messages[VARTAB_MESSAGE_COUNT];

/* The text of a message (a VARTAB_MSG_ value), as operations answer it. */
static inline const char* vartab_message(int32_t id) {
    return vartab_messages[id].text;
}

/* The outcome of what an operation answered: VARTAB_OUTCOME_OK for null, the outcome of a text
 * of this table (known by its address), VARTAB_OUTCOME_UNKNOWN for any other text. */
int32_t vartab_message_outcome(const char* message);

#ifdef __cplusplus
}
#endif

#endif
