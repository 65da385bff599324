// The process's environment, changed: for the tests of the one setting the library reads (the
// element budget). environment_posix.cpp (setenv) and environment_windows.cpp (_putenv_s)
// implement it.
#ifndef ORCARUTL_PLATFORM_ENVIRONMENT_H
#define ORCARUTL_PLATFORM_ENVIRONMENT_H

#include <string>

namespace platform {

// Sets name to value (an empty value removes it); false when the environment refuses.
bool set_environment(const std::string& name, const std::string& value);

} // namespace platform

#endif
