// Pieces the stand-in host's files share.
#ifndef ORCARUTL_HOST_STANDIN_INTERNAL_H
#define ORCARUTL_HOST_STANDIN_INTERNAL_H

#include <stdint.h>

#include "host/standin/standin.h"

void standin_reset_records();
// The counters that standin_get_stats answers, for the files that count a call.
standin_stats& standin_counters();
// Character at position p (from 1) of the packed string starting at words, and its store.
unsigned char standin_get_char(const int64_t* words, int64_t p);
void standin_put_char(int64_t* words, int64_t p, unsigned char c);

#endif
