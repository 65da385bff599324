// Reading a TABLE file's rows as the form's texts: each field in any case, every row judged by
// the rules the library builds rows by, and the table made through the editor's cell setter.
#include "tools/report/table_rows.h"

#include "tools/report/texts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <strings.h>
#include <unordered_map>

namespace vtool {

namespace {

// A limit on the bytes of the name as written. A longer one is refused but stays whole in the row,
// so later lookups and messages still see the full text.
constexpr size_t source_name_max = 16;
// Nine digits reach 999999999 at most, below the 32-bit limit of 2147483647, so the std::stoi call
// in read_row cannot overflow and throw.
constexpr size_t depth_digits_max = 9; // a depth is a 32-bit number

// The index is shared: it is the position in table_line::fields, the column of refused_, and the
// column number given to the cell setter. judge also matches row_fault::field against these words,
// so order and spelling must both stay.
const char* const field_names[5] = {"name", "type", "dimension", "depth", "io"};

// The code of a text of the table in any case, or nullptr.
template <size_t N>
const vartab_code_text* code_of(const vartab_code_text (&table)[N], const std::string& text) {
    // The result points into the table itself, so callers may keep it, and they must test for
    // nullptr before taking the code.
    for (const vartab_code_text& c : table)
        if (strcasecmp(c.text, text.c_str()) == 0) return &c;
    return nullptr;
}

template <size_t N> std::string texts_of(const vartab_code_text (&table)[N]) {
    std::string s;
    for (size_t i = 0; i < N; i++)
        s += (i ? ", " : "") + std::string(table[i].text);
    return s + " (in any case)";
}

std::string accepted_dimension_texts() {
    return texts_of(vartab_dimension_codes) + ", or the name of an Integer scalar row before this "
                                              "one";
}

// The TABLE file's rows as declared rows, with the faults of fields that name no code.
class table_reader {
  public:
    // The file name and lines are held by reference and must outlive the reader. Every row starts
    // with default values and no refused field.
    table_reader(const std::string& file, const std::vector<table_line>& lines)
        : file_(file), lines_(lines), rows_(lines.size()), refused_(lines.size()) {
        // emplace leaves an existing entry alone, so names A, B, a give A the position 0, not 2.
        // The map is filled before any row is read, so that a dimension naming a later row is
        // found too.
        for (size_t q = 0; q < lines_.size(); q++)
            first_of_name_.emplace(upper_case(lines_[q].fields[0]), q);
    }

    // Must run once before judge asks about refusals. Each refused field adds a problem and keeps
    // a usable value in its row, so reading goes on and one run reports the faults of all rows.
    std::vector<declared_row> read(std::vector<std::string>& problems) {
        for (size_t i = 0; i < lines_.size(); i++)
            read_row(i, problems);
        // The number of lines stands for no refused depth: no row position exceeds it, so
        // depth_refused_before then answers false for every row.
        first_refused_depth_ = lines_.size();
        for (size_t q = 0; q < lines_.size() && first_refused_depth_ == lines_.size(); q++)
            if (refused_[q][3]) first_refused_depth_ = q;
        return rows_;
    }
    bool refused(size_t row, size_t field) const { return refused_[row][field]; }
    bool type_refused(size_t row) const { return refused_[row][1]; }
    // Strictly before: the row's own refused depth is covered by refused(row, 3).
    bool depth_refused_before(size_t row) const { return first_refused_depth_ < row; }
    size_t refusals() const { return refusals_; }

  private:
    // The message labels the row by rows_[i].name, so read_row sets the name before it checks any
    // field.
    void refuse(size_t i, size_t field, const std::string& problem, const std::string& accepted,
                std::vector<std::string>& problems) {
        refused_[i][field] = true;
        refusals_++;
        problems.push_back(file_ + ":" + std::to_string(lines_[i].line) + ": " +
                           row_label(static_cast<int32_t>(i), rows_[i].name) + ": " +
                           field_names[field] + " \"" + lines_[i].fields[field] + "\": " + problem +
                           "; accepted: " + accepted);
    }

    void read_row(size_t i, std::vector<std::string>& problems) {
        const std::vector<std::string>& f = lines_[i].fields;
        declared_row& r = rows_[i];
        r.name = upper_case(f[0]);
        if (r.name.size() > source_name_max)
            refuse(i, 0, "longer than the 16 characters the source keeps",
                   "at most 16 letters, digits and '_', starting with a letter or '_'", problems);
        if (const vartab_code_text* t = code_of(vartab_type_codes, f[1]))
            r.type = t->code;
        else
            refuse(i, 1, "not a type", texts_of(vartab_type_codes), problems);
        // The fixed texts are tried first, so a row that bears one of them as its name cannot be
        // referred to here. A dimension of 0 or more is later taken as the position of a row.
        if (const vartab_code_text* d = code_of(vartab_dimension_codes, f[2]))
            r.dimension = d->code;
        else
            r.dimension = row_named(upper_case(f[2]), i, problems);
        // Only digits pass, so "-1", "+1", "1 0" and an empty field are refused, while "007" reads
        // as 7. The length is tested before std::stoi sees the text.
        bool digits = !f[3].empty() && f[3].size() <= depth_digits_max;
        for (char c : f[3])
            digits = digits && c >= '0' && c <= '9';
        if (digits)
            r.depth = std::stoi(f[3]);
        else
            refuse(i, 3, "not a depth",
                   "a whole number: 0 for a top-level variable, or one more than the depth of "
                   "the Struct whose member it is",
                   problems);
        if (const vartab_code_text* io = code_of(vartab_io_codes, f[4]))
            r.io = io->code;
        else
            refuse(i, 4, "not an IO text", texts_of(vartab_io_codes), problems);
    }

    // The position of the row of that name (the first before this one, else this one or the
    // first after it, which the row rules then refuse): the first row of the name, whichever
    // side of this one it lies, found in a map of every name's first row.
    int32_t row_named(const std::string& name, size_t i, std::vector<std::string>& problems) {
        const auto at = first_of_name_.find(name);
        if (at != first_of_name_.end()) return static_cast<int32_t>(at->second);
        refuse(i, 2, "neither a dimension nor the name of a row", accepted_dimension_texts(),
               problems);
        // With the field already refused, scalar stands in for it so that the row can still be
        // judged.
        return VARTAB_DIM_SCALAR;
    }

    const std::string& file_;
    const std::vector<table_line>& lines_;
    std::vector<declared_row> rows_;
    std::vector<std::array<bool, 5>> refused_;
    std::unordered_map<std::string, size_t> first_of_name_; // upper-cased name -> first row
    size_t first_refused_depth_ = 0;                        // the first row whose depth failed
    size_t refusals_ = 0;
};

// The faults of the row rules that the field faults do not already explain.
void judge(const std::string& file, const std::vector<table_line>& lines,
           const std::vector<declared_row>& rows, const table_reader& reader,
           std::vector<std::string>& problems) {
    const row_judgement judged = judge_rows(rows);
    for (row_fault f : judged.faults) {
        const size_t p = static_cast<size_t>(f.row);
        size_t field = 0;
        while (field < 5 && f.field != field_names[field])
            field++;
        if (field == 5 || reader.refused(p, field)) continue;
        // The dimension names a row whose type text was refused. That row carries a default type,
        // so a complaint about it as a dimension would only repeat the type's fault.
        if (field == 2 && rows[p].dimension >= 0 &&
            reader.type_refused(static_cast<size_t>(rows[p].dimension)))
            continue;
        if (field == 3 && reader.depth_refused_before(p)) continue;
        // The message quotes the field as the user wrote it, not the code it was read as.
        f.holds = "\"" + lines[p].fields[field] + "\"";
        if (field == 2 && !f.warning) f.accepted = accepted_dimension_texts();
        problems.push_back(file + ":" + std::to_string(lines[p].line) + ": " +
                           (f.warning ? "warning: " : "") + row_label(f.row, rows[p].name) + ": " +
                           describe(f));
    }
}

// In a row session, so that each cell costs the same whatever the number of rows.
} // namespace

// Relies on t.rows and t.lines having the same length and order. A refused cell does not stop the
// build: the table is returned with the remaining cells set.
vartab_handle build_table(const table_reading& t, const std::string& file,
                          std::vector<std::string>& problems, std::vector<cell_refusal>* refusals) {
    const std::vector<declared_row>& rows = t.rows;
    const std::vector<table_line>& lines = t.lines;
    const vartab_handle table = vartab_create(0);
    if (table == 0) throw failure("out of memory");
    vartab_row_session* session = vartab_open_row_session(table);
    if (session == nullptr) {
        vartab_destroy(table);
        throw failure("out of memory");
    }
    for (size_t i = 0; i < rows.size(); i++) {
        const int32_t r = static_cast<int32_t>(i);
        // Each row is appended and filled before the next is inserted, so while its dimension is
        // set the table holds no later row. An answer other than the requested position counts as
        // a failure, and the session is closed before its table is destroyed.
        if (vartab_insert_row(table, r) != r) {
            vartab_close_row_session(session);
            vartab_destroy(table);
            throw failure("out of memory");
        }
        const declared_row& d = rows[i];
        // Texts are made from the codes read, not copied from the file, so a type written in
        // another case arrives in the form's spelling. A row reference is turned back into that
        // row's name.
        const std::string texts[5] = {d.name, type_text(d.type),
                                      d.dimension >= 0 ? rows[static_cast<size_t>(d.dimension)].name
                                                       : dimension_text(d.dimension),
                                      std::to_string(d.depth), io_name(d.io)};
        for (int32_t c = 0; c < 5; c++) {
            // vartab_text takes a writable pointer, hence a copy for each call, with texts[c] left
            // intact for the messages.
            std::string text = texts[c];
            vartab_text value = {0, text.data()};
            const std::string message = take_text(vartab_session_set_cell(session, c, r, &value));
            if (!message.empty() && refusals != nullptr)
                refusals->push_back({r, c, texts[c], message});
            if (!message.empty())
                problems.push_back(file + ":" + std::to_string(lines[i].line) + ": " +
                                   row_label(r, d.name) + ": " + field_names[c] + " \"" + texts[c] +
                                   "\": the editor's cell setter refuses it (" + one_line(message) +
                                   ")");
        }
    }
    vartab_close_row_session(session);
    return table;
}

char separator_of(const std::string& text) {
    if (text == "," || text == ";") return text[0];
    if (text == "\t" || strcasecmp(text.c_str(), "tab") == 0) return '\t';
    throw failure("--separator " + text + ": expected ',', ';' or tab");
}

// Warnings are recognised by the marker that judge writes into the message, so the two wordings
// must change together.
size_t table_reading::errors() const {
    size_t n = 0;
    for (const std::string& p : problems)
        if (p.find(": warning: ") == std::string::npos) n++;
    return n;
}

table_reading read_table_rows(const std::string& path, std::optional<char> separator) {
    table_reading t;
    t.lines = read_table_file(path, separator, t.problems, &t.separator);
    // Taken while problems holds only the faults of whole lines. Refused fields are added below,
    // and faults of the row rules are never counted as unreadable.
    t.unreadable = t.problems.size();
    table_reader reader(path, t.lines);
    t.rows = reader.read(t.problems);
    t.unreadable += reader.refusals();
    judge(path, t.lines, t.rows, reader, t.problems);
    // A file whose lines were all rejected already has its problems and gets no second message.
    if (t.lines.empty() && t.problems.empty())
        t.problems.push_back(path + ": no rows; accepted: one row per line");

    // In the order of the TABLE file's lines ("FILE:LINE: ..."; a whole-file message last).
    const auto line_of = [&](const std::string& p) {
        // For path "a.txt" and "a.txt:12: ..." this is 6, where atoi reads 12 and stops at the
        // colon. "a.txt: no rows" has a blank there and sorts last.
        const size_t at = path.size() + 1;
        return p.compare(0, path.size(), path) == 0 && at < p.size() && p[at - 1] == ':' &&
                       std::isdigit(static_cast<unsigned char>(p[at]))
                   ? std::atoi(p.c_str() + at)
                   : INT32_MAX;
    };
    // Stable, so within one line the field faults stay ahead of those of the row rules.
    std::stable_sort(
        t.problems.begin(), t.problems.end(),
        [&](const std::string& a, const std::string& b) { return line_of(a) < line_of(b); });
    return t;
}

} // namespace vtool
