// A variable of the process's environment set for the life of a scope, for tests of the one
// setting the library reads (the element budget).
#ifndef ORCARUTL_TESTS_SUPPORT_ENVIRONMENT_H
#define ORCARUTL_TESTS_SUPPORT_ENVIRONMENT_H

#include "platform/environment.h"

#include <string>

using platform::set_environment;

struct scoped_environment {
    scoped_environment(const std::string& name, const std::string& value) : name_(name) {
        set_environment(name, value);
    }
    ~scoped_environment() { set_environment(name_, ""); }
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;

  private:
    std::string name_;
};

#endif
