// Windows: the last routine entered is not published outside the process.
#include "exports/diagnostic/line.h"

void diag_trace_publish(const char*) {}
