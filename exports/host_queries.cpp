// Questions about the host: the packing of its words, the number of components, the numbers
// of inlets and outlets of a block by kind, and the block's Excel text.
#include "exports/diag.h"
#include "exports/host_limits.h"
#include "exports/work_words.h"

namespace {

// Plex word (base + offset) as a value; false when it lies outside the plex.
bool read_plex(int64_t base, int64_t offset, int64_t* value) {
    int64_t* w = usrutl_plex_word(base, offset);
    if (!w) return false;
    *value = *w;
    return true;
}

// The plex index of the record that the identifier word names (handed to the host by
// reference, as it is); 0 when the host names none.
int64_t locate_record(int64_t* id) {
    usrutl_work[1] = 0; // a host that answers nothing leaves no stale location behind
    usrutl_work[2] = 0;
    usrutl_work[3] = 0;
    DMS_LOCATM(id, &usrutl_work[1], &usrutl_work[2], &usrutl_work[3]);
    return usrutl_work[1] >= 1 ? usrutl_work[1] : 0;
}

// The type word at the end of a connection's chain; false when a link names nothing.
bool connection_type(int64_t id, int64_t* type) {
    usrutl_work[0] = id;
    int64_t s = locate_record(&usrutl_work[0]), a = 0, t = 0;
    if (s == 0 || !read_plex(s, DMS_CONNECTION_ATTRIBUTES, &usrutl_work[0])) return false;
    a = DMS_LOCATI(&usrutl_work[0]);
    if (a < 1 || !read_plex(a, DMS_ATTRIBUTES_TYPE, &usrutl_work[0])) return false;
    t = DMS_LOCATI(&usrutl_work[0]);
    return t >= 1 && read_plex(t, DMS_TYPE_WORD, type);
}

// One side of a block's record: n entries listed from plex word b + offset, of which the last
// m are heat and work connections. A count the host left negative is taken as 0 and m as at
// most n, so that no entry outside the list is read and no count goes below 0. Counts or an
// offset beyond what a record can hold are not believed: the side answers -1.
struct port_list {
    int64_t b, n, offset, m;
};

bool read_ports(int64_t b, int64_t n_word, int64_t offset_word, int64_t m_word, port_list* l) {
    l->b = b;
    if (!read_plex(b, n_word, &l->n) || !read_plex(b, offset_word, &l->offset) ||
        !read_plex(b, m_word, &l->m))
        return false;
    if (l->n > USRUTL_MAX_PORTS || l->m > USRUTL_MAX_PORTS ||
        l->offset > USRUTL_MAX_RECORD_OFFSET || l->offset < -USRUTL_MAX_RECORD_OFFSET)
        return false;
    if (l->n < 0) l->n = 0;
    if (l->m < 0) l->m = 0;
    if (l->m > l->n) l->m = l->n;
    return true;
}

// Heat or work connections among the last m entries whose type word is `type`.
int64_t count_typed(const port_list* l, int64_t type) {
    int64_t count = 0, list = 0;
    if (__builtin_add_overflow(l->b, l->offset, &list)) return 0;
    for (int64_t k = l->n - l->m + 1; k <= l->n; k++) {
        int64_t entry = 0, found = 0;
        if (read_plex(list, k - 1, &entry) && connection_type(entry, &found) && found == type)
            count++;
    }
    return count;
}

// The answer to a port code, by its step from its side's first code (USRUTL_QUERY_INLETS or
// USRUTL_QUERY_OUTLETS, then material, heat and work on each side): all, material, heat or work
// entries.
int64_t port_answer(const port_list* l, int64_t step) {
    switch (step) {
    case USRUTL_QUERY_INLETS - USRUTL_QUERY_INLETS:
        return l->n;
    case USRUTL_QUERY_INLETS - USRUTL_QUERY_MATERIAL_INLETS:
        return l->n - l->m;
    case USRUTL_QUERY_INLETS - USRUTL_QUERY_HEAT_INLETS:
        return count_typed(l, DMS_TYPE_HEAT);
    case USRUTL_QUERY_INLETS - USRUTL_QUERY_WORK_INLETS:
        return count_typed(l, DMS_TYPE_WORK);
    default:
        return -1;
    }
}

} // namespace

extern "C" {

// A block the host cannot locate answers -1 (no count) for every port code.
ORCARUTL_API int64_t USRUTL_SYMSIZ(int64_t* block, int64_t* code) {
    USRUTL_DIAG_CALL("USRUTL_SYMSIZ", usrutl_sentinel());
    int64_t c = *code;
    if (c == USRUTL_QUERY_PACKING) return usrutl_lowbyte();
    if (c == USRUTL_QUERY_COMPONENTS) return DMS_NCOMP[0];
    int64_t b = locate_record(block);
    if (b == 0) return -1;
    port_list l;
    if (c >= USRUTL_QUERY_WORK_INLETS && c <= USRUTL_QUERY_INLETS)
        return read_ports(b, DMS_BLOCK_INLETS, DMS_BLOCK_INLET_LIST, DMS_BLOCK_INLET_PORTS, &l)
                   ? port_answer(&l, USRUTL_QUERY_INLETS - c)
                   : -1;
    if (c >= USRUTL_QUERY_WORK_OUTLETS && c <= USRUTL_QUERY_OUTLETS)
        return read_ports(b, DMS_BLOCK_OUTLETS, DMS_BLOCK_OUTLET_LIST, DMS_BLOCK_OUTLET_PORTS, &l)
                   ? port_answer(&l, USRUTL_QUERY_OUTLETS - c)
                   : -1;
    return -1;
}

ORCARUTL_API void USRUTL_GETEXCEL(int64_t* words, int64_t* length) {
    USRUTL_DIAG_CALL("USRUTL_GETEXCEL");
    *length = 0;
    int64_t* excel = &USRUTL_CUSRUTL[USRUTL_EXCEL_WORD - 1]; // handed to the host as it is
    if (!usrutl_names_area(*excel)) return;
    int64_t loc = DMS_LOCATI(excel);
    int64_t n = DMS_LENTHI(excel);
    if (n <= 0 || n > USRUTL_MAX_AREA_WORDS || loc < 1 || !usrutl_plex_word(loc, n - 1)) return;
    for (int64_t i = 0; i < n; i++)
        words[i] = DMS_PLEX[loc - 1 + i];
    int64_t low = usrutl_lowbyte();
    int64_t p = 4 * n;
    for (; p >= 1; p--) {
        usrutl_work[0] = usrutl_blank_word;
        DMS_MVBYT(words, &p, &usrutl_work[0], &low);
        if (usrutl_work[0] != usrutl_blank_word) break;
    }
    *length = p;
}

ORCARUTL_FORTRAN_NAME(USRUTL_SYMSIZ, usrutl_symsiz_)
ORCARUTL_FORTRAN_NAME(USRUTL_GETEXCEL, usrutl_getexcel_)

} // extern "C"
