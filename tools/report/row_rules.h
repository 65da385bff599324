// What the library makes of a list of rows at run time, judged row by row: which codes have no
// meaning for it, which rows get no node of the tree, and which variables no by-name routine
// can reach. The rules are those of the tree build (a member follows the nearest row before it
// of a smaller depth, which must be its Struct; a count comes from an Integer scalar built
// before the array), so a row passes exactly when the library builds it as it reads.
//
// Shared by `vartab check` (rows of a source), `vartab show` (notes beside the variables) and
// `vartab new` (rows of a TABLE file).
#ifndef ORCARUTL_TOOLS_REPORT_ROW_RULES_H
#define ORCARUTL_TOOLS_REPORT_ROW_RULES_H

#include <cstdint>
#include <string>
#include <vector>

namespace vtool {

// A row as a configuration function answers it: the dimension is a code or the position (from
// 0) of the row that holds the count, as the source writes it.
struct declared_row {
    std::string name;
    int32_t type = 1;
    int32_t dimension = -1;
    int32_t depth = 0;
    int32_t io = 1;
};

// One finding on one row. The message reads "FIELD HOLDS: problem; accepted: accepted"
// (see describe); an error is a row the library builds otherwise than it reads, a warning a
// variable that is built as it reads but that the by-name routines cannot reach.
struct row_fault {
    int32_t row = 0;   // position, from 0
    std::string field; // "name", "type", "dimension", "depth", "io"
    std::string holds; // what the field holds, as written
    std::string problem;
    std::string accepted; // empty for warnings
    bool warning = false;
    std::string note; // a few words for a column beside the variable
};

struct row_judgement {
    std::vector<row_fault> faults; // in row order, fields in form order
    std::vector<bool> built;       // per row: the library gives the row a node
    std::vector<int32_t> first_of; // per row: the first row of its name, -1 for no name
};

row_judgement judge_rows(const std::vector<declared_row>& rows);

// "FIELD HOLDS: problem; accepted: ..." (the accepted part left out when empty).
std::string describe(const row_fault& f);

// The row as a batch user names it: "row 3 (NAME)", or "row 3" for a row without a name.
std::string row_label(int32_t position, const std::string& name);

// The accepted texts of the code fields, as messages list them.
extern const char* const accepted_types;
extern const char* const accepted_ios;

} // namespace vtool

#endif
