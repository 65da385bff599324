// Host driver of the named-access model: sets up a block of 3 components in the stand-in host,
// lets the model register its configuration function, makes the table current, runs the
// model, and checks the block's integer, real and string arrays.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"
#include "tests/fortran/driver_checks.h"

extern "C" void namreg_(int64_t* table, int64_t* version);
extern "C" void namrun_(int64_t* nfail, int64_t* sentinel);

namespace {

double real_element(int64_t i) {
    double v;
    memcpy(&v, &element(7, i), sizeof v);
    return v;
}

void set_real_element(int64_t i, double v) {
    memcpy(&element(7, i), &v, sizeof v);
}

} // namespace

int main(int argc, char** argv) {
    int64_t packing = argc > 1 ? (int64_t)atoll(argv[1]) : (int64_t)STANDIN_PACK_MEMORY;
    standin_reset(packing, STANDIN_DEFAULT_SENTINEL, 3);
    // Integers: NSTAGE, NITER; reals: FEED, XCOMP(3), TSTAGE(3), DUTY; strings: STATUS.
    standin_write_descriptor(USRUTL_CUSRUTL, 1, 0, 2, 8);
    element(5, 1) = 3;
    element(5, 2) = -1;
    const double inputs[4] = {100.0, 0.25, 0.25, 0.5};
    for (int64_t i = 1; i <= 4; i++)
        set_real_element(i, inputs[i - 1]);

    int64_t table = 0, wrong = 1;
    MODEL_ENTRY(namreg_, argc, argv)(&table, &wrong);
    check(table == -1, "a version mismatch answers -1");
    int64_t version = 20240501;
    MODEL_ENTRY(namreg_, argc, argv)(&table, &version);
    check(table > 0, "the configuration registers");
    check(element(5, 2) == -1 && real_element(5) == 0.0, "registration writes nothing");
    USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = table;

    int64_t nfail = 0, sentinel = STANDIN_DEFAULT_SENTINEL;
    MODEL_ENTRY(namrun_, argc, argv)(&nfail, &sentinel);
    check(nfail == 0, "the model's own checks");

    check(element(5, 1) == 3, "NSTAGE untouched");
    check(element(5, 2) == 7, "NITER reached the block");
    check(real_element(1) == 100.0, "FEED untouched");
    for (int64_t k = 1; k <= 3; k++)
        check(real_element(4 + k) == 100.0 * (double)k, "TSTAGE reached the block");
    check(real_element(8) == 600.0, "DUTY reached the block");
    char* status = usrutl_get_str(1);
    check(status && strcmp(status, "CONVERGED") == 0, "STATUS reached the block");
    usrutl_free_str(status);
    check(USRUTL_DELCONFIG(&table) == 0, "DELCONFIG");
    check(standin_broken_guards() == 0, "no write past an area");
    printf("%s (packing %lld)\n", failures ? "FAILED" : "passed", (long long)packing);
    return failures ? 1 : 0;
}
