/* orcarutl: utility routines for user models of a flowsheet simulation host.
 *
 * Calling convention of the USRUTL_ routines (the host's Fortran convention):
 *   - every argument is passed by reference;
 *   - integers are 8-byte signed (int64_t), reals are 64-bit (double);
 *   - a character argument adds its length, an 8-byte integer passed by value, after all
 *     listed arguments, in the order of the character arguments;
 *   - USRUTL_SYMSIZ, USRUTL_SETCONFIG, USRUTL_DELCONFIG and the nine by-name routines are
 *     integer functions returning int64_t; the other USRUTL_ routines are subroutines;
 *   - indices are 1-based; an index outside 1..count is answered quietly (see each routine).
 * Each USRUTL_ routine is also exported under its gfortran name (lower case with a trailing
 * underscore), so Fortran models compiled with -fdefault-integer-8 call it by its plain name.
 * The usrutl_ routines take and return plain C values.
 *
 * Calls into the library must not overlap: it shares static work words and the plex.
 */
#ifndef ORCARUTL_USRUTL_H
#define ORCARUTL_USRUTL_H

#include <stdint.h>

#include "usrutl_numbers.h"

#if defined(_WIN32)
#if defined(ORCARUTL_BUILDING)
#define ORCARUTL_API __declspec(dllexport)
#else
#define ORCARUTL_API __declspec(dllimport)
#endif
#else
#define ORCARUTL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Block descriptor, written by the host for the block whose model runs; the library only reads
 * it. Its words are named in usrutl_numbers.h (USRUTL_..._WORD, numbered from 1: word w is
 * element w-1 here): the counts and plex bases of the string, subroutine, integer and real
 * arrays (words 1-8), the handle of the Excel text area (9; 0 or the missing-value sentinel:
 * none), the current variable table as USRUTL_SETCONFIG returned it (10; the sentinel: none);
 * 11 and 12 are reserved. A Fortran host declares it with BIND(C, NAME='USRUTL_CUSRUTL'). */
ORCARUTL_API extern int64_t USRUTL_CUSRUTL[USRUTL_CUSRUTL_WORDS];

/* ---- Block arrays. Getters leave the output unchanged for an index outside 1..count,
 * setters change nothing; USRUTL_GETSUB gives 0. Words are copied whole (reals as bit patterns). */
ORCARUTL_API void USRUTL_NUMINTS(int64_t* count);
ORCARUTL_API void USRUTL_GETINT(int64_t* index, int64_t* value);
ORCARUTL_API void USRUTL_SETINT(int64_t* index, int64_t* value);
ORCARUTL_API void USRUTL_NUMREALS(int64_t* count);
ORCARUTL_API void USRUTL_GETREAL(int64_t* index, double* value);
ORCARUTL_API void USRUTL_SETREAL(int64_t* index, double* value);
ORCARUTL_API void USRUTL_NUMSUBS(int64_t* count);
ORCARUTL_API void USRUTL_GETSUB(int64_t* index, int64_t* entry);

/* ---- Hollerith strings: four characters to an 8-byte word, blank padded. */
/* Unpacks words first..last into text (DMS_INT2CS decides the fill). */
ORCARUTL_API void USRUTL_HTOCHAR(int64_t* words, int64_t* last, int64_t* first, char* text,
                                 int64_t text_len);
/* Packs text into words 1..nwords (blank words first; characters past 4*nwords dropped). */
ORCARUTL_API void USRUTL_CHARTOH(const char* text, int64_t* words, int64_t* nwords,
                                 int64_t text_len);

/* ---- String parameters. An index outside 1..count, or a parameter without a string area,
 * reads as length 0; writers change and allocate nothing for it. A negative length to a writer
 * changes nothing; a negative limit to a reader is taken as 0. */
ORCARUTL_API void USRUTL_NUMSTR(int64_t* count);
/* length := stored length (last-word trim); copies at most *word_limit words. */
ORCARUTL_API void USRUTL_GETHSTR(int64_t* index, int64_t* words, int64_t* word_limit,
                                 int64_t* length);
/* char_limit 0: the stored length only; else up to char_limit characters, length by full trim. */
ORCARUTL_API void USRUTL_GETCSTR(int64_t* index, char* text, int64_t* char_limit, int64_t* length,
                                 int64_t text_len);
ORCARUTL_API void USRUTL_SETHSTR(int64_t* index, int64_t* words, int64_t* length);
ORCARUTL_API void USRUTL_SETCSTR(int64_t* index, const char* text, int64_t* length,
                                 int64_t text_len);
/* For C callers: the stored length (0 when none), and a new NUL-terminated copy of the string
 * (null when there is none or a buffer cannot be allocated), released with usrutl_free_str. */
ORCARUTL_API int32_t usrutl_get_str_len(int32_t index);
ORCARUTL_API char* usrutl_get_str(int32_t index);
ORCARUTL_API void usrutl_free_str(char* text);

/* ---- Host queries. */
/* Codes: -50 low-byte position (packing), -2 components, -13..-16 inlets (all, material, heat,
 * work), -23..-26 outlets (the same); any other code -1. block is the host's identifier word. */
ORCARUTL_API int64_t USRUTL_SYMSIZ(int64_t* block, int64_t* code);
/* The block's Excel text as a Hollerith string and its length by full trim. There is no
 * capacity argument: the caller's array must hold the whole area of the Excel text. */
ORCARUTL_API void USRUTL_GETEXCEL(int64_t* words, int64_t* length);

/* ---- Variable configuration. */
/* A configuration function: sets *nvars on every call; irow 0 answers the version, irow 1..nvars
 * answers column icol (1..8) of that row. */
typedef int64_t (*usrutl_config_function)(int64_t* nvars, int64_t* icol, int64_t* irow);
/* A table value that names no live table (0 among them) creates a table from the function whose
 * entry address *function holds; a live table is rebuilt. Answers the table's handle (positive;
 * it names this table for the life of the process, and no table once released), -1 on a
 * version mismatch, 0 when the table cannot be created. int_values and real_values hold the initial values of the
 * integer and real leaves in slot order (99999999: no value), one entry per leaf at least. */
ORCARUTL_API int64_t USRUTL_SETCONFIG(int64_t* table, int64_t* block, int64_t* function,
                                      int64_t* expected_version, int64_t* int_values,
                                      double* real_values);
ORCARUTL_API int64_t USRUTL_DELCONFIG(int64_t* table);

/* ---- Named access. Each answers 0 (USRUTL_GETVAR: the 1-based index in the array of the
 * variable's kind), or the missing-value sentinel on any failure, writing no output then.
 * name: the variable's own member name, taken up to its length or a NUL, below 256
 * characters; element: one element number counted from 1, ignored outside arrays. */
ORCARUTL_API int64_t USRUTL_GETVAR(const char* name, int64_t* element, int64_t name_len);
ORCARUTL_API int64_t USRUTL_GET_REAL_PARAM(const char* name, int64_t* element, double* value,
                                           int64_t name_len);
ORCARUTL_API int64_t USRUTL_GET_INT_PARAM(const char* name, int64_t* element, int64_t* value,
                                          int64_t name_len);
ORCARUTL_API int64_t USRUTL_GET_CHAR_PARAM(const char* name, int64_t* element, char* text,
                                           int64_t* length, int64_t name_len, int64_t text_len);
ORCARUTL_API int64_t USRUTL_GET_HCHAR_PARAM(const char* name, int64_t* element, int64_t* words,
                                            int64_t* word_limit, int64_t* length, int64_t name_len);
ORCARUTL_API int64_t USRUTL_SET_REAL_PARAM(const char* name, int64_t* element, double* value,
                                           int64_t name_len);
ORCARUTL_API int64_t USRUTL_SET_INT_PARAM(const char* name, int64_t* element, int64_t* value,
                                          int64_t name_len);
ORCARUTL_API int64_t USRUTL_SET_CHAR_PARAM(const char* name, int64_t* element, const char* text,
                                           int64_t name_len, int64_t text_len);
ORCARUTL_API int64_t USRUTL_SET_HCHAR_PARAM(const char* name, int64_t* element, int64_t* words,
                                            int64_t* length, int64_t name_len);

#ifdef __cplusplus
}
#endif

#endif
