/* A program built against the installed tree: the stand-in host sets up one block, a Fortran
 * user model works on it through liborcarutl, and the program prints what the block holds
 * afterwards, once under each packing of the host's words. */
#include <stdio.h>

#include "host/standin/standin.h"
#include <orcarutl/usrutl.h>

/* SUBROUTINE MODEL(IBLOCK), compiled by gfortran. */
void model_(int64_t* block);

static void run(int64_t packing) {
    standin_reset(packing, -424242, 3);
    standin_write_descriptor(USRUTL_CUSRUTL, 2, 0, 2, 3);

    /* Three inlets, the last a heat connection; one material outlet. */
    int64_t inlets[3] = {standin_make_port(STANDIN_TYPE_MATERIAL),
                         standin_make_port(STANDIN_TYPE_MATERIAL),
                         standin_make_port(STANDIN_TYPE_HEAT)};
    int64_t outlets[1] = {standin_make_port(STANDIN_TYPE_MATERIAL)};
    int64_t block = standin_make_block(3, inlets, 1, 1, outlets, 0);

    double reals[2] = {1.5, 2.25};
    for (int64_t i = 1; i <= 2; i++)
        USRUTL_SETREAL(&i, &reals[i - 1]);
    int64_t one = 1, len = 4;
    USRUTL_SETCSTR(&one, "FEED", &len, 4);

    model_(&block);

    printf("packing %lld:", (long long)packing);
    for (int64_t i = 1; i <= 3; i++) {
        double r = 0;
        USRUTL_GETREAL(&i, &r);
        printf(" %g", r);
    }
    for (int64_t i = 1; i <= 2; i++) {
        int64_t v = 0;
        USRUTL_GETINT(&i, &v);
        printf(" %lld", (long long)v);
    }
    char* text = usrutl_get_str(2);
    printf(" \"%s\" %d\n", text ? text : "(none)", (int)usrutl_get_str_len(2));
    usrutl_free_str(text);
}

int main(void) {
    run(STANDIN_PACK_MEMORY);
    run(STANDIN_PACK_INTEGER);
    return 0;
}
