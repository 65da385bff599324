// The stand-in host's block and connection records, which DMS_LOCATM resolves, and the block
// descriptor with its arrays.
#include "host/standin/standin.h"
#include "host/standin/standin_internal.h"

namespace {

constexpr int64_t max_records = 4096;
// Identifiers are offset so that they resemble no plex index, handle or count.
constexpr int64_t id_base = 700000;
// A block record's lists of inlets and outlets start after its last word the library reads.
constexpr int64_t list_at = DMS_BLOCK_OUTLET_PORTS + 1;

// Entry k is the plex location of the record with identifier id_base + k; the first record made
// after a reset is 700000.
int64_t records[max_records];
int64_t record_count = 0;

int64_t add_record(int64_t loc) {
    // A location of 0 is a failed allocation, passed on as identifier 0, which standin_record also
    // answers with 0.
    if (loc == 0 || record_count >= max_records) return 0;
    records[record_count] = loc;
    return id_base + record_count++;
}

int64_t& P(int64_t word) {
    return DMS_PLEX[word - 1];
}

int64_t set_text_area(const char* text, int64_t len) {
    // Rounds up to whole words: 10 characters need 10/4 = 2 words plus 1 for the rest, and
    // standin_pack leaves the last two places blank.
    int64_t nw = len / 4 + (len % 4 ? 1 : 0);
    int64_t loc = 0;
    int64_t h = standin_make_area(nw, &loc);
    // Without an area loc is 0, and packing would write before the start of the plex.
    if (h != 0) standin_pack(text, len, &DMS_PLEX[loc - 1], nw);
    return h;
}

} // namespace

void standin_reset_records() {
    // Old entries stay in the array, but standin_record checks against the count, so their
    // identifiers become unknown until given out again.
    record_count = 0;
}

extern "C" {

int64_t standin_record(int64_t id) {
    int64_t k = id - id_base;
    return k >= 0 && k < record_count ? records[k] : 0;
}

void DMS_LOCATM(int64_t* id, int64_t* loc, int64_t* out2, int64_t* out3) {
    standin_counters().locatm_arg = id;
    *loc = standin_record(*id);
    *out2 = 0;
    *out3 = 0;
}

int64_t standin_make_port(int64_t type_word) {
    int64_t t_loc = 0, a_loc = 0;
    // Each size is one more than the highest offset written: 3 words for offset 2, 13 for offset
    // 12 and 9 for offset 8.
    int64_t t = standin_make_area(3, &t_loc);
    int64_t a = standin_make_area(13, &a_loc);
    int64_t s = standin_alloc_words(9);
    if (t == 0 || a == 0 || s == 0) return 0;
    P(t_loc + DMS_TYPE_WORD) = type_word;
    // The links are handles, not locations, since a resize moves an area; a reader resolves each
    // one with DMS_LOCATI before adding the next offset.
    P(a_loc + DMS_ATTRIBUTES_TYPE) = t;
    P(s + DMS_CONNECTION_ATTRIBUTES) = a;
    return add_record(s);
}

int64_t standin_make_block(int64_t nin, const int64_t* inlets, int64_t nin_hw, int64_t nout,
                           const int64_t* outlets, int64_t nout_hw) {
    // A negative count gives an empty list here, while the record below keeps the count as given,
    // so tests can present such a block to the library.
    int64_t ni = nin > 0 ? nin : 0, no = nout > 0 ? nout : 0;
    int64_t b = standin_alloc_words(list_at + ni + no);
    if (b == 0) return 0;
    P(b + DMS_BLOCK_INLETS) = nin;
    P(b + DMS_BLOCK_INLET_LIST) = list_at;
    P(b + DMS_BLOCK_OUTLETS) = nout;
    // List offsets count from the record's first word. With list_at 23, two inlets and one outlet,
    // the inlets are at offsets 23 and 24, the outlet is at 25, and the record has 26 words.
    P(b + DMS_BLOCK_OUTLET_LIST) = list_at + ni;
    P(b + DMS_BLOCK_INLET_PORTS) = nin_hw;
    P(b + DMS_BLOCK_OUTLET_PORTS) = nout_hw;
    for (int64_t k = 1; k <= ni; k++)
        P(b + list_at + k - 1) = inlets[k - 1];
    for (int64_t k = 1; k <= no; k++)
        P(b + list_at + ni + k - 1) = outlets[k - 1];
    return add_record(b);
}

void standin_write_descriptor(int64_t* descriptor, int64_t nstrings, int64_t nsubs, int64_t nints,
                              int64_t nreals) {
    int64_t sentinel = DMS_GLOBAL[DMS_GLOBAL_SENTINEL_WORD - 1];
    const int64_t counts[4] = {nstrings, nsubs, nints, nreals};
    const int count_words[4] = {USRUTL_STRING_COUNT_WORD, USRUTL_SUB_COUNT_WORD,
                                USRUTL_INT_COUNT_WORD, USRUTL_REAL_COUNT_WORD};
    for (int a = 0; a < 4; a++) {
        int64_t n = counts[a] > 0 ? counts[a] : 0;
        descriptor[count_words[a] - 1] = counts[a];
        // count_words holds word numbers from 1, so using one unreduced as an element index
        // reaches the word after the count. A count of 0 or less still gets a base, that of an
        // empty run.
        descriptor[count_words[a]] = standin_alloc_words(n); // the base word follows the count
    }
    // Fresh words are zero, so the mark for "no string" has to be written into each element.
    for (int64_t i = 0; i < (nstrings > 0 ? nstrings : 0); i++)
        P(descriptor[USRUTL_STRING_BASE_WORD - 1] + i) = sentinel;
    descriptor[USRUTL_EXCEL_WORD - 1] = sentinel;
    descriptor[USRUTL_TABLE_WORD - 1] = sentinel;
}

// index counts from 1 and must lie within the string count given to standin_write_descriptor. An
// area the element named before is not freed and still counts in live_areas.
int64_t standin_set_string(const int64_t* descriptor, int64_t index, const char* text,
                           int64_t len) {
    int64_t h = set_text_area(text, len);
    P(descriptor[USRUTL_STRING_BASE_WORD - 1] + index - 1) = h;
    return h;
}

int64_t standin_set_excel(int64_t* descriptor, const char* text, int64_t len) {
    // If no area can be had the word becomes 0, which means no Excel text just as the sentinel
    // does.
    descriptor[USRUTL_EXCEL_WORD - 1] = set_text_area(text, len);
    return descriptor[USRUTL_EXCEL_WORD - 1];
}

} // extern "C"
