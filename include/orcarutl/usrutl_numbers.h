/* orcarutl: the numbers of the library's interface with the host, named once: the words of the
 * block descriptor, the codes of USRUTL_SYMSIZ, the kinds of value and the columns of a
 * configuration function. usrutl.h includes it. The numbers of the host data manager itself
 * (words of its commons, the packings, the words of its records) are in host/dms.h.
 */
#ifndef ORCARUTL_USRUTL_NUMBERS_H
#define ORCARUTL_USRUTL_NUMBERS_H

/* ---- The block descriptor USRUTL_CUSRUTL. Words are numbered from 1: word w is element
 * USRUTL_CUSRUTL[w - 1]. The host writes them for the block whose model runs. */
#define USRUTL_CUSRUTL_WORDS 12
enum {
    USRUTL_STRING_COUNT_WORD = 1, /* number of string parameters */
    USRUTL_STRING_BASE_WORD = 2,  /* plex base of the string array (one area handle each) */
    USRUTL_SUB_COUNT_WORD = 3,    /* number of subroutine entries */
    USRUTL_SUB_BASE_WORD = 4,     /* plex base of the subroutine array */
    USRUTL_INT_COUNT_WORD = 5,    /* number of integer parameters */
    USRUTL_INT_BASE_WORD = 6,     /* plex base of the integer array */
    USRUTL_REAL_COUNT_WORD = 7,   /* number of real parameters */
    USRUTL_REAL_BASE_WORD = 8,    /* plex base of the real array */
    USRUTL_EXCEL_WORD = 9,        /* handle of the Excel text area (0 or the sentinel: none) */
    USRUTL_TABLE_WORD = 10        /* current variable table, as USRUTL_SETCONFIG returned it */
    /* 11, 12 reserved */
};

/* ---- Codes of USRUTL_SYMSIZ(block, code). A row's dimension code that the host answers is
 * one of these too (vartab.h, VARTAB_DIM_). */
enum {
    USRUTL_QUERY_COMPONENTS = -2,       /* number of components */
    USRUTL_QUERY_INLETS = -13,          /* inlets of the block: all of them */
    USRUTL_QUERY_MATERIAL_INLETS = -14, /* material inlets */
    USRUTL_QUERY_HEAT_INLETS = -15,     /* heat inlets */
    USRUTL_QUERY_WORK_INLETS = -16,     /* work inlets */
    USRUTL_QUERY_OUTLETS = -23,         /* outlets: all of them */
    USRUTL_QUERY_MATERIAL_OUTLETS = -24,
    USRUTL_QUERY_HEAT_OUTLETS = -25,
    USRUTL_QUERY_WORK_OUTLETS = -26,
    USRUTL_QUERY_PACKING = -50 /* the low-byte position of the host's words, one of: */
};

/* ---- The low-byte position (USRUTL_QUERY_PACKING, DMS_GLOBAL word 37): the character place
 * that a word's lowest-order byte takes, which tells how four characters pack into a word. */
enum {
    USRUTL_PACKING_MEMORY = 1, /* characters in memory order (a little-endian machine) */
    USRUTL_PACKING_INTEGER = 4 /* places 1..4 are bits 31-24 .. 7-0 of the word's value */
};

/* ---- Kinds of value: the block array a value lives in, and the type codes of the rows that
 * hold values (vartab.h, VARTAB_TYPE_). */
enum {
    USRUTL_KIND_INTEGER = 0, /* the integer array */
    USRUTL_KIND_REAL = 1,    /* the real array */
    USRUTL_KIND_CHAR = 2,    /* the string array */
    USRUTL_KINDS = 3
};

/* ---- A configuration function's answers: IROW 0 asks for the version, IROW 1..NVARS for
 * column ICOL of that row. */
enum {
    USRUTL_VERSION_ROW = 0,
    USRUTL_NAME_COLUMN = 1, /* columns 1..4: four characters of the name each */
    USRUTL_NAME_COLUMNS = 4,
    USRUTL_TYPE_COLUMN = 5,      /* type code */
    USRUTL_DIMENSION_COLUMN = 6, /* dimension code, or the position of the counting row */
    USRUTL_DEPTH_COLUMN = 7,
    USRUTL_IO_COLUMN = 8,
    USRUTL_COLUMNS = 8
};

#endif
