// Path texts of value leaves, and the walk that finds a leaf by its position in a list.
#include "authoring/leaf_walk.h"
#include "vartab/detail.h"

#include <cstring>

using namespace vartab_detail;

namespace leaf_walk {

namespace {

bool is_slot_kind(int32_t kind) {
    return kind >= 0 && kind < VARTAB_KINDS;
}

// The leaves of the list below a structure node, by its counters.
int32_t counter(const var_node* n, rule r) {
    if (!r.by_kind) return r.key == 0 ? n->u.st.n_inputs : n->u.st.n_outputs;
    switch (r.key) {
    case VARTAB_TYPE_INTEGER:
        return n->u.st.n_int;
    case VARTAB_TYPE_REAL:
        return n->u.st.n_real;
    case VARTAB_TYPE_CHAR:
        return n->u.st.n_char;
    default:
        return 0;
    }
}

// Whether a value leaf stands in the list. Leaves of a kind outside 0..2 have no slot and are
// counted in no list, as the synchronisation does.
bool counts(const var_node* n, rule r) {
    if (!is_slot_kind(n->u.leaf.kind)) return false;
    if (r.by_kind) return n->u.leaf.kind == r.key;
    const int32_t io = n->u.leaf.io;
    if (r.key == 0) return io == VARTAB_IO_INPUT || io == VARTAB_IO_BOTH;
    return io == VARTAB_IO_OUTPUT || io == VARTAB_IO_BOTH;
}

void append(path_text* p, const char* s) {
    while (*s != '\0' && p->length < VARTAB_PATH_TEXT_MAX)
        p->text[p->length++] = *s++;
    p->text[p->length] = '\0';
}

// A node's part: "(" number ")" for an element, "." name for any other node; the first part
// of a path carries no ".".
void add_part(path_text* p, const var_node* n) {
    if (p == nullptr) return;
    const char* name = static_cast<const char*>(deref(n->name));
    if (name == nullptr) name = "";
    if (n->dim_code == VARTAB_ELEMENT_NODE) {
        append(p, "(");
        append(p, name);
        append(p, ")");
    } else {
        if (p->parts > 0) append(p, ".");
        append(p, name);
    }
    ++p->parts;
}

} // namespace

int32_t list_length(const var_table* t, rule r) {
    const var_node* root = node_of(t->root);
    if (root == nullptr) return 0;
    return counter(root, r);
}

vartab_handle find_leaf(const var_table* t, rule r, int32_t n, path_text* path) {
    if (path != nullptr) {
        path->length = 0;
        path->parts = 0;
        path->text[0] = '\0';
    }
    const var_node* root = node_of(t->root);
    if (root == nullptr || n < 0 || n >= counter(root, r)) return 0;
    vartab_handle cur = root->first_child;
    while (cur != 0) {
        const var_node* node = node_of(cur);
        if (!node->is_value) {
            const int32_t c = counter(node, r);
            if (n < c) {
                add_part(path, node);
                cur = node->first_child;
                continue;
            }
            n -= c;
        } else if (counts(node, r)) {
            if (n == 0) {
                add_part(path, node);
                return cur;
            }
            --n;
        }
        cur = node->next;
    }
    return 0; // the counters promised more leaves than the chain holds
}

namespace {

// The parts a path text can show: every part after the first adds at least one character, so
// the nodes below the top VARTAB_PATH_TEXT_MAX + 1 of a way can add none.
constexpr int32_t shown_parts = VARTAB_PATH_TEXT_MAX + 8;

// The path text of a leaf: the parts of the nodes from below the root down to the leaf. The
// climb keeps the topmost shown_parts nodes of the way in a ring.
void climb_path(vartab_handle leaf, path_text* path) {
    vartab_handle ring[shown_parts];
    int32_t seen = 0;
    for (vartab_handle h = leaf; h != 0 && node_of(h)->parent != 0; h = node_of(h)->parent)
        ring[seen++ % shown_parts] = h;
    const int32_t kept = seen < shown_parts ? seen : shown_parts;
    for (int32_t i = 0; i < kept; ++i)
        add_part(path, node_of(ring[(seen - 1 - i) % shown_parts]));
}

leaf_list list_of(rule r) {
    if (!r.by_kind) return r.key == 0 ? list_inputs : list_outputs;
    return static_cast<leaf_list>(r.key);
}

} // namespace

vartab_handle find_leaf_in(vartab_handle table, rule r, int32_t n, path_text* path) {
    const var_table* t = table_of(table);
    if (t == nullptr) return 0;
    if (r.by_kind && !is_slot_kind(r.key)) return find_leaf(t, r, n, path);
    bool answered = false;
    const vartab_handle leaf = leaf_lists_find(table, list_of(r), n, &answered);
    if (!answered) return find_leaf(table_of(table), r, n, path);
    if (path != nullptr) {
        path->length = 0;
        path->parts = 0;
        path->text[0] = '\0';
        if (leaf != 0) climb_path(leaf, path);
    }
    return leaf;
}

vartab_handle slot_leaf(vartab_handle table, int32_t kind, int32_t n, path_text* path) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->root == 0) return 0;
    // The kind's count, asked with the tree in place, never builds one.
    if (n < 0 || n >= vartab_kind_count(table, kind)) return 0;
    return find_leaf_in(table, kind_list(kind), n, path);
}

void copy_path(const path_text& path, char* text, int32_t size) {
    if (path.length < size) {
        std::memcpy(text, path.text, static_cast<size_t>(path.length) + 1);
        std::memset(text + path.length + 1, 0, static_cast<size_t>(size - path.length - 1));
    } else {
        std::memcpy(text, path.text, static_cast<size_t>(size) - 1);
        text[size - 1] = '\0';
    }
}

} // namespace leaf_walk

using namespace leaf_walk;

extern "C" const char* vartab_io_path(vartab_handle table, int32_t row, int32_t selector,
                                      char* text, int32_t size) {
    const var_table* t = table_of(table);
    if (t == nullptr) return vartab_message(VARTAB_MSG_INVALID_TABLE);
    if (t->root == 0) return vartab_message(VARTAB_MSG_NOT_INITIALIZED_DOT);
    const rule r = io_list(selector);
    if (row < 0 || row >= list_length(t, r)) return vartab_message(VARTAB_MSG_ROW_OUT_OF_BOUND);
    if (text == nullptr || size <= 0) return vartab_message(VARTAB_MSG_INVALID_TEXT_BUFFER);
    path_text path;
    if (find_leaf_in(table, r, row, &path) == 0) return vartab_message(VARTAB_MSG_ROW_OUT_OF_BOUND);
    copy_path(path, text, size);
    return nullptr;
}

extern "C" char* vartab_slot_path(vartab_handle table, int32_t kind, int32_t n, int32_t* io,
                                  char* text, int32_t size) {
    if (io != nullptr) *io = 0;
    if (text == nullptr || size <= 0) return nullptr;
    path_text path;
    const vartab_handle leaf = slot_leaf(table, kind, n, &path);
    if (leaf == 0) return nullptr;
    if (io != nullptr) *io = node_of(leaf)->u.leaf.io;
    copy_path(path, text, size);
    return text;
}
