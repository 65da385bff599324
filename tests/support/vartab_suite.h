// The fixture of the variable table suites: every test runs with the checking allocator (plain
// and relocating, as the parameter) and the hook recorder installed. Tables must be destroyed
// inside the test (table_guard does it at the end of the test body).
#ifndef ORCARUTL_TESTS_SUPPORT_VARTAB_SUITE_H
#define ORCARUTL_TESTS_SUPPORT_VARTAB_SUITE_H

#include "tests/support/checking_alloc.h"
#include "tests/support/hook_recorder.h"
#include "tests/support/table_builder.h"

#include <gtest/gtest.h>

class vartab_suite : public ::testing::TestWithParam<checking_alloc::mode> {
  protected:
    void SetUp() override {
        checking_alloc::install(GetParam());
        hook_recorder::install();
    }
    void TearDown() override {
        hook_recorder::uninstall();
        checking_alloc::uninstall();
    }
};

// Destroys the table when the test body ends.
struct table_guard {
    vartab_handle table;
    ~table_guard() { vartab_destroy(table); }
};

#define VARTAB_SUITE_MODES(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Alloc, suite,                                                                              \
        ::testing::Values(checking_alloc::mode::plain, checking_alloc::mode::relocating),          \
        ::testing::PrintToStringParamName())

#endif
