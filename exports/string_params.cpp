// String parameters of the current block: each is a Hollerith string in a plex area of its
// own, named by a handle in the block's string array. Readers answer length 0 for an index
// outside 1..count or a parameter without an area; writers then change and allocate nothing.
// A negative length to a writer changes nothing; a negative limit to a reader is taken as 0.
#include <stdlib.h>

#include "exports/diag.h"
#include "exports/host_limits.h"
#include "exports/string_area.h"
#include "exports/work_words.h"

namespace {

int64_t* string_element(int64_t index) {
    const int64_t count = usrutl_descriptor(USRUTL_STRING_COUNT_WORD);
    int64_t* w = usrutl_block_element(count, usrutl_descriptor(USRUTL_STRING_BASE_WORD), index);
    if (!w) usrutl_diag_index("string", index, count);
    return w;
}

int64_t nonnegative(int64_t v) {
    return v < 0 ? 0 : v;
}

// Makes string parameter index's area hold nw words, reusing, resizing or allocating it;
// answers its first word, or null when there is nothing to write into. Every answer of the host
// is checked before it is used: the outputs are cleared before each call, and a handle of 0 or
// the sentinel or a location below 1 is a failure, after which nothing is written (a new handle
// that failed never reaches the string array).
int64_t* prepare_area(int64_t index, int64_t length, int64_t* nw) {
    int64_t* element = string_element(index);
    if (length < 0 || !element) return nullptr;
    *nw = length / 4 + (length % 4 != 0 ? 1 : 0);
    if (*nw > USRUTL_MAX_AREA_WORDS) return nullptr;
    usrutl_work[0] = *element;
    usrutl_work[1] = *nw;
    usrutl_work[2] = 0;
    if (usrutl_names_area(usrutl_work[0])) {
        if (DMS_LENTHI(&usrutl_work[0]) == *nw)
            usrutl_work[2] = DMS_LOCATI(&usrutl_work[0]);
        else
            DMS_RALOCI(&usrutl_work[0], &usrutl_work[1], &usrutl_work[2]);
    } else {
        usrutl_work[0] = 0;
        DMS_ERRTWO[DMS_ERRTWO_ALLOC_WORD - 1] = 1;
        DMS_VMM2[DMS_VMM2_ALLOC_WORD - 1] = 1;
        DMS_ALLOCI(&usrutl_work[1], &usrutl_work[0], &usrutl_work[2]);
        DMS_VMM2[DMS_VMM2_ALLOC_WORD - 1] = 4;
        DMS_ERRTWO[DMS_ERRTWO_ALLOC_WORD - 1] = 0;
        if (!usrutl_names_area(usrutl_work[0]) || usrutl_work[2] < 1) return nullptr;
        *element = usrutl_work[0];
    }
    if (usrutl_work[2] < 1) return nullptr;
    if (*nw > 0 && !usrutl_plex_word(usrutl_work[2], *nw - 1)) return nullptr;
    return usrutl_plex_word(usrutl_work[2], 0);
}

} // namespace

bool usrutl_find_string_area(int64_t index, usrutl_string_area* area) {
    int64_t* element = string_element(index);
    if (!element || !usrutl_names_area(*element)) return false;
    usrutl_work[0] = *element;
    int64_t loc = DMS_LOCATI(&usrutl_work[0]);
    int64_t n = DMS_LENTHI(&usrutl_work[0]);
    if (n < 0 || n > USRUTL_MAX_AREA_WORDS || loc < 1 || (n > 0 && !usrutl_plex_word(loc, n - 1)))
        return false;
    area->loc = loc;
    area->n = n;
    return true;
}

int64_t usrutl_stored_length(const usrutl_string_area* area) {
    int64_t n = area->n;
    if (n <= 0) return 0;
    usrutl_work[1] = DMS_PLEX[area->loc + n - 2];
    usrutl_work[2] = usrutl_blank_word;
    int64_t low = usrutl_lowbyte();
    for (int64_t p = 4; p >= 1; p--) {
        DMS_MVBYT(&usrutl_work[1], &p, &usrutl_work[2], &low);
        if (usrutl_work[2] != usrutl_blank_word) return 4 * n - 4 + p;
    }
    return 4 * n;
}

int64_t usrutl_read_chars(const usrutl_string_area* area, char* text, int64_t limit) {
    int64_t k = 4 * area->n < limit ? 4 * area->n : limit;
    int64_t low = usrutl_lowbyte();
    for (int64_t p = 1; p <= k; p++) {
        usrutl_work[1] = 0;
        DMS_MVBYT(&DMS_PLEX[area->loc - 1], &p, &usrutl_work[1], &low);
        text[p - 1] = (char)(unsigned char)(usrutl_work[1] & 0xFF);
    }
    int64_t t = k;
    while (t > 0 && text[t - 1] == usrutl_blank_char)
        t--;
    return t;
}

extern "C" {

ORCARUTL_API void USRUTL_NUMSTR(int64_t* count) {
    USRUTL_DIAG_CALL("USRUTL_NUMSTR");
    *count = usrutl_descriptor(USRUTL_STRING_COUNT_WORD);
}

ORCARUTL_API void USRUTL_GETHSTR(int64_t* index, int64_t* words, int64_t* word_limit,
                                 int64_t* length) {
    USRUTL_DIAG_CALL("USRUTL_GETHSTR");
    usrutl_string_area area;
    if (!usrutl_find_string_area(*index, &area)) {
        *length = 0;
        return;
    }
    *length = usrutl_stored_length(&area);
    int64_t c = nonnegative(*word_limit);
    if (c > area.n) c = area.n;
    for (int64_t i = 0; i < c; i++)
        words[i] = DMS_PLEX[area.loc - 1 + i];
}

ORCARUTL_API void USRUTL_GETCSTR(int64_t* index, char* text, int64_t* char_limit, int64_t* length,
                                 int64_t text_len) {
    USRUTL_DIAG_CALL("USRUTL_GETCSTR");
    // The character limit bounds the copy, and so does the caller's variable when its length
    // is known (above 0): a limit beyond it never writes past the text.
    usrutl_string_area area;
    int64_t limit = nonnegative(*char_limit);
    if (text_len > 0 && limit > text_len) limit = text_len;
    if (!usrutl_find_string_area(*index, &area))
        *length = 0;
    else if (limit == 0)
        *length = usrutl_stored_length(&area);
    else
        *length = usrutl_read_chars(&area, text, limit);
}

ORCARUTL_API void USRUTL_SETHSTR(int64_t* index, int64_t* words, int64_t* length) {
    USRUTL_DIAG_CALL("USRUTL_SETHSTR");
    int64_t nw = 0;
    int64_t* area = prepare_area(*index, *length, &nw);
    if (!area) return;
    for (int64_t i = 0; i < nw; i++)
        area[i] = words[i];
    int64_t r = *length % 4;
    if (r > 0) {
        usrutl_work[1] = usrutl_blank_word;
        for (int64_t p = 1; p <= r; p++)
            DMS_MVBYT(&words[nw - 1], &p, &usrutl_work[1], &p);
        area[nw - 1] = usrutl_work[1];
    }
}

ORCARUTL_API void USRUTL_SETCSTR(int64_t* index, const char* text, int64_t* length,
                                 int64_t text_len) {
    USRUTL_DIAG_CALL("USRUTL_SETCSTR");
    // The length argument says how many characters to store. Positions past the caller's
    // variable (when its length is known, above 0) are stored as blanks, as a character
    // variable reads beyond its end, rather than read from memory the caller does not own.
    int64_t nw = 0;
    int64_t* area = prepare_area(*index, *length, &nw);
    if (!area) return;
    if (nw >= 1) area[nw - 1] = usrutl_blank_word;
    int64_t low = usrutl_lowbyte();
    for (int64_t p = 1; p <= *length; p++) {
        usrutl_work[1] =
            (text_len > 0 && p > text_len) ? usrutl_blank_char : (unsigned char)text[p - 1];
        DMS_MVBYT(&usrutl_work[1], &low, area, &p);
    }
}

ORCARUTL_API int32_t usrutl_get_str_len(int32_t index) {
    USRUTL_DIAG_CALL("usrutl_get_str_len", 0);
    int64_t idx = index, limit = 0, length = 0, unused = 0;
    USRUTL_GETHSTR(&idx, &unused, &limit, &length);
    return length > INT32_MAX ? INT32_MAX : (int32_t)length;
}

ORCARUTL_API char* usrutl_get_str(int32_t index) {
    USRUTL_DIAG_CALL("usrutl_get_str", nullptr);
    int64_t length = usrutl_get_str_len(index);
    if (length <= 0) return nullptr;
    int64_t nwords = length / 4 + 1;
    char* text = (char*)malloc((size_t)length + 1);
    int64_t* words = (int64_t*)malloc((size_t)nwords * sizeof(int64_t));
    if (!text || !words) {
        free(text);
        free(words);
        return nullptr;
    }
    int64_t idx = index, again = 0;
    USRUTL_GETHSTR(&idx, words, &nwords, &again);
    // The text buffer holds length characters; never hand the host more.
    if (again < 0 || again > length) again = length;
    rto_int2str_c(text, words, again, 1);
    text[again] = '\0';
    free(words);
    return text;
}

ORCARUTL_API void usrutl_free_str(char* text) {
    USRUTL_DIAG_CALL("usrutl_free_str");
    if (text) free(text);
}

ORCARUTL_FORTRAN_NAME(USRUTL_NUMSTR, usrutl_numstr_)
ORCARUTL_FORTRAN_NAME(USRUTL_GETHSTR, usrutl_gethstr_)
ORCARUTL_FORTRAN_NAME(USRUTL_GETCSTR, usrutl_getcstr_)
ORCARUTL_FORTRAN_NAME(USRUTL_SETHSTR, usrutl_sethstr_)
ORCARUTL_FORTRAN_NAME(USRUTL_SETCSTR, usrutl_setcstr_)

} // extern "C"
