/* The string area of one string parameter and its two reading rules, shared by the indexed
 * string routines and the by-name readers. */
#ifndef ORCARUTL_EXPORTS_STRING_AREA_H
#define ORCARUTL_EXPORTS_STRING_AREA_H

#include <stdint.h>

/* Plex words loc .. loc + n - 1 (n >= 0, loc >= 1). */
typedef struct usrutl_string_area {
    int64_t loc;
    int64_t n;
} usrutl_string_area;

/* The area of string parameter index; false when the index lies outside 1..count, the
 * parameter holds no handle, or the host's answer names no usable run of plex words. */
bool usrutl_find_string_area(int64_t index, usrutl_string_area* area);
/* Stored length by last-word trim: 4n less the blanks ending the last word, except that an
 * all-blank last word counts in full. */
int64_t usrutl_stored_length(const usrutl_string_area* area);
/* Copies up to limit (>= 0) characters of the area into text and answers their length by
 * full trim (trailing blanks dropped; they stay in text). Text past the copied ones is not
 * touched. */
int64_t usrutl_read_chars(const usrutl_string_area* area, char* text, int64_t limit);

#endif
