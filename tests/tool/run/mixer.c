/* A mixer written in C, with its configuration function in C: a Struct array FEEDS over the
 * material inlets (each feed's flow F and temperature T), the mixed flow and temperature, the
 * number of feeds and a note. MIXBAD reads one value and then crashes, as a faulty model does;
 * MIXDSC overwrites the block descriptor. */
#include <orcarutl/usrutl.h>

#include <stdio.h>
#include <string.h>

struct row {
    char name[17]; /* 16 characters, blank padded */
    int64_t type, dimension, depth, io;
};

static const struct row rows[] = {
    {"FEEDS           ", 3, -14, 0, 1}, /* Struct over the material inlets, input */
    {"F               ", 1, -1, 1, 1},  /* Real, in FEEDS */
    {"T               ", 1, -1, 1, 1},  /* Real, in FEEDS */
    {"FOUT            ", 1, -1, 0, 2},  /* Real, output */
    {"TOUT            ", 1, -1, 0, 2},  /* Real, output */
    {"NFEED           ", 0, -1, 0, 2},  /* Integer, output */
    {"NOTE            ", 2, -1, 0, 2},  /* Char, output */
};

/* Four characters of a name as one cell, in memory order (the host's packing 1). */
static int64_t cell(const char* four) {
    int32_t v;
    memcpy(&v, four, 4);
    return v;
}

int64_t mixcfg(int64_t* nvars, int64_t* icol, int64_t* irow) {
    *nvars = (int64_t)(sizeof rows / sizeof rows[0]);
    if (*irow == 0) return 1; /* the version */
    if (*irow < 1 || *irow > *nvars || *icol < 1 || *icol > 8) return 0;
    const struct row* r = &rows[*irow - 1];
    switch (*icol) {
    case 5:
        return r->type;
    case 6:
        return r->dimension;
    case 7:
        return r->depth;
    case 8:
        return r->io;
    default:
        return cell(r->name + 4 * (*icol - 1));
    }
}

static double get(const char* name, int64_t element) {
    double v = 0;
    USRUTL_GET_REAL_PARAM(name, &element, &v, (int64_t)strlen(name));
    return v;
}

static void set(const char* name, double v) {
    int64_t one = 1;
    USRUTL_SET_REAL_PARAM(name, &one, &v, (int64_t)strlen(name));
}

void mixrun(int64_t* block) {
    int64_t code = -14; /* material inlets */
    const int64_t n = USRUTL_SYMSIZ(block, &code);
    double flow = 0, heat = 0;
    for (int64_t k = 1; k <= n; k++) {
        const double f = get("F", k), t = get("T", k);
        flow += f;
        heat += f * t;
    }
    set("FOUT", flow);
    set("TOUT", flow > 0 ? heat / flow : 0);
    int64_t one = 1;
    USRUTL_SET_INT_PARAM("NFEED", &one, (int64_t*)&n, 5);
    const char* note = flow > 0 ? "MIXED" : "NO FLOW";
    USRUTL_SET_CHAR_PARAM("NOTE", &one, note, 4, (int64_t)strlen(note));
}

void mixbad(int64_t* block) {
    (void)block;
    printf("MIXBAD: reading F, then writing through a null pointer\n");
    get("F", 1);
    volatile int* nowhere = NULL;
    *nowhere = 1;
}

/* Overwrites the block descriptor's string base, as a model that writes past its own data may:
 * the block's strings then lie nowhere in the plex. */
void mixdsc(int64_t* block) {
    (void)block;
    USRUTL_CUSRUTL[USRUTL_STRING_BASE_WORD - 1] = (int64_t)1 << 40;
}

/* A first-hour slip: the name in mixed case, which the table does not know. */
void mixtyp(int64_t* block) {
    (void)block;
    get("Fout", 1);
}
