// Conversions between a character variable and a Hollerith string. Every character goes in
// through DMS_MVBYT, so the host's packing decides where it lands.
#include "exports/diag.h"
#include "exports/work_words.h"

extern "C" {

ORCARUTL_API void USRUTL_CHARTOH(const char* text, int64_t* words, int64_t* nwords,
                                 int64_t text_len) {
    USRUTL_DIAG_CALL("USRUTL_CHARTOH");
    int64_t n = *nwords;
    if (n <= 0) return;
    for (int64_t i = 0; i < n; i++)
        words[i] = usrutl_blank_word;
    // 4 * n cannot be formed for absurd counts; no text is that long anyway.
    int64_t m = n > text_len / 4 ? text_len : 4 * n;
    int64_t low = usrutl_lowbyte();
    for (int64_t p = 1; p <= m; p++) {
        usrutl_work[0] = (unsigned char)text[p - 1];
        DMS_MVBYT(&usrutl_work[0], &low, words, &p);
    }
}

// Words first..last go to DMS_INT2CS, which decides how the text is filled. A first word
// below 1 lies outside the caller's words: the host is then handed no words at all; with
// last below first the host gets the count as it is, and no word of the caller's array.
ORCARUTL_API void USRUTL_HTOCHAR(int64_t* words, int64_t* last, int64_t* first, char* text,
                                 int64_t text_len) {
    USRUTL_DIAG_CALL("USRUTL_HTOCHAR");
    int64_t count = 0;
    int64_t* from = words;
    if (*first >= 1 && !__builtin_sub_overflow(*last, *first - 1, &count)) {
        if (count > 0) from = words + (*first - 1);
    } else {
        count = 0;
    }
    usrutl_work[0] = 0;
    DMS_INT2CS(&count, from, &usrutl_work[0], text, text_len);
}

ORCARUTL_FORTRAN_NAME(USRUTL_CHARTOH, usrutl_chartoh_)
ORCARUTL_FORTRAN_NAME(USRUTL_HTOCHAR, usrutl_htochar_)

} // extern "C"
