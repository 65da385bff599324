// Static state shared by the exported routines.
#include "exports/work_words.h"

int64_t usrutl_work[4] = {0, 0, 0, 0};

const int64_t usrutl_blank_word = 0x2020202020202020LL;
const char usrutl_blank_char = ' ';
const int32_t usrutl_shift_table[4] = {24, 16, 8, 0};

int64_t* usrutl_plex_word(int64_t base, int64_t offset) {
    int64_t word = 0;
    if (__builtin_add_overflow(base, offset, &word) || word < 1) return nullptr;
    return &DMS_PLEX[word - 1];
}

int64_t* usrutl_block_element(int64_t count, int64_t base, int64_t index) {
    if (index < 1 || index > count) return nullptr;
    return usrutl_plex_word(base, index - 1);
}
