/* A model that needs a library of its own which the loader's search does not find (it is
 * built into a directory of its own, and the model keeps no path to it). */
#include <stdint.h>

int64_t helper_value(void);

int64_t nhcfg(int64_t* nvars, int64_t* icol, int64_t* irow) {
    (void)icol;
    (void)irow;
    *nvars = 0;
    return helper_value();
}
