// Why a by-name call failed, or why it is suspicious, worked out again from the current table
// after the routine has answered: the routine's answer is never changed by it.
#include "exports/by_name.h"
#include "exports/diag.h"
#include "exports/diagnostic/line.h"
#include "exports/work_words.h"
#include "vartab/detail.h"

#include <ctype.h>
#include <string.h>

using namespace vartab_detail;

namespace {

const char* kind_text(int32_t kind) {
    switch (kind) {
    case VARTAB_TYPE_INTEGER:
        return "Integer";
    case VARTAB_TYPE_REAL:
        return "Real";
    case VARTAB_TYPE_CHAR:
        return "Char";
    default:
        return "Struct";
    }
}

const char* article(int32_t kind) {
    return kind == VARTAB_TYPE_INTEGER ? "an" : "a";
}

const char* block_array_text(int32_t kind) {
    return kind == VARTAB_TYPE_INTEGER ? "integer" : kind == VARTAB_TYPE_REAL ? "real" : "string";
}

// The routine of the same direction (get or set) for a variable of that kind.
const char* routine_for(const char* routine, int32_t kind) {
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

var_table* current_table() {
    return table_of(usrutl_current_table());
}

vartab_handle find(const char* name) {
    const var_table* t = current_table();
    return t == nullptr || t->root == 0 ? 0 : vartab_find_node(t->root, name);
}

bool is_array(const var_node* n) {
    return !n->is_value && n->dim_code != VARTAB_DIM_SCALAR && n->dim_code != VARTAB_ELEMENT_NODE;
}

// The kind of a value leaf, or of the elements of an array of values.
int32_t leaf_kind(const var_node* n) {
    if (n->is_value) return n->u.leaf.kind;
    const var_node* first = node_of(n->first_child);
    return first != nullptr && first->is_value ? first->u.leaf.kind : VARTAB_TYPE_STRUCT;
}

// The arrays on the way from the root down to the node (the node itself included), and the
// outermost one with its number of elements, which the one element number selects in.
struct way_arrays {
    int32_t arrays = 0;
    const char* outer_name = "";
    int32_t outer_count = 0;
};

way_arrays arrays_above(vartab_handle node) {
    way_arrays w;
    for (vartab_handle h = node; h != 0;) {
        const var_node* n = node_of(h);
        if (is_array(n)) {
            w.arrays++;
            w.outer_name = static_cast<const char*>(deref(n->name));
            w.outer_count = 0;
            for (vartab_handle c = n->first_child; c != 0; c = node_of(c)->next)
                w.outer_count++;
        }
        h = n->parent;
    }
    return w;
}

// Edit distance of two short names (the rows hold at most 19 characters).
int32_t distance(const char* a, const char* b) {
    enum { most = 64 };
    const size_t la = strnlen(a, most - 1), lb = strnlen(b, most - 1);
    int32_t row[most];
    for (size_t j = 0; j <= lb; j++)
        row[j] = static_cast<int32_t>(j);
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
void add_nearest(diag_line* line, const char* name) {
    const var_table* t = current_table();
    enum { shown = 3 };
    row_name best[shown];
    int32_t best_d[shown], found = 0;
    const int32_t limit =
        static_cast<int32_t>(strlen(name)) / 2 > 2 ? static_cast<int32_t>(strlen(name)) / 2 : 2;
    for (int32_t i = 0; t != nullptr && i < t->row_count; i++) {
        const var_row* r = row_of(row_at(t, i));
        if (r == nullptr) continue;
        const row_name n = name_of_row(r);
        const int32_t d = distance(name, n.text);
        if (d > limit) continue;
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
void add_not_found(diag_line* line, const char* name) {
    char trimmed[USRUTL_NAME_BUFFER], upper[USRUTL_NAME_BUFFER];
    size_t n = strlen(name);
    while (n > 0 && name[n - 1] == ' ')
        n--;
    memcpy(trimmed, name, n);
    trimmed[n] = '\0';
    for (size_t i = 0; i <= n; i++)
        upper[i] = static_cast<char>(toupper(static_cast<unsigned char>(trimmed[i])));
    const bool blanks = n < strlen(name), lower = strcmp(upper, trimmed) != 0;
    if ((blanks || lower) && find(upper) != 0) {
        diag_line_add(line, "no variable of that name: the name %s%s%s; declared as '%s'",
                      blanks ? "has trailing blanks" : "", blanks && lower ? " and " : "",
                      lower ? "is in lower case" : "", upper);
        return;
    }
    diag_line_add(line, "no variable of that name");
    add_nearest(line, upper);
}

// A name that is found but whose reference does not resolve: its element number.
void add_unresolved(diag_line* line, const char* name, vartab_handle node, int32_t element) {
    const way_arrays w = arrays_above(node);
    if (w.arrays >= 2)
        diag_line_add(line, "%s lies in %d arrays; a by-name routine carries one element number",
                      name, w.arrays);
    else if (w.arrays == 1 && element > w.outer_count)
        diag_line_add(line, "element %d is beyond the array %s (%d elements)", element,
                      w.outer_name, w.outer_count);
    else
        diag_line_add(line, "%s cannot be reached with element %d", name, element);
}

void add_lookup_failure(diag_line* line, const usrutl_diag_named_call* call, const char* text,
                        int32_t element, const char* message) {
    const vartab_handle node = find(text);
    const var_table* t = current_table();
    if (t == nullptr || t->root == 0) {
        diag_line_add(line, "the block's table has no variables laid out (%s)", message);
    } else if (node == 0) {
        add_not_found(line, text);
    } else if (!node_of(node)->is_value && !is_array(node_of(node))) {
        diag_line_add(line, "%s is a structure; name one of its members", text);
    } else if (strcmp(message, "Value of another kind") == 0) {
        const int32_t kind = leaf_kind(node_of(node));
        diag_line_add(line, "%s is %s %s variable, not %s; use %s", text, article(kind),
                      kind_text(kind), kind_text(call->kind), routine_for(call->routine, kind));
    } else if (strncmp(message, "Cannot set", 10) == 0 ||
               strncmp(message, "Variable is", 11) == 0) {
        diag_line_add(line, "%s is a structure; name one of its members", text);
    } else if (strcmp(message, "Out of memory") == 0) {
        diag_line_add(line, "out of memory");
    } else {
        add_unresolved(line, text, node, element);
    }
}

} // namespace

void usrutl_diag_named(const usrutl_diag_named_call* call, int32_t status, const char* message,
                       int64_t index) {
    // A reader's value follows through one indexed routine, which is still part of it.
    diag_named_done();
    if (status == USRUTL_DIAG_OK && call->kind >= 0 && strstr(call->routine, "_GET_") != nullptr)
        diag_expect_inner_call();

    char text[USRUTL_NAME_BUFFER];
    const bool named = usrutl_copy_argument(call->name, call->name_len, text);
    const int32_t element = usrutl_element_number(call->element);
    vartab_handle node = 0;
    if (status == USRUTL_DIAG_OK) {
        // Suspicious only: an element number at or below 0 for a variable in an array.
        if (element > 0 || !named || (node = find(text)) == 0 || arrays_above(node).arrays == 0)
            return;
    }
    diag_line line;
    diag_line_start(&line, call->routine);
    diag_line_add(&line, "(");
    diag_line_add_quoted(&line, call->name, call->name_len);
    diag_line_add(&line, ", %d): ", element);
    switch (status) {
    case USRUTL_DIAG_OK:
        diag_line_add(&line, "element %d is at or below 0; the first element is used", element);
        break;
    case USRUTL_DIAG_NO_TABLE:
        diag_line_add(&line, "no table registered for the block (descriptor word %d holds %lld)",
                      USRUTL_TABLE_WORD,
                      static_cast<long long>(usrutl_descriptor(USRUTL_TABLE_WORD)));
        break;
    case USRUTL_DIAG_LONG_NAME:
        diag_line_add(&line, "the name has 256 characters or more");
        break;
    case USRUTL_DIAG_BEYOND_BLOCK: {
        int32_t kind = call->kind;
        if (kind < 0 && named && (node = find(text)) != 0) kind = leaf_kind(node_of(node));
        const int64_t count = usrutl_descriptor(usrutl_count_word(kind));
        diag_line_add(&line, "index %lld is beyond the block's %s array (%lld elements)",
                      static_cast<long long>(index), block_array_text(kind),
                      static_cast<long long>(count));
        break;
    }
    case USRUTL_DIAG_NO_VALUE:
        diag_line_add(&line, "99999999 stands for no value and is not stored");
        break;
    case USRUTL_DIAG_NO_TEXT:
        diag_line_add(&line, "a length of 0 or less names no text");
        break;
    case USRUTL_DIAG_LONG_TEXT:
        diag_line_add(&line, "the text has 256 characters or more");
        break;
    case USRUTL_DIAG_NOT_STORED:
        diag_line_add(&line, "the host did not store the text in the block");
        break;
    default:
        add_lookup_failure(&line, call, text, element, message ? message : "");
        break;
    }
    diag_line_write(&line);
}
