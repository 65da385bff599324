// The host side of a variable table: element counts from the host's answers, and slot values
// written into the current block's arrays through the indexed routines. Apart from the shared
// static words it uses only exported routines and the host's interface, so that tests can
// compile it beside the shared library and drive it against the stand-in host.
#include "exports/block_store.h"

#include <stdlib.h>
#include <string.h>

#include "exports/work_words.h"

namespace {

// The text as ceil(len/4) Hollerith words in the host's packing, blanks after its end.
void build_words(const char* text, int64_t len, int64_t* words) {
    int64_t code = USRUTL_QUERY_PACKING, block = 0;
    const bool integer_order = USRUTL_SYMSIZ(&block, &code) == USRUTL_PACKING_INTEGER;
    const int64_t nw = (len + 3) / 4;
    for (int64_t w = 0; w < nw; ++w) {
        if (!integer_order) {
            words[w] = usrutl_blank_word;
            const int64_t n = len - 4 * w < 4 ? len - 4 * w : 4;
            memcpy(&words[w], text + 4 * w, static_cast<size_t>(n));
            continue;
        }
        uint64_t v = 0;
        for (int q = 0; q < 4; ++q) {
            const int64_t p = 4 * w + q;
            const uint64_t c = p < len ? static_cast<unsigned char>(text[p]) : 0x20u;
            v |= c << usrutl_shift_table[q];
        }
        words[w] = static_cast<int64_t>(v);
    }
}

// Texts up to this many words are packed on the stack, so every text that a by-name routine
// can set (at most 255 characters) reaches the block without a heap allocation that could fail
// unseen: the value store cannot report a failure to its caller.
constexpr int64_t stack_words = 64;

void store_text(int64_t element, const char* text) {
    int64_t len = static_cast<int64_t>(strlen(text));
    const int64_t nw = (len + 3) / 4;
    int64_t local[stack_words];
    int64_t* words = local;
    if (nw > stack_words) {
        words = static_cast<int64_t*>(malloc(static_cast<size_t>(nw) * 8));
        if (words == nullptr) return; // only texts set by the authoring layer are this long
    }
    build_words(text, len, words);
    USRUTL_SETHSTR(&element, words, &len);
    if (words != local) free(words);
}

} // namespace

extern "C" int32_t block_size_query(int32_t table_id, int32_t code) {
    int64_t block = table_id, c = code;
    const int64_t answer = USRUTL_SYMSIZ(&block, &c);
    if (answer > INT32_MAX) return INT32_MAX;
    if (answer < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(answer);
}

extern "C" void block_value_store(int32_t table_id, int32_t kind, int32_t slot, const void* value) {
    (void)table_id; // the values go to the block that is current now
    if (kind != USRUTL_KIND_INTEGER && kind != USRUTL_KIND_REAL && kind != USRUTL_KIND_CHAR) return;
    int64_t element = static_cast<int64_t>(slot) + 1;
    if (value == nullptr) {
        block_clear_value(kind, element);
    } else if (kind == USRUTL_KIND_INTEGER) {
        int32_t v32 = 0;
        memcpy(&v32, value, sizeof v32);
        int64_t v = v32;
        USRUTL_SETINT(&element, &v);
    } else if (kind == USRUTL_KIND_REAL) {
        double v = 0;
        memcpy(&v, value, sizeof v);
        USRUTL_SETREAL(&element, &v);
    } else {
        store_text(element, static_cast<const char*>(value));
    }
}

extern "C" void block_clear_value(int32_t kind, int64_t element) {
    if (kind == USRUTL_KIND_INTEGER) {
        if (int64_t* w = usrutl_block_word(USRUTL_INT_COUNT_WORD, element)) *w = usrutl_sentinel();
    } else if (kind == USRUTL_KIND_REAL) {
        if (int64_t* w = usrutl_block_word(USRUTL_REAL_COUNT_WORD, element))
            memcpy(w, &DMS_RGLOB[0], 8);
    } else if (kind == USRUTL_KIND_CHAR) {
        if (int64_t* w = usrutl_block_word(USRUTL_STRING_COUNT_WORD, element)) {
            if (usrutl_names_area(*w)) {
                int64_t handle = *w;
                DMS_ATFREE(&handle);
            }
            *w = usrutl_sentinel();
        }
    }
}
