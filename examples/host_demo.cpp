// An example host: it sets up a block with integer, real and string parameters in the
// stand-in host, shows what the block holds, runs the Fortran user model, and shows the
// block again.
#include <stdio.h>
#include <string.h>

#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"

extern "C" void user_model_();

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
    return 0;
}
