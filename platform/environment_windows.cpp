// The environment on Windows (environment.h).
#include "platform/environment.h"

#include <stdlib.h>

namespace platform {

bool set_environment(const std::string& name, const std::string& value) {
    return _putenv_s(name.c_str(), value.c_str()) == 0; // an empty value removes it
}

} // namespace platform
