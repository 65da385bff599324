// Static state shared by the exported routines.
#include "exports/work_words.h"

int64_t usrutl_work[4] = {0, 0, 0, 0};

const int64_t usrutl_blank_word = 0x2020202020202020LL;
const char usrutl_blank_char = ' ';
const int32_t usrutl_shift_table[4] = {24, 16, 8, 0};
