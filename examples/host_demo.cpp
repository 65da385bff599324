// An example host: it sets up a block with integer, real and string parameters in the
// stand-in host, shows what the block holds, runs the Fortran user model, and shows the
// block again. Then a second block runs the flash model, which declares its variables through
// a configuration function and reads and writes them by name.
#include <stdio.h>
#include <string.h>

#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"
#include "platform/output_mode.h"

extern "C" void user_model_();
extern "C" void flsreg_(int64_t* table);
extern "C" void flsrun_();

namespace {

void show(const char* when) {
    int64_t n = 0;
    printf("%s:\n", when);
    USRUTL_NUMINTS(&n);
    for (int64_t i = 1; i <= n; i++) {
        int64_t v = 0;
        USRUTL_GETINT(&i, &v);
        printf("  integer %lld = %lld\n", (long long)i, (long long)v);
    }
    USRUTL_NUMREALS(&n);
    for (int64_t i = 1; i <= n; i++) {
        double x = 0;
        USRUTL_GETREAL(&i, &x);
        printf("  real    %lld = %g\n", (long long)i, x);
    }
    USRUTL_NUMSTR(&n);
    for (int64_t i = 1; i <= n; i++) {
        char* s = usrutl_get_str((int32_t)i);
        printf("  string  %lld = \"%s\"\n", (long long)i, s ? s : "");
        usrutl_free_str(s);
    }
}

} // namespace

int main() {
    platform::binary_standard_output();
    standin_reset(STANDIN_PACK_MEMORY, STANDIN_DEFAULT_SENTINEL, 3);
    standin_write_descriptor(USRUTL_CUSRUTL, 2, 0, 3, 2);
    for (int64_t i = 1; i <= 3; i++) {
        int64_t v = 10 * i;
        USRUTL_SETINT(&i, &v);
    }
    for (int64_t i = 1; i <= 2; i++) {
        double x = 0.5 * (double)i;
        USRUTL_SETREAL(&i, &x);
    }
    const char* names[2] = {"FEED", "REACTOR OUTLET"};
    for (int64_t i = 1; i <= 2; i++) {
        int64_t len = (int64_t)strlen(names[i - 1]);
        USRUTL_SETCSTR(&i, names[i - 1], &len, len);
    }

    show("before the model");
    printf("running the user model\n");
    user_model_();
    show("after the model");

    // The flash block: 1 integer (NTRAY), 13 reals (PFEED, TFEED, Z(3), TTRAY(4), FLOW, Y(3)),
    // 1 string (PHASE). The host fills in the inputs.
    printf("\nthe flash block\n");
    standin_write_descriptor(USRUTL_CUSRUTL, 1, 0, 1, 13);
    const double inputs[5] = {12.5, 80.0, 0.2, 0.3, 0.5};
    for (int64_t i = 1; i <= 5; i++)
        USRUTL_SETREAL(&i, const_cast<double*>(&inputs[i - 1]));
    int64_t one = 1, four = 4;
    USRUTL_SETINT(&one, &four);
    int64_t table = 0;
    flsreg_(&table);
    printf("registered the flash model's configuration: %s\n", table > 0 ? "yes" : "no");
    if (table <= 0) return 1;
    USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = table; // the block's current table
    show("before the flash model");
    printf("running the flash model\n");
    flsrun_();
    show("after the flash model");
    USRUTL_DELCONFIG(&table);
    return 0;
}
