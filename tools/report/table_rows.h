// TABLE files, the rows of a form as text: one row per line, five fields (name, type,
// dimension, depth, io) written as the form's texts (see table_file.cpp for the file's form).
// `vartab new` writes a source from one, the editor opens and saves one; both read it here, so
// that what one accepts the other does.
#ifndef ORCARUTL_TOOLS_REPORT_TABLE_ROWS_H
#define ORCARUTL_TOOLS_REPORT_TABLE_ROWS_H

#include "tools/report/layout.h"

#include <optional>
#include <string>
#include <vector>

namespace vtool {

// One row of a TABLE file: its line (1-based) and its five fields as written.
struct table_line {
    int line = 0;
    std::vector<std::string> fields; // name, type, dimension, depth, io
};
// The rows of a TABLE file, whose fields are separated by the given separator (',', ';' or
// '\t'), or, without one, by the one of these that splits the first row into five fields (put
// into *used when given). Lines that are not rows of five fields go to problems as
// "FILE:LINE: message". Throws failure when the file cannot be read.
std::vector<table_line> read_table_file(const std::string& path, std::optional<char> separator,
                                        std::vector<std::string>& problems, char* used = nullptr);

// The separator an option names: ",", ";", a tab or "tab"; throws failure for anything else.
char separator_of(const std::string& text);

// The rows of a TABLE file read as the form's texts, judged by the rules the library builds
// them by.
struct table_reading {
    std::vector<table_line> lines;
    std::vector<declared_row> rows;
    // Every fault, for the batch user, by line, row, field and what it holds, with what is
    // accepted ("FILE:LINE: ..."; warnings "FILE:LINE: warning: ..."), in the lines' order.
    std::vector<std::string> problems;
    size_t unreadable = 0; // faults of lines and fields that name no text of the form
    char separator = ',';  // the one the file was read with
    size_t errors() const; // the problems that are no warnings
};
table_reading read_table_rows(const std::string& path, std::optional<char> separator);

// A field of a row that the cell setter refused, with the setter's message.
struct cell_refusal {
    int32_t row = 0, column = 0;
    std::string text, message; // the field's text as given to the setter, its answer
};

// The rows as a new table (the caller destroys it), each field through the editor's cell setter
// in a row session; a field the setter refuses is added to problems (and to refusals when
// given). Throws failure without memory.
vartab_handle build_table(const table_reading& t, const std::string& path,
                          std::vector<std::string>& problems,
                          std::vector<cell_refusal>* refusals = nullptr);

} // namespace vtool

#endif
