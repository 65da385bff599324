// A small JSON reader for the files the tool reads (block files): the whole document as a tree
// of values, each with the line it starts on, so that a message can point into the file.
#ifndef ORCARUTL_TOOLS_VARTAB_JSON_READ_H
#define ORCARUTL_TOOLS_VARTAB_JSON_READ_H

#include <string>
#include <vector>

namespace vtool {

struct json_value {
    enum kind_t { null, boolean, number, string, array, object } kind = null;
    int line = 0;      // 1-based line of the value's first character
    bool flag = false; // boolean
    double number_value = 0;
    bool integral = false;           // number written without fraction or exponent
    std::string text;                // string; for a number, its text as written
    std::vector<json_value> items;   // array
    std::vector<json_value> members; // object, in file order, each with its name in key
    std::string key;                 // of a member: its name

    // The member of that name (an object holds each name once), or null.
    const json_value* member(const std::string& name) const;
    const char* kind_name() const;
};

// Parses a whole document. Throws failure "FILE:LINE: message" for a syntax error or a name
// given twice in one object.
json_value parse_json(const std::string& text, const std::string& file);

} // namespace vtool

#endif
