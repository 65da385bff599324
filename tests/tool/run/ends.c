/* Models that do not come back as a model should: each ends, hangs or prints in its own way.
 * Their configuration function ENDCFG declares a Real input X, a Real output Y and an Integer
 * output N; ENDOK computes Y = 2 X and N = N + 1, and prints, so that a run shows both. */
#include <orcarutl/usrutl.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct row {
    char name[17]; /* 16 characters, blank padded */
    int64_t type, dimension, depth, io;
};

static const struct row rows[] = {
    {"X               ", 1, -1, 0, 1},
    {"Y               ", 1, -1, 0, 2},
    {"N               ", 0, -1, 0, 3},
};

int64_t endcfg(int64_t* nvars, int64_t* icol, int64_t* irow) {
    *nvars = (int64_t)(sizeof rows / sizeof rows[0]);
    if (*irow == 0) return 1;
    if (*irow < 1 || *irow > *nvars || *icol < 1 || *icol > 8) return 0;
    const struct row* r = &rows[*irow - 1];
    if (*icol <= 4) {
        int32_t cell;
        memcpy(&cell, r->name + 4 * (*icol - 1), 4);
        return cell;
    }
    return *icol == 5 ? r->type : *icol == 6 ? r->dimension : *icol == 7 ? r->depth : r->io;
}

static double read_x(void) {
    double x = 0;
    int64_t one = 1;
    USRUTL_GET_REAL_PARAM("X", &one, &x, 1);
    return x;
}

void endok(int64_t* block) {
    (void)block;
    int64_t one = 1, n = 0;
    double y = 2 * read_x();
    printf("ENDOK: writing Y = %g\n", y);
    fprintf(stderr, "ENDOK: on standard error\n");
    USRUTL_SET_REAL_PARAM("Y", &one, &y, 1);
    USRUTL_GET_INT_PARAM("N", &one, &n, 1);
    n++;
    USRUTL_SET_INT_PARAM("N", &one, &n, 1);
}

void endexit(int64_t* block) {
    (void)block;
    read_x();
    exit(0);
}

/* A negative status, as C programs often give for a failure. */
void endneg(int64_t* block) {
    (void)block;
    read_x();
    exit(-1);
}

void endabort(int64_t* block) {
    (void)block;
    read_x();
    abort();
}

void endspin(int64_t* block) {
    (void)block;
    read_x();
    fprintf(stderr, "ENDSPIN: spinning\n");
    for (volatile unsigned long k = 0;; k++) {
    }
}

/* Y = sqrt(X): NaN below 0; beyond 100 the model writes through a null pointer. */
void endroot(int64_t* block) {
    (void)block;
    int64_t one = 1;
    const double x = read_x();
    if (x > 100) *(volatile int*)0 = 1;
    double y = sqrt(x);
    USRUTL_SET_REAL_PARAM("Y", &one, &y, 1);
}

/* Work of about X million steps, then Y: a model that takes its time, for benchmarks. */
void endwork(int64_t* block) {
    (void)block;
    int64_t one = 1;
    const double x = read_x();
    volatile double y = 0;
    for (long k = 0; k < (long)(x * 1e6); k++)
        y = y * 0.5 + 1;
    double out = y;
    USRUTL_SET_REAL_PARAM("Y", &one, &out, 1);
}

/* Writes through a null pointer after its first read. */
void endcrash(int64_t* block) {
    (void)block;
    read_x();
    *(volatile int*)0 = 1;
}

/* Prints X mebibytes of lines: a model that talks without end. */
void endchat(int64_t* block) {
    (void)block;
    static char line[1024];
    memset(line, 'x', sizeof line - 1);
    line[sizeof line - 1] = '\0';
    for (long k = 0; k < (long)(read_x() * 1024); k++)
        puts(line);
}
