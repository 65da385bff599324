// The stand-in host's character moves: one character between packed strings, words to a
// character variable, words to a byte string. Each honours the packing of DMS_GLOBAL word 37.
#include <string.h>

#include "host/standin/standin.h"
#include "host/standin/standin_internal.h"

namespace {

bool integer_order() {
    return DMS_GLOBAL[DMS_GLOBAL_LOWBYTE_WORD - 1] == STANDIN_PACK_INTEGER;
}

constexpr int64_t blank_word = 0x2020202020202020LL;

} // namespace

unsigned char standin_get_char(const int64_t* words, int64_t p) {
    const int64_t* w = words + (p - 1) / 4;
    int place = (int)((p - 1) % 4);
    if (integer_order()) return (unsigned char)((uint64_t)*w >> (24 - 8 * place));
    unsigned char bytes[8];
    memcpy(bytes, w, 8);
    return bytes[place];
}

void standin_put_char(int64_t* words, int64_t p, unsigned char c) {
    int64_t* w = words + (p - 1) / 4;
    int place = (int)((p - 1) % 4);
    if (integer_order()) {
        int shift = 24 - 8 * place;
        uint64_t v = (uint64_t)*w & ~((uint64_t)0xFF << shift);
        *w = (int64_t)(v | ((uint64_t)c << shift));
        return;
    }
    unsigned char bytes[8];
    memcpy(bytes, w, 8);
    bytes[place] = c;
    memcpy(w, bytes, 8);
}

extern "C" {

void standin_pack(const char* text, int64_t len, int64_t* words, int64_t nwords) {
    for (int64_t i = 0; i < nwords; i++)
        words[i] = blank_word;
    for (int64_t p = 1; p <= len && p <= 4 * nwords; p++)
        standin_put_char(words, p, (unsigned char)text[p - 1]);
}

void standin_unpack(const int64_t* words, int64_t nwords, char* text) {
    for (int64_t p = 1; p <= 4 * nwords; p++)
        text[p - 1] = (char)standin_get_char(words, p);
}

// Positions below 1 name no character: the move does nothing.
void DMS_MVBYT(int64_t* src, int64_t* srcpos, int64_t* dst, int64_t* dstpos) {
    if (*srcpos < 1 || *dstpos < 1) return;
    standin_put_char(dst, *dstpos, standin_get_char(src, *srcpos));
}

// Unpacks 4*nwords characters, up to the text's length; positions the words do not reach are
// blank. A count of 0 or less gives an all-blank text.
void DMS_INT2CS(int64_t* nwords, int64_t* words, int64_t* work, char* text, int64_t textlen) {
    (void)work;
    standin_counters().int2cs_calls++;
    // Characters the words hold, counted no further than the text reaches.
    int64_t have = *nwords <= 0 ? 0 : *nwords > textlen / 4 ? textlen : 4 * *nwords;
    for (int64_t p = 1; p <= textlen; p++)
        text[p - 1] = p <= have ? (char)standin_get_char(words, p) : ' ';
}

void rto_int2str_c(char* text, int64_t* words, int64_t nchars, int64_t one) {
    (void)one;
    for (int64_t p = 1; p <= nchars; p++)
        text[p - 1] = (char)standin_get_char(words, p);
}

} // extern "C"
