// The names the authoring suites that work on tables built in the test use unqualified.
#ifndef ORCARUTL_TESTS_AUTHORING_NAMES_H
#define ORCARUTL_TESTS_AUTHORING_NAMES_H

#include "tests/authoring_host_calls.h"
#include "tests/support/table_builder.h"
#include "vartab/internal.h"

namespace authoring_test {

using table_builder::make_table;
using vartab_detail::deref;
using vartab_detail::node_of;
using vartab_detail::table_of;
using lines = hook_recorder::lines;

} // namespace authoring_test

#endif
