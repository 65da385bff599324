// The run-time rules of the tree build applied to declared rows; see row_rules.h.
#include "tools/report/row_rules.h"

#include "authoring/authoring.h"
#include "vartab/vartab.h"

#include <string_view>
#include <unordered_map>

namespace vtool {

// Judges declared rows without building a table: it works out which rows the tree build would give
// a node and records faults for codes without meaning, rows not built and variables out of reach
// by name. judge_rows makes one judge for each call, which takes the rows in order and checks
// name, type, dimension, depth, io and reach. The checks lean on the built marks and parent links
// of earlier rows, so both the row order and the order of the checks matter. A fault does not end
// the pass, so one run reports on the whole table.
const char* const accepted_types = "0 Integer, 1 Real, 2 Char, 3 Struct";
const char* const accepted_ios = "1 Input Only, 2 Output Only, 3 Both";

namespace {

const char* const accepted_names = "letters, digits and '_', starting with a letter or '_'";

std::string accepted_dimensions() {
    // The list is made from the library's own code table, so a code added there appears in the
    // messages too. Positions count from 0, as the dimension field holds them, while row labels
    // count from 1.
    std::string s;
    for (const vartab_code_text& d : vartab_dimension_codes)
        s += std::to_string(d.code) + " " + d.text + ", ";
    return s + "or the position (from 0) of an Integer scalar row before this one";
}

bool is_dimension_code(int32_t code) {
    for (const vartab_code_text& d : vartab_dimension_codes)
        if (d.code == code) return true;
    return false;
}

// "an Integer", "a Real", ...: the type of a row as a message names it.
std::string a_type(int32_t type) {
    for (const vartab_code_text& t : vartab_type_codes)
        if (t.code == type)
            return std::string(t.code == VARTAB_TYPE_INTEGER ? "an " : "a ") + t.text;
    return "a type " + std::to_string(type);
}

// Any dimension but the scalar code makes an array, including an unknown code or a position that
// names no usable row; such an array may still have no elements.
bool is_array(const declared_row& r) {
    return r.dimension != VARTAB_DIM_SCALAR;
}

// Serves a single run: the results and too_deep_ are not reset. It keeps a reference to the rows,
// which must outlive it.
class judge {
  public:
    explicit judge(const std::vector<declared_row>& rows) : rows_(rows) {
        out_.built.assign(rows.size(), false);
        // The -1 remains for a row whose name is empty or malformed, as such a name is never
        // entered in the map.
        out_.first_of.assign(rows.size(), -1);
        parent_.assign(rows.size(), -1);
    }

    row_judgement run() {
        std::vector<int32_t> open; // rows before, of strictly increasing depth (nearest last)
        bool stopped = false;
        std::unordered_map<std::string_view, int32_t> first_of_name;
        first_of_name.reserve(rows_.size());
        for (int32_t p = 0; p < count(); p++) {
            const declared_row& r = rows_[static_cast<size_t>(p)];
            // The position counts from 0, so this one is the first beyond the limit. The test is
            // for equality, so the fault is given once and not for each row after it.
            if (p == VARTAB_MAX_CONFIG_ROWS) // the first row too many
                error(
                    p, "name", "\"" + r.name + "\"",
                    "row " + std::to_string(p + 1) + " of " + std::to_string(rows_.size()) +
                        ": a configuration declares at most " +
                        std::to_string(VARTAB_MAX_CONFIG_ROWS) +
                        " rows, and the library refuses the whole table (USRUTL_SETCONFIG answers "
                        "0)",
                    "at most " + std::to_string(VARTAB_MAX_CONFIG_ROWS) + " rows", "too many rows");
            name_faults(p, first_of_name);
            // An unknown type does not keep the row from being built; depth alone decides that.
            if (r.type < VARTAB_TYPE_INTEGER || r.type > VARTAB_TYPE_STRUCT)
                error(p, "type", std::to_string(r.type),
                      "not a type the library knows: the variable is built without a kind and "
                      "has no slot in any array",
                      accepted_types, "type " + std::to_string(r.type) + " is no type: no slot");
            // This needs only the built marks of earlier rows, which are settled by now, so it can
            // run before the depth check of its own row.
            dimension_faults(p);
            stopped = depth_faults(p, open, stopped);
            if (r.io < VARTAB_IO_INPUT || r.io > VARTAB_IO_BOTH)
                error(p, "io", std::to_string(r.io),
                      "no IO code: the variable keeps its slot but stands in neither the input "
                      "nor the output list",
                      accepted_ios, "io " + std::to_string(r.io) + " is no IO code: in no list");
            // Comes after depth_faults, which sets the built mark and the parent link that this
            // reads.
            reach_warnings(p);
            // The stack is trimmed only after the checks, so that accepted_depths can still offer
            // a Struct of the same depth as this row. With depths 0, 1, 1 the third row sees rows
            // 1 and 2 on the stack; then row 2 is popped and the third takes its place.
            while (!open.empty() && row(open.back()).depth >= r.depth)
                open.pop_back();
            open.push_back(p);
        }
        return out_;
    }

  private:
    int32_t count() const { return static_cast<int32_t>(rows_.size()); }
    const declared_row& row(int32_t p) const { return rows_[static_cast<size_t>(p)]; }
    std::string label(int32_t p) const { return row_label(p, row(p).name); }

    void error(int32_t p, const char* field, std::string holds, std::string problem,
               std::string accepted, std::string note) {
        // The false marks an error; a warning passes true, has no accepted values and always
        // carries the same note.
        out_.faults.push_back({p, field, std::move(holds), std::move(problem), std::move(accepted),
                               false, std::move(note)});
    }
    void warning(int32_t p, const char* field, std::string holds, std::string problem) {
        out_.faults.push_back(
            {p, field, std::move(holds), std::move(problem), "", true, "not reachable by name"});
    }

    // The map's keys view the rows' names, which outlive it.
    void name_faults(int32_t p, std::unordered_map<std::string_view, int32_t>& first_of_name) {
        const std::string& name = row(p).name;
        const auto holds = [&] { return "\"" + name + "\""; };
        // A row gets at most one name fault, and a malformed name is not compared with the others.
        if (name.empty()) {
            error(p, "name", holds(), "a variable needs a name", accepted_names, "no name");
            return;
        }
        for (size_t i = 0; i < name.size(); i++) {
            // Going through unsigned char keeps a byte above 127 from becoming a negative code.
            const int32_t c = static_cast<unsigned char>(name[i]);
            // The first character has the stricter test, since a digit may not begin a name: "2AB"
            // fails at the start, "A-B" at character 2.
            if (i == 0 ? vartab_is_name_start(c) : vartab_is_name_char(c)) continue;
            error(p, "name", holds(),
                  i == 0 ? "it does not begin with a letter or '_'"
                         : "character " + std::to_string(i + 1) + " is not a letter, digit or '_'",
                  accepted_names, "not a name");
            return;
        }
        // emplace leaves an existing entry alone, so each repeat is measured against the first
        // holder. If rows 1, 4 and 6 share a name, rows 4 and 6 both name row 1, and first_of is 0
        // for all three.
        const auto seen = first_of_name.emplace(name, p);
        out_.first_of[static_cast<size_t>(p)] = seen.first->second;
        if (!seen.second)
            error(p, "name", holds(),
                  label(seen.first->second) +
                      " has this name too: the by-name routines reach only the first",
                  "a name that no other row has", "name of " + label(seen.first->second) + " too");
    }

    void dimension_faults(int32_t p) {
        const declared_row& r = row(p);
        const int32_t d = r.dimension;
        const std::string holds = std::to_string(d);
        // Negative values are codes, the rest are row positions counted from 0. None of the faults
        // below clears the built mark: the variable exists even when its array is empty.
        if (d < 0) {
            // This mark is tested first, or it would get the milder message for an unknown code.
            if (d == VARTAB_ELEMENT_NODE)
                error(p, "dimension", holds,
                      "the mark of an element node: the library takes the variables beside this "
                      "one for the elements of an array, and the by-name routines lose their "
                      "way among them",
                      accepted_dimensions(), "dimension -100 marks elements: lookups fail");
            else if (!is_dimension_code(d) && d != VARTAB_DIM_SCALAR)
                error(p, "dimension", holds,
                      "no dimension code: the library asks the host for code " + holds +
                          " and builds as many elements as it answers (none for a code it does "
                          "not know)",
                      accepted_dimensions(), "dimension " + holds + " is no code");
            return;
        }
        const char* const empty = ", so the array has no elements";
        // declared_rows turns a dimension whose row id is not found into the row count, which ends
        // up here. With 5 rows the positions are 0 to 4, so a 5 names no row.
        if (d >= count()) {
            error(p, "dimension", holds,
                  "names no row (the rows are numbered from 0 to " + std::to_string(count() - 1) +
                      " here)" + empty,
                  accepted_dimensions(), "dimension names no row: no elements");
            return;
        }
        const declared_row& q = row(d);
        std::string why;
        // The first reason that fits is the one reported. The row itself and later rows are ruled
        // out before the built mark is read, because that mark is still false for them whatever
        // their depth turns out to be.
        if (d == p)
            why = "names this row itself";
        else if (d > p)
            why = "names " + label(d) +
                  ", which comes after this row: its value is not known "
                  "when the array is built";
        else if (q.type != VARTAB_TYPE_INTEGER)
            why = "names " + label(d) + ", " + a_type(q.type) +
                  " row: only an Integer scalar holds a count";
        else if (is_array(q))
            why = "names " + label(d) + ", an Integer array: only an Integer scalar holds a count";
        else if (!out_.built[static_cast<size_t>(d)])
            why = "names " + label(d) + ", which the library does not build";
        if (!why.empty())
            error(p, "dimension", holds, why + empty, accepted_dimensions(),
                  "dimension names no Integer before it: no elements");
    }

    // The depths that make the row a top-level variable or a member of a Struct that encloses
    // the rows before it.
    std::string accepted_depths(const std::vector<int32_t>& open) const {
        // With built Structs A (row 1, depth 0) and B (row 2, depth 1) on the stack, the text is
        // "0 (a top-level variable), 1 (a member of A, row 1), 2 (a member of B, row 2)".
        std::string s = "0 (a top-level variable)";
        for (int32_t s_row : open) {
            const declared_row& o = row(s_row);
            // A Struct that is not built is not offered, since its members would not be built
            // either.
            if (o.type == VARTAB_TYPE_STRUCT && o.depth >= 0 &&
                out_.built[static_cast<size_t>(s_row)])
                s += ", " + std::to_string(o.depth + 1) + " (a member of " + o.name + ", row " +
                     std::to_string(s_row + 1) + ")";
        }
        return s;
    }

    // Answers whether the list of variables has ended (a negative depth ends it).
    bool depth_faults(int32_t p, const std::vector<int32_t>& open, bool stopped) {
        const declared_row& r = row(p);
        const std::string holds = std::to_string(r.depth);
        // run hands the answer back in for the next row, so once the list has ended it stays
        // ended, even for a row of depth 0.
        if (stopped) {
            error(p, "depth", holds,
                  "an earlier row of negative depth ended the list of "
                  "variables: the library does not build this row",
                  "", "after a negative depth: not built");
            return true;
        }
        if (r.depth < 0) {
            error(p, "depth", holds,
                  "a negative depth ends the list of variables: the library builds neither this "
                  "row nor any row after it",
                  accepted_depths(open), "negative depth: neither this nor later rows built");
            return true;
        }
        // A top-level row needs no enclosing Struct, so it is built whatever stands before it, and
        // its parent stays -1.
        if (r.depth == 0) {
            out_.built[static_cast<size_t>(p)] = true;
            return false;
        }
        // Once one row nested too deep refuses the table, rows as deep say nothing more.
        if (too_deep_ && r.depth >= VARTAB_MAX_DEPTH) return false;
        // The nearest row before with a smaller depth encloses this one.
        int32_t enclosing = -1;
        // Depths grow toward the end of the stack, so the first smaller one from the back is the
        // nearest. With 0, 1, 2 on the stack, a row of depth 2 passes over the 2 and takes the row
        // of depth 1.
        for (size_t i = open.size(); i-- > 0;)
            if (row(open[i]).depth < r.depth) {
                enclosing = open[i];
                break;
            }
        std::string why;
        if (enclosing < 0) {
            why = "no row before it has a smaller depth, so no Struct encloses it";
        } else {
            const declared_row& e = row(enclosing);
            // The encloser must be exactly one level up: a row of depth 2 right after a Struct of
            // depth 0 fails, because 0 is not 2 - 1.
            if (e.depth != r.depth - 1 || e.type != VARTAB_TYPE_STRUCT)
                why = "the nearest row before it with a smaller depth is " + label(enclosing) +
                      ", " + a_type(e.type) + " row of depth " + std::to_string(e.depth) +
                      ", not a Struct of depth " + std::to_string(r.depth - 1);
            else if (!out_.built[static_cast<size_t>(enclosing)])
                why = "its Struct, " + label(enclosing) + ", is not built";
        }
        if (!why.empty()) {
            error(p, "depth", holds, why + ": the library does not build this row",
                  accepted_depths(open), "depth follows no Struct: not built");
            // Only a negative depth ends the list; after this fault later rows are judged as
            // usual, though members of this row fail in turn because it is not built.
            return false;
        }
        // The build refuses the whole table when it comes to a row nested this deep.
        if (r.depth >= VARTAB_MAX_DEPTH) {
            error(p, "depth", holds,
                  "structures nest at most " + std::to_string(VARTAB_MAX_DEPTH - 1) +
                      " levels deep: the library refuses the whole table (USRUTL_SETCONFIG "
                      "answers 0)",
                  "0 to " + std::to_string(VARTAB_MAX_DEPTH - 1), "too deep: the table is refused");
            // Silences later rows that are as deep, since the table is already refused; shallower
            // rows are still judged.
            too_deep_ = true;
            return false;
        }
        out_.built[static_cast<size_t>(p)] = true;
        // The parent is always an earlier row, so a climb along these links ends at a top-level
        // row.
        parent_[static_cast<size_t>(p)] = enclosing;
        return false;
    }

    // A built value variable that the by-name routines, which take one element number, cannot
    // reach.
    void reach_warnings(int32_t p) {
        const declared_row& r = row(p);
        // A Struct holds no value of its own; its arrays are counted when its members are judged.
        if (!out_.built[static_cast<size_t>(p)] || r.type == VARTAB_TYPE_STRUCT) return;
        // The row itself counts as well as each Struct around it. An array X in an array Struct B
        // in a scalar Struct A gives 1 + 1 + 0 = 2 and a warning; a scalar X in the same place
        // gives 1 and none.
        int32_t n = 0;
        for (int32_t a = p; a >= 0; a = parent_[static_cast<size_t>(a)])
            n += is_array(row(a)) ? 1 : 0;
        std::string arrays;
        // The climb goes from the inside out and puts each name in front, so the text reads from
        // the outermost array in: "B and X".
        if (n > 1)
            for (int32_t a = p, k = 0; a >= 0; a = parent_[static_cast<size_t>(a)])
                if (is_array(row(a))) arrays = row(a).name + (k++ ? " and " + arrays : "");
        if (n > 1)
            warning(p, "dimension", std::to_string(r.dimension),
                    "it lies in " + std::to_string(n) + " arrays (" + arrays +
                        ") and needs as many element numbers, but the by-name routines take "
                        "one: none reaches it by name (its slots are still reached by index)");
        // A built row is nested at most VARTAB_MAX_DEPTH - 1 deep, so its way holds fewer
        // names than the by-name routines follow.
        static_assert(2 * VARTAB_MAX_DEPTH + 1 <= VARTAB_MAX_WAY_NAMES);
    }

    const std::vector<declared_row>& rows_;
    row_judgement out_;
    std::vector<int32_t> parent_; // the enclosing Struct row of a built member, -1 for none
    bool too_deep_ = false;       // a row nested too deep has refused the table
};

} // namespace

row_judgement judge_rows(const std::vector<declared_row>& rows) {
    return judge(rows).run();
}

std::string describe(const row_fault& f) {
    std::string s = f.field + " " + f.holds + ": " + f.problem;
    // The accepted part is empty for warnings and for rows after a negative depth, where no value
    // of the field would help.
    if (!f.accepted.empty()) s += "; accepted: " + f.accepted;
    return s;
}

std::string row_label(int32_t position, const std::string& name) {
    // Positions count from 0 and labels from 1: position 4 with the name FLOW gives "row 5
    // (FLOW)", and without a name "row 5".
    std::string s = "row " + std::to_string(position + 1);
    if (!name.empty()) s += " (" + name + ")";
    return s;
}

} // namespace vtool
