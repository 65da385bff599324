/* The host data manager and host run-time, as this library calls them.
 *
 * Fortran conventions: every argument by reference; integers are 8-byte signed, reals 64-bit;
 * by-value integers (hidden character lengths and the like) are 8-byte. Plex word k (numbered
 * from 1) is DMS_PLEX[k-1]; word w of a common is element w-1.
 *
 * The process that loads liborcarutl.so provides these symbols; the library only references them.
 */
#ifndef ORCARUTL_HOST_DMS_H
#define ORCARUTL_HOST_DMS_H

#include <stdint.h>

/* On Windows these symbols live in the host data manager's DLL. Its users import them (the
 * commons must be declared dllimport: they are reached through their import pointers); the
 * stand-in host, which builds such a DLL, exports them. */
#if defined(_WIN32)
#if defined(ORCARUTL_HOST_BUILDING)
#define ORCARUTL_HOST_API __declspec(dllexport)
#else
#define ORCARUTL_HOST_API __declspec(dllimport)
#endif
#else
#define ORCARUTL_HOST_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

ORCARUTL_HOST_API extern int64_t DMS_PLEX[]; /* the plex: 8-byte integer or real words */
ORCARUTL_HOST_API extern int64_t
    DMS_GLOBAL[]; /* word 8: missing-value sentinel; word 37: low-byte position */
ORCARUTL_HOST_API extern int64_t DMS_NCOMP[];  /* word 1: number of components */
ORCARUTL_HOST_API extern int64_t DMS_ERRTWO[]; /* word 51: 1 just before DMS_ALLOCI, 0 just after */
ORCARUTL_HOST_API extern int64_t DMS_VMM2[];   /* word 7: 1 just before DMS_ALLOCI, 4 just after */
ORCARUTL_HOST_API extern double DMS_RGLOB[];   /* word 1: real missing value */

/* Word numbers (1-based) of the commons the library reads or writes. */
enum {
    DMS_GLOBAL_SENTINEL_WORD = 8,
    DMS_GLOBAL_LOWBYTE_WORD = 37, /* its values: USRUTL_PACKING_ (orcarutl/usrutl_numbers.h) */
    DMS_ERRTWO_ALLOC_WORD = 51,
    DMS_VMM2_ALLOC_WORD = 7
};

/* Words of the host's records that the library reads, as offsets from the location DMS_LOCATM
 * answers (the record at loc: its word at offset k is plex word loc + k). A block's record lists
 * its inlets and then its outlets, the heat and work connections last on each side; a
 * connection's record leads through two areas to its type word ("HEAT", "WORK"). */
enum {
    DMS_BLOCK_INLETS = 16,         /* number of inlets */
    DMS_BLOCK_INLET_LIST = 17,     /* offset of the inlet list in the record */
    DMS_BLOCK_OUTLETS = 18,        /* number of outlets */
    DMS_BLOCK_OUTLET_LIST = 19,    /* offset of the outlet list */
    DMS_BLOCK_INLET_PORTS = 21,    /* heat and work inlets: the list's last entries */
    DMS_BLOCK_OUTLET_PORTS = 22,   /* heat and work outlets */
    DMS_CONNECTION_ATTRIBUTES = 8, /* handle of the connection's attribute area */
    DMS_ATTRIBUTES_TYPE = 12,      /* in that area: handle of the type area */
    DMS_TYPE_WORD = 2              /* in the type area: the type word */
};
/* The type words of heat and work connections: "HEAT" and "WORK" with four blanks, packed in
 * memory order whatever the low-byte position. */
#define DMS_TYPE_HEAT ((int64_t)0x2020202054414548LL)
#define DMS_TYPE_WORK ((int64_t)0x202020204B524F57LL)

ORCARUTL_HOST_API int64_t DMS_LOCATI(int64_t* handle);
ORCARUTL_HOST_API int64_t DMS_LENTHI(int64_t* handle);
ORCARUTL_HOST_API void DMS_ALLOCI(int64_t* nwords, int64_t* handle, int64_t* loc);
ORCARUTL_HOST_API void DMS_RALOCI(int64_t* handle, int64_t* nwords, int64_t* loc);
ORCARUTL_HOST_API void DMS_ATFREE(int64_t* handle);
ORCARUTL_HOST_API void DMS_MVBYT(int64_t* src, int64_t* srcpos, int64_t* dst, int64_t* dstpos);
ORCARUTL_HOST_API void DMS_INT2CS(int64_t* nwords, int64_t* words, int64_t* work, char* text,
                                  int64_t textlen);
ORCARUTL_HOST_API void DMS_LOCATM(int64_t* id, int64_t* loc, int64_t* out2, int64_t* out3);
ORCARUTL_HOST_API void rto_int2str_c(char* text, int64_t* words, int64_t nchars, int64_t one);

#ifdef __cplusplus
}
#endif

#endif
