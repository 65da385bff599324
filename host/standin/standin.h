/* The stand-in host: a small data manager and run-time in place of the host's closed
 * libraries, for tests, examples and tools. It defines every common and function of
 * host/dms.h and adds the setup API below.
 *
 * Plex areas are placed by a bump allocator behind one guard word each; every resize moves the
 * area (so a location kept across a resize is caught) and poisons the words it left. Handles
 * are small positive numbers that are never reused until the next reset; 0 and the sentinel
 * name no area (DMS_LOCATI and DMS_LENTHI answer 0 for them, and for unknown handles).
 *
 * Packing (DMS_GLOBAL word 37): 1 = memory order (place q is byte q-1 in memory), 4 = integer
 * order (places 1..4 are bits 31-24 .. 7-0 of the word's value).
 */
#ifndef ORCARUTL_HOST_STANDIN_STANDIN_H
#define ORCARUTL_HOST_STANDIN_STANDIN_H

#include <stdint.h>

#include "../dms.h" /* host/dms.h, here and as installed */
#include "orcarutl/usrutl_numbers.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    STANDIN_PLEX_WORDS = 1 << 22,
    STANDIN_PACK_MEMORY = USRUTL_PACKING_MEMORY,
    STANDIN_PACK_INTEGER = USRUTL_PACKING_INTEGER,
    STANDIN_DEFAULT_SENTINEL = -987654321,
    STANDIN_MAX_AREAS = 1 << 16 /* handles lie in 1 .. STANDIN_MAX_AREAS - 1 */
};

/* The value that fills words an area left behind on a resize or free, and guard words. */
#define STANDIN_POISON ((int64_t)0x5A5A5A5AA5A5A5A5LL)
#define STANDIN_GUARD ((int64_t)0x6B6B6B6BB6B6B6B6LL)

/* Clears the plex, every area, record and counter, and sets the commons: word 37 of
 * DMS_GLOBAL := packing, word 8 := sentinel, word 1 of DMS_NCOMP := components. */
ORCARUTL_HOST_API void standin_reset(int64_t packing, int64_t sentinel, int64_t components);

/* A new area of nwords words (contents zero); answers its handle and, if loc is not null, its
 * first word. Not counted as a DMS_ALLOCI call. Handle 0 when the plex is full. */
ORCARUTL_HOST_API int64_t standin_make_area(int64_t nwords, int64_t* loc);
/* A run of nwords zero words that is no area (for block arrays and records); its first word. */
ORCARUTL_HOST_API int64_t standin_alloc_words(int64_t nwords);

/* What the library did through the data manager since the last reset. */
typedef struct standin_stats {
    int64_t alloc_calls;   /* DMS_ALLOCI calls */
    int64_t realloc_calls; /* DMS_RALOCI calls */
    int64_t free_calls;    /* DMS_ATFREE calls */
    int64_t live_areas;    /* areas alive now, including those made by standin_make_area */
    int64_t errtwo_seen;   /* DMS_ERRTWO word 51 as the last DMS_ALLOCI saw it */
    int64_t vmm2_seen;     /* DMS_VMM2 word 7 as the last DMS_ALLOCI saw it */
    int64_t int2cs_calls;  /* DMS_INT2CS calls */
    /* The argument addresses of the last DMS_LOCATI, DMS_LENTHI and DMS_LOCATM calls, so that
     * tests can tell which variable the library handed over by reference. */
    const int64_t* locati_arg;
    const int64_t* lenthi_arg;
    const int64_t* locatm_arg;
} standin_stats;
ORCARUTL_HOST_API standin_stats standin_get_stats(void);
/* Number of guard words (one after each area and each run) that no longer hold their value. */
ORCARUTL_HOST_API int64_t standin_broken_guards(void);

/* Faults of a failing host, for tests; standin_reset turns them all off. */
enum {
    STANDIN_ALLOC_WORKS = 0,
    /* DMS_ALLOCI and DMS_RALOCI fail and leave their output arguments as they were. */
    STANDIN_ALLOC_FAILS_SILENTLY = 1,
    /* DMS_ALLOCI fails answering the sentinel handle and location 0; DMS_RALOCI location 0. */
    STANDIN_ALLOC_FAILS_WITH_SENTINEL = 2
};
typedef struct standin_faults {
    int32_t alloc;         /* one of the STANDIN_ALLOC_ values */
    int32_t plex_full;     /* 1: no new area or run can be had, as in a full plex */
    int64_t length_answer; /* not 0: DMS_LENTHI answers this for every area it knows */
} standin_faults;
ORCARUTL_HOST_API void standin_set_faults(const standin_faults* faults);

/* Hollerith packing under the packing in force: text[0..len) into nwords words (each started
 * from the blank word, characters past 4*nwords dropped), and back (4*nwords characters). */
ORCARUTL_HOST_API void standin_pack(const char* text, int64_t len, int64_t* words, int64_t nwords);
ORCARUTL_HOST_API void standin_unpack(const int64_t* words, int64_t nwords, char* text);

/* Writes a block descriptor (callers pass USRUTL_CUSRUTL): string, subroutine, integer and
 * real arrays of the given counts at fresh plex bases, all elements zero except the string
 * handles, which hold the sentinel (no string); word 9 (Excel text) and word 10 (table) hold
 * the sentinel. */
ORCARUTL_HOST_API void standin_write_descriptor(int64_t* descriptor, int64_t nstrings,
                                                int64_t nsubs, int64_t nints, int64_t nreals);
/* A new area holding text (ceil(len/4) words, packed) whose handle goes into string element
 * index of the descriptor's string array; answers the handle. */
ORCARUTL_HOST_API int64_t standin_set_string(const int64_t* descriptor, int64_t index,
                                             const char* text, int64_t len);
/* The same for the Excel text: its handle goes into word 9. */
ORCARUTL_HOST_API int64_t standin_set_excel(int64_t* descriptor, const char* text, int64_t len);

/* Type words of connections, always in memory-order packing as the host keeps them. */
#define STANDIN_TYPE_HEAT DMS_TYPE_HEAT
#define STANDIN_TYPE_WORK DMS_TYPE_WORK
#define STANDIN_TYPE_MATERIAL ((int64_t)0x4C4149524554414DLL)

/* A connection record whose chain (record S, P(S+8) -> area A, P(A+12) -> area T) ends in the
 * type word P(T+2); answers the connection's identifier for DMS_LOCATM. */
ORCARUTL_HOST_API int64_t standin_make_port(int64_t type_word);
/* A block record with the given inlet and outlet identifiers, of which the last nin_hw and
 * nout_hw are heat and work connections (the record holds the counts as given); answers the
 * block's identifier for DMS_LOCATM. */
ORCARUTL_HOST_API int64_t standin_make_block(int64_t nin, const int64_t* inlets, int64_t nin_hw,
                                             int64_t nout, const int64_t* outlets, int64_t nout_hw);
/* The plex index of a record by identifier (0 for an unknown identifier). */
ORCARUTL_HOST_API int64_t standin_record(int64_t id);

#ifdef __cplusplus
}
#endif

#endif
