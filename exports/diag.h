/* Diagnostics of the exported routines. The diagnostic build of the library (compiled with
 * ORCARUTL_DIAGNOSTIC, exports/diagnostic/) writes one line to standard error for every call
 * that fails or is suspicious, and keeps the name of the last routine called where a runner can
 * read it after a crash. In the production build every entry below is an empty inline function:
 * the routines print nothing and pay nothing. The answers are the same in both builds; a
 * diagnostic never changes what a routine does. */
#ifndef ORCARUTL_EXPORTS_DIAG_H
#define ORCARUTL_EXPORTS_DIAG_H

#include <stdint.h>

/* Outcome of a by-name routine, as far as the routine itself knows it. */
enum usrutl_diag_status {
    USRUTL_DIAG_OK = 0,       /* answered 0 */
    USRUTL_DIAG_NO_TABLE,     /* descriptor word 10 names no table */
    USRUTL_DIAG_LONG_NAME,    /* name of 256 characters or more */
    USRUTL_DIAG_LOOKUP,       /* the table's operation answered the message given */
    USRUTL_DIAG_BEYOND_BLOCK, /* the variable's index lies beyond the block's array */
    USRUTL_DIAG_NO_VALUE,     /* USRUTL_SET_INT_PARAM with 99999999 */
    USRUTL_DIAG_OUT_OF_RANGE, /* USRUTL_SET_INT_PARAM with a value beyond 32 bits */
    USRUTL_DIAG_NO_TEXT,      /* USRUTL_SET_HCHAR_PARAM with a length of 0 or less */
    USRUTL_DIAG_LONG_TEXT,    /* a text of 256 characters or more */
    USRUTL_DIAG_NOT_STORED    /* the host did not store the text a set delivered */
};

/* One call of a by-name routine: its name, its name argument and element, and the kind of
 * value it reads or writes (-1: USRUTL_GETVAR, any kind). */
typedef struct usrutl_diag_named_call {
    const char* routine;
    const char* name;
    int64_t name_len;
    const int64_t* element;
    int32_t kind;
} usrutl_diag_named_call;

#if defined(ORCARUTL_DIAGNOSTIC)

/* Every exported routine opens with USRUTL_DIAG_CALL (a by-name routine with
 * USRUTL_DIAG_NAMED_CALL, so that the indexed routines it calls on its way, a write's pushes
 * into the block, are taken as part of it). The record lives until the routine returns. A call
 * made while a call on another thread is still inside the library overlaps it, which the
 * contract forbids (the descriptor is one array): it prints one line naming both routines and
 * is not run (alone is false), so the routine answers the sentinel, or, for a subroutine, does
 * nothing. Calls of the library from inside a call on the same thread (a configuration
 * function asking the host's counts, a value store writing the block) nest and are run. */
struct usrutl_diag_call {
    bool alone;
    usrutl_diag_call(const char* routine, bool named);
    ~usrutl_diag_call();
    usrutl_diag_call(const usrutl_diag_call&) = delete;
    usrutl_diag_call& operator=(const usrutl_diag_call&) = delete;
};

/* The routine names itself as entered (the guard's own step). */
void usrutl_diag_enter(const char* routine);
void usrutl_diag_enter_named(const char* routine);
/* A by-name routine reports how it ended; index is the variable's index in its array when the
 * status is USRUTL_DIAG_BEYOND_BLOCK or USRUTL_DIAG_OK. */
void usrutl_diag_named(const usrutl_diag_named_call* call, int32_t status, const char* message,
                       int64_t index);
/* The routine last entered was handed an index outside 1..count of the block's array named
 * ("integer", "real", "subroutine", "string"). */
void usrutl_diag_index(const char* array, int64_t index, int64_t count);

#else

/* The production build neither counts nor prints: every call runs. */
struct usrutl_diag_call {
    static constexpr bool alone = true;
    constexpr usrutl_diag_call(const char*, bool) {}
};
inline void usrutl_diag_named(const usrutl_diag_named_call*, int32_t, const char*, int64_t) {}
inline void usrutl_diag_index(const char*, int64_t, int64_t) {}

#endif

/* Whether the by-name routines take their flat road (by_name.h): the production build does; the
 * diagnostic build answers every call by the general road, whose outcomes its lines report. */
#if defined(ORCARUTL_DIAGNOSTIC)
constexpr bool usrutl_flat_road = false;
#else
constexpr bool usrutl_flat_road = true;
#endif

/* Opens an exported routine; the arguments after the name are what it answers when its call
 * overlaps another (none for a subroutine). */
#define USRUTL_DIAG_CALL(routine, ...)                                                             \
    const usrutl_diag_call usrutl_diag_call_(routine, false);                                      \
    if (!usrutl_diag_call_.alone) return __VA_ARGS__
#define USRUTL_DIAG_NAMED_CALL(routine, ...)                                                       \
    const usrutl_diag_call usrutl_diag_call_(routine, true);                                       \
    if (!usrutl_diag_call_.alone) return __VA_ARGS__

#endif
