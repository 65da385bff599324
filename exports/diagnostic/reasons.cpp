// The reasons of the diagnostic build's lines that the table alone explains (reasons.h): the
// name not declared (blanks, lower case, or the nearest declared names), a structure named, a
// routine of another kind, an element beyond the array or a variable out of the routines' reach.
#include "exports/diagnostic/reasons.h"

#include "exports/by_name.h"
#include "exports/diag.h"
#include "vartab/detail.h"

#include <ctype.h>
#include <string.h>

using namespace vartab_detail;

namespace {

// The type's code text ("Integer", "Real", "Char"); "Struct" for any other kind.
const char* kind_text(int32_t kind) {
    // Codes are matched by value, while the fallback below indexes the array directly, so it
    // relies on the Struct entry sitting at position VARTAB_TYPE_STRUCT.
    for (const vartab_code_text& c : vartab_type_codes)
        if (c.code == kind) return c.text;
    return vartab_type_codes[VARTAB_TYPE_STRUCT].text;
}

const char* article(int32_t kind) {
    return kind == VARTAB_TYPE_INTEGER ? "an" : "a";
}

// The routine of the same direction (get or set) for a variable of that kind.
const char* routine_for(const char* routine, int32_t kind) {
    // A routine without "_SET_" in its name, USRUTL_GETVAR included, is treated as a reader. Kinds
    // other than Integer and Real fall to the Char routines.
    const bool set = strstr(routine, "_SET_") != nullptr;
    switch (kind) {
    case VARTAB_TYPE_INTEGER:
        return set ? "USRUTL_SET_INT_PARAM" : "USRUTL_GET_INT_PARAM";
    case VARTAB_TYPE_REAL:
        return set ? "USRUTL_SET_REAL_PARAM" : "USRUTL_GET_REAL_PARAM";
    default:
        return set ? "USRUTL_SET_CHAR_PARAM" : "USRUTL_GET_CHAR_PARAM";
    }
}

// Element nodes are left out so that diag_way_of, climbing from a variable through an element to
// its array, counts that array once.
bool is_array(const var_node* n) {
    return !n->is_value && n->dim_code != VARTAB_DIM_SCALAR && n->dim_code != VARTAB_ELEMENT_NODE;
}

// Edit distance of two short names (the rows hold at most 19 characters).
int32_t distance(const char* a, const char* b) {
    // Names are compared on their first 63 characters at most, which keeps the single row within
    // its fixed size.
    enum { most = 64 };
    const size_t la = strnlen(a, most - 1), lb = strnlen(b, most - 1);
    int32_t row[most];
    for (size_t j = 0; j <= lb; j++)
        row[j] = static_cast<int32_t>(j);
    // One row serves the whole edit-distance table: before column j is overwritten, row[j] still
    // holds the value from the previous letter of a, and diagonal holds the one to its left.
    // Letters are compared without case, so "Flow" against "FLOWS" gives 1.
    for (size_t i = 1; i <= la; i++) {
        int32_t diagonal = row[0];
        row[0] = static_cast<int32_t>(i);
        for (size_t j = 1; j <= lb; j++) {
            const int32_t up = row[j];
            const int32_t change = diagonal + (toupper(a[i - 1]) == toupper(b[j - 1]) ? 0 : 1);
            int32_t best = up + 1 < row[j - 1] + 1 ? up + 1 : row[j - 1] + 1;
            row[j] = change < best ? change : best;
            diagonal = up;
        }
    }
    return row[lb];
}

// Appends up to three declared names nearest to the name (by edit distance, in row order
// among equals), or says that none is close.
void add_nearest(diag_line* line, const var_table* t, const char* name) {
    enum { shown = 3 };
    row_name best[shown];
    int32_t best_d[shown], found = 0;
    // The allowed distance is half the name's length but at least 2: a name of 8 letters accepts
    // up to 4 edits, one of 3 letters up to 2.
    const int32_t limit =
        static_cast<int32_t>(strlen(name)) / 2 > 2 ? static_cast<int32_t>(strlen(name)) / 2 : 2;
    for (int32_t i = 0; t != nullptr && i < t->row_count; i++) {
        const var_row* r = row_of(row_at(t, i));
        if (r == nullptr) continue;
        const row_name n = name_of_row(r);
        const int32_t d = distance(name, n.text);
        if (d > limit) continue;
        // best stays sorted by distance. The strict comparison leaves an equal, earlier row in
        // front. With distances 1, 3, 3 held and a new 2, at moves from 3 down to 1, the first 3
        // shifts to the last place and the other drops out.
        int32_t at = found < shown ? found : shown;
        while (at > 0 && best_d[at - 1] > d)
            at--;
        if (at >= shown) continue;
        for (int32_t k = (found < shown ? found : shown - 1); k > at; k--) {
            best[k] = best[k - 1];
            best_d[k] = best_d[k - 1];
        }
        best[at] = n;
        best_d[at] = d;
        if (found < shown) found++;
    }
    if (found == 0) {
        diag_line_add(line, "; no declared name is close");
        return;
    }
    diag_line_add(line, "; nearest declared: ");
    for (int32_t k = 0; k < found; k++)
        diag_line_add(line, "%s%s", k > 0 ? ", " : "", best[k].text);
}

// A name that is not found: blanks at its end, letters in lower case, or a misspelling.
void add_not_found(diag_line* line, vartab_handle table, const char* name) {
    char trimmed[USRUTL_NAME_BUFFER], upper[USRUTL_NAME_BUFFER];
    // n ends just after the last character that is not a blank, so name[n] is a blank if something
    // was trimmed and NUL otherwise; the blanks test below depends on this. For "abc  " n is 3 and
    // the name looked up is "ABC".
    size_t n = strnlen(name, USRUTL_MAX_NAME);
    while (n > 0 && name[n - 1] == ' ')
        n--;
    memcpy(trimmed, name, n);
    trimmed[n] = '\0';
    // The loop runs through i == n so that the terminating NUL is copied as well.
    for (size_t i = 0; i <= n; i++)
        upper[i] = static_cast<char>(toupper(static_cast<unsigned char>(trimmed[i])));
    const bool blanks = name[n] != '\0', lower = strcmp(upper, trimmed) != 0;
    // The corrected spelling is suggested only if the table really finds it; otherwise the search
    // goes on with the declared rows.
    if ((blanks || lower) && diag_find(table, upper) != 0) {
        diag_line_add(line, "no variable of that name: the name %s%s%s; declared as '%s'",
                      blanks ? "has trailing blanks" : "", blanks && lower ? " and " : "",
                      lower ? "is in lower case" : "", upper);
        return;
    }
    const var_table* t = table_of(table);
    // The rows are searched separately from the layout, because a declared row may have no node
    // that diag_find could reach.
    for (int32_t i = 0; t != nullptr && i < t->row_count; i++) {
        const var_row* r = row_of(row_at(t, i));
        if (r != nullptr && strcmp(name_of_row(r).text, name) == 0) {
            diag_line_add(line,
                          "%s is declared (row %d) but not in the layout: an array around it has "
                          "no elements, or the row is not built",
                          name, i + 1);
            return;
        }
    }
    diag_line_add(line, "no variable of that name");
    add_nearest(line, t, upper);
}

// A name that is found but whose reference does not resolve: its element number.
void add_unresolved(diag_line* line, const char* name, vartab_handle node, int32_t element) {
    const diag_way w = diag_way_of(node);
    // The order matters: with two or more arrays around the variable, a single element number
    // cannot settle the reference, so outer_count is compared only when there is exactly one. For
    // one array of 4 elements, element 5 is reported as beyond it.
    if (w.arrays >= 2)
        diag_line_add(line, "%s lies in %d arrays; a by-name routine carries one element number",
                      name, w.arrays);
    else if (w.arrays == 1 && element > w.outer_count)
        diag_add_beyond(line, element, static_cast<const char*>(deref(node_of(w.outer)->name)),
                        w.outer_count);
    else
        diag_line_add(line, "%s cannot be reached with element %d", name, element);
}

void add_lookup_failure(diag_line* line, vartab_handle table, const char* routine, int32_t kind,
                        const char* text, int32_t element, const char* message) {
    const vartab_handle node = diag_find(table, text);
    const var_table* t = table_of(table);
    // The tests run from the broadest cause to the narrowest. The missing table or layout and the
    // missing node come first because the later branches dereference node.
    if (t == nullptr || t->root == 0) {
        diag_line_add(line, "the block's table has no variables laid out (%s)", message);
    } else if (node == 0) {
        add_not_found(line, table, text);
    } else if (!node_of(node)->is_value && !is_array(node_of(node))) {
        diag_line_add(line, "%s is a structure; name one of its members", text);
    } else if (vartab_message_outcome(message) == VARTAB_OUTCOME_OTHER_KIND) {
        // The kind comes from the variable itself, so the line can name the routine that matches
        // it, in the same direction as the call.
        const int32_t found = diag_leaf_kind(node);
        diag_line_add(line, "%s is %s %s variable, not %s; use %s", text, article(found),
                      kind_text(found), kind_text(kind), routine_for(routine, found));
    } else if (is_array(node_of(node)) && node_of(node)->first_child == 0) {
        add_unresolved(line, text, node, element); // an array of no elements
    } else if (vartab_message_outcome(message) == VARTAB_OUTCOME_STRUCTURE) {
        // A plain structure was caught above; this branch covers what passed that test, such as an
        // array whose elements are structures.
        diag_line_add(line, "%s is a structure; name one of its members", text);
    } else if (vartab_message_outcome(message) == VARTAB_OUTCOME_OUT_OF_MEMORY) {
        diag_line_add(line, "out of memory");
    } else {
        add_unresolved(line, text, node, element);
    }
}

} // namespace

// Climbs from the node itself to the root, so an array variable counts too. Each array met
// replaces the previous one, which leaves outer as the outermost. For B, an array of 2 inside A,
// an array of 3, the result is arrays 2, outer A and outer_count 3. A node of 0 gives all zeros.
diag_way diag_way_of(vartab_handle node) {
    diag_way w = {0, 0, 0};
    for (vartab_handle h = node; h != 0;) {
        const var_node* n = node_of(h);
        if (is_array(n)) {
            w.arrays++;
            w.outer = h;
            // The count restarts for each array; otherwise the sizes of nested arrays would be
            // added together.
            w.outer_count = 0;
            for (vartab_handle c = n->first_child; c != 0; c = node_of(c)->next)
                w.outer_count++;
        }
        h = n->parent;
    }
    return w;
}

// The node must not be 0, as it is dereferenced at once. A node that is no value takes the kind of
// its first child; with no child, or a child that is itself no value, the answer is
// VARTAB_TYPE_STRUCT.
int32_t diag_leaf_kind(vartab_handle node) {
    const var_node* n = node_of(node);
    if (n->is_value) return n->u.leaf.kind;
    const var_node* first = node_of(n->first_child);
    return first != nullptr && first->is_value ? first->u.leaf.kind : VARTAB_TYPE_STRUCT;
}

// A table without a layout answers 0 just like an unknown name, so callers that must tell them
// apart check root themselves.
vartab_handle diag_find(vartab_handle table, const char* name) {
    const var_table* t = table_of(table);
    return t == nullptr || t->root == 0 ? 0 : vartab_find_node(t->root, name);
}

void diag_add_beyond(diag_line* line, int32_t element, const char* array, int32_t count) {
    diag_line_add(line, "element %d is beyond the array %s (%d elements)", element, array, count);
}

// Returns 1 when a reason was appended and 0, with the line untouched, for a status that the table
// does not explain.
int32_t diag_add_table_reason(diag_line* line, vartab_handle table, const char* routine,
                              int32_t kind, int32_t status, const char* message, const char* name,
                              int32_t element) {
    switch (status) {
    case USRUTL_DIAG_OK:
        // usrutl_diag_named passes an OK status on only for an element at or below 0 of a variable
        // in an array.
        diag_line_add(line, "element %d is at or below 0; the first element is used", element);
        return 1;
    case USRUTL_DIAG_LONG_NAME:
        diag_line_add(line, "the name has 256 characters or more");
        return 1;
    case USRUTL_DIAG_LOOKUP:
        // A null message becomes an empty text, since it is both classified and printed further
        // on.
        add_lookup_failure(line, table, routine, kind, name, element, message ? message : "");
        return 1;
    case USRUTL_DIAG_NO_VALUE:
        diag_line_add(line, "99999999 stands for no value and is not stored");
        return 1;
    case USRUTL_DIAG_OUT_OF_RANGE:
        diag_line_add(line, "the value lies outside -2147483648..2147483647, what an Integer "
                            "holds, and is not stored");
        return 1;
    case USRUTL_DIAG_NO_TEXT:
        diag_line_add(line, "a length of 0 or less names no text");
        return 1;
    case USRUTL_DIAG_LONG_TEXT:
        diag_line_add(line, "the text has 256 characters or more");
        return 1;
    default:
        return 0;
    }
}
