// What the process writes to standard error while a function runs, read back from a temporary
// file (the diagnostic build's lines).
#ifndef ORCARUTL_TESTS_SUPPORT_STDERR_CAPTURE_H
#define ORCARUTL_TESTS_SUPPORT_STDERR_CAPTURE_H

#include <functional>
#include <string>

std::string stderr_of(const std::function<void()>& run);

#endif
