// A small JSON reader for the tests that compare the tool's JSON with the library: objects,
// arrays, strings (with escapes; \u below 0x80 only, other code points kept as '?'), numbers
// (as int64 or double), true, false and null.
#ifndef ORCARUTL_TESTS_SUPPORT_JSON_VALUE_H
#define ORCARUTL_TESTS_SUPPORT_JSON_VALUE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct json_value {
    enum kind_t { null, boolean, number, string, array, object } kind = null;
    bool flag = false;
    int64_t integer = 0;
    std::string text;
    std::vector<json_value> items;
    std::map<std::string, json_value> members;

    // Member or item access; a missing one is a null value.
    const json_value& operator[](const std::string& key) const;
    const json_value& operator[](size_t i) const;
    size_t size() const { return kind == array ? items.size() : members.size(); }
};

// Parses the whole text; false (with *error set) when it is not one JSON value.
bool parse_json(const std::string& text, json_value* out, std::string* error);

#endif
