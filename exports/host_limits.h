/* How far the library believes the host's answers. The host owns the plex and its records; the
 * library cannot see where the plex ends, so it takes locations and lengths that lie within
 * these bounds as the host gives them, and treats anything beyond as no answer at all (see
 * docs/reference.md, "What the library trusts"). The bounds lie far above any real block. */
#ifndef ORCARUTL_EXPORTS_HOST_LIMITS_H
#define ORCARUTL_EXPORTS_HOST_LIMITS_H

#include <stdint.h>

/* The longest string or Excel area, in words (64 Mi characters): a longer length from
 * DMS_LENTHI reads as no area, and a longer text is not written. */
#define USRUTL_MAX_AREA_WORDS ((int64_t)1 << 24)
/* The most inlets, or outlets, of one block, and the farthest a port list may lie from the
 * start of its block record, in words: a record whose counts or list offset lie beyond is not
 * believed, and its port codes answer -1. */
#define USRUTL_MAX_PORTS ((int64_t)1 << 20)
#define USRUTL_MAX_RECORD_OFFSET ((int64_t)1 << 20)

#endif
