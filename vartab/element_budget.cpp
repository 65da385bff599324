// The process's budget of tree nodes over all live tables: the one setting the library reads
// from the environment. A host that runs many blocks may hold many tables, each within
// VARTAB_MAX_ELEMENTS; the budget keeps them together within memory too.
#include "vartab/internal.h"

#include <stdlib.h>

namespace vartab_detail {

int64_t live_nodes = 0;
int64_t element_budget = VARTAB_DEFAULT_ELEMENT_BUDGET;

void read_element_budget() {
    // Read at every registration, so that a host may set it before any; a value that is not a
    // whole number from 1 to 2^48 leaves the default.
    element_budget = VARTAB_DEFAULT_ELEMENT_BUDGET;
    const char* text = getenv(VARTAB_ELEMENT_BUDGET_VARIABLE);
    if (text == nullptr || *text == '\0') return;
    int64_t v = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || v > (int64_t{1} << 48) / 10) return;
        v = 10 * v + (*p - '0');
    }
    if (v >= 1 && v <= (int64_t{1} << 48)) element_budget = v;
}

} // namespace vartab_detail
