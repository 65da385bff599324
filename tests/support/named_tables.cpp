/*
 * Registers a table from literal rows through vartab_register_config and hands the test a plain
 * handle. Tables made through the fixture are collected in a list that teardown walks, while the
 * free helper leaves destruction to its caller. Slot lookups come back as one string, so a test
 * compares a success and a message in the same way.
 */
#include "tests/support/named_tables.h"

vartab_handle named_table(const std::vector<config_row>& rows, const std::vector<int64_t>& ints,
                          const std::vector<double>& reals) {
    config_define(rows);
    std::vector<int64_t> iv = ints;
    std::vector<double> rv = reals;
    // The registration receives bare pointers and no lengths; the zeros keep up to 1000 reads
    // beyond the listed values inside the arrays.
    iv.resize(iv.size() + 1000, 0);
    rv.resize(rv.size() + 1000, 0.0);
    const int64_t t = vartab_register_config(config_function, 1, 0, nullptr, iv.data(), rv.data());
    return t > 0 ? static_cast<vartab_handle>(t) : 0;
}

void NamedTablesTest::TearDown() {
    // The inherited teardown uninstalls the checking allocator, so the tables must be destroyed
    // before it runs.
    for (vartab_handle t : tables)
        vartab_destroy(t);
    NamedHooksTest::TearDown();
}

vartab_handle NamedTablesTest::table(const std::vector<config_row>& rows,
                                     const std::vector<int64_t>& ints,
                                     const std::vector<double>& reals) {
    vartab_handle t = named_table(rows, ints, reals);
    EXPECT_NE(t, 0u);
    tables.push_back(t);
    clear_records();
    return t;
}

std::string slot_of(vartab_handle t, const char* name, std::vector<int32_t> numbers,
                    bool one_based) {
    int32_t position = -1, kind = -1;
    const int32_t count = static_cast<int32_t>(numbers.size());
    const int32_t* list = numbers.empty() ? nullptr : numbers.data();
    const char* message =
        one_based ? vartab_slot_by_name_one_based(t, name, list, count, &position, &kind)
                  : vartab_slot_by_name(t, name, list, count, &position, &kind);
    if (message != nullptr) return message;
    return std::to_string(kind) + ":" + std::to_string(position);
}
