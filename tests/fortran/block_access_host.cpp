// Host driver of the fixed-form block access model: sets up the block in the stand-in host
// under the packing given as argument, runs the model, and checks what it left in the block.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"
#include "tests/fortran/driver_checks.h"

extern "C" void blkmod_(int64_t* nfail);

int main(int argc, char** argv) {
    int64_t packing = argc > 1 ? (int64_t)atoll(argv[1]) : (int64_t)STANDIN_PACK_MEMORY;
    standin_reset(packing, STANDIN_DEFAULT_SENTINEL, 3);
    standin_write_descriptor(USRUTL_CUSRUTL, 2, 1, 3, 2);
    for (int64_t i = 1; i <= 3; i++)
        element(5, i) = 10 * i;
    const double reals[2] = {1.5, 2.5};
    memcpy(&element(7, 1), reals, sizeof reals);
    element(3, 1) = 77;
    standin_set_string(USRUTL_CUSRUTL, 1, "HELLO WORLD", 11);

    int64_t nfail = 0;
    MODEL_ENTRY(blkmod_, argc, argv)(&nfail);
    check(nfail == 0, "the model's own checks");

    check(element(5, 3) == 33, "SETINT reached the block");
    double r = 0;
    memcpy(&r, &element(7, 1), sizeof r);
    check(r == 4.25, "SETREAL reached the block");
    for (int64_t i = 1; i <= 2; i++) {
        char* s = usrutl_get_str((int32_t)i);
        check(s && strcmp(s, "FORTRAN") == 0, "strings hold FORTRAN");
        usrutl_free_str(s);
    }
    check(standin_broken_guards() == 0, "no write past an area");
    printf("%s (packing %lld)\n", failures ? "FAILED" : "passed", (long long)packing);
    return failures ? 1 : 0;
}
