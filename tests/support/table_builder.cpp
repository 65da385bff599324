// Test helpers over variable tables (see table_builder.h).
#include "tests/support/table_builder.h"

#include "vartab/internal.h"

#include <cstdio>
#include <cstring>

using namespace vartab_detail;

namespace table_builder {
namespace {

// The result points into the name's own block, so it is good only while that block stays where it
// is; callers use it at once.
const char* name_text(const var_node* n) {
    const char* s = static_cast<const char*>(deref(n->name));
    return s ? s : "<no name>";
}

// The leaf's kind selects which member of the value is read, and has_value is tested first so that
// an unset leaf prints as "-" whatever its storage holds.
std::string value_text(const var_node* n) {
    if (!n->u.leaf.has_value) return "-";
    char buf[64];
    switch (n->u.leaf.kind) {
    case VARTAB_TYPE_INTEGER:
        return std::to_string(n->u.leaf.value.i32);
    case VARTAB_TYPE_REAL:
        std::snprintf(buf, sizeof buf, "%g", n->u.leaf.value.real);
        return buf;
    case VARTAB_TYPE_CHAR: {
        const char* t = static_cast<const char*>(deref(n->u.leaf.value.text));
        return std::string("\"") + (t ? t : "") + "\"";
    }
    default:
        return "?";
    }
}

// Prints the children of a node but not the node itself: the caller has already written the name
// and the opening bracket. Recursion goes one level deeper for each nested structure.
void dump_children(vartab_handle node, std::string& out) {
    bool first = true;
    for (vartab_handle c = node_of(node)->first_child; c != 0; c = node_of(c)->next) {
        if (!first) out += ",";
        first = false;
        const var_node* n = node_of(c);
        out += name_text(n);
        if (n->is_value) {
            out += "=" + value_text(n);
        } else {
            // An element node has a dimension code of its own and prints as a structure, so an
            // array S of two structures with a member M reads S[0{M=1},1{M=2}].
            const bool array =
                n->dim_code != VARTAB_DIM_SCALAR && n->dim_code != VARTAB_ELEMENT_NODE;
            out += array ? "[" : "{";
            dump_children(c, out);
            out += array ? "]" : "}";
        }
    }
}

// The kind index k comes from the caller and decides which member is read: 0 integer, 1 real, 2
// text. It has to match the array the slot was taken from.
std::string slot_text(const value_slot* s, int32_t k) {
    std::string t = "-";
    if (s->has_value) {
        char buf[64];
        if (k == 0) t = std::to_string(s->value.i32);
        if (k == 1) {
            std::snprintf(buf, sizeof buf, "%g", s->value.real);
            t = buf;
        }
        if (k == 2) {
            const char* p = static_cast<const char*>(deref(s->value.text));
            t = std::string("\"") + (p ? p : "") + "\"";
        }
    }
    // The mark is added to unset slots too, so a changed slot without a value prints as "-*".
    return s->changed == 1 ? t + "*" : t;
}

} // namespace

vartab_handle make_table(int32_t table_id, const std::vector<row_spec>& rows) {
    vartab_handle t = vartab_create(table_id);
    if (t == 0) return 0;
    for (const row_spec& spec : rows) {
        // Inserting at row_count appends. The table and row pointers are derived from their
        // handles again on every pass, because an insertion may allocate and blocks can move.
        const int32_t pos = vartab_insert_row(t, table_of(t)->row_count);
        if (pos < 0) {
            // A failed insertion gives up the partly filled table, so the caller gets either all
            // rows or 0 with nothing to release.
            vartab_destroy(t);
            return 0;
        }
        var_row* r = row_of(row_at(table_of(t), pos));
        // A name too long for the row's field is cut to fit and still terminated.
        std::snprintf(r->name, sizeof r->name, "%s", spec.name);
        r->type = spec.type;
        r->dimension = spec.dimension;
        r->depth = spec.depth;
        r->io = spec.io;
    }
    return t;
}

std::string dump_tree(vartab_handle table) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->root == 0) return "";
    std::string out;
    dump_children(t->root, out);
    return out;
}

std::string dump_slots(vartab_handle table) {
    const var_table* t = table_of(table);
    std::string out;
    // One tag per kind, in the order of the kind indexes; the array has to grow with VARTAB_KINDS.
    // With two integer slots, the first 5 and the second unset but changed, the result is "i[5,-*]
    // r[] c[]".
    const char* tags[3] = {"i[", "r[", "c["};
    for (int32_t k = 0; k < VARTAB_KINDS; ++k) {
        if (k) out += " ";
        out += tags[k];
        const value_slot* s = slots_of(t->slots[k]);
        for (int32_t j = 0; j < t->slot_counts[k]; ++j) {
            if (j) out += ",";
            out += slot_text(&s[j], k);
        }
        out += "]";
    }
    return out;
}

std::string dump_counters(vartab_handle node) {
    const var_node* n = node_of(node);
    char buf[96];
    // Six 32-bit counters need at most 11 characters each, so with five slashes and the terminator
    // 72 of the 96 bytes are used. The node must be a structure, as its u.st part is read
    // unchecked.
    std::snprintf(buf, sizeof buf, "%d/%d/%d/%d/%d/%d", n->u.st.n_leaves, n->u.st.n_inputs,
                  n->u.st.n_outputs, n->u.st.n_int, n->u.st.n_real, n->u.st.n_char);
    return buf;
}

vartab_handle node_at(vartab_handle table, const char* path) {
    vartab_handle node = table_of(table)->root;
    std::string rest = path;
    while (node != 0 && !rest.empty()) {
        // Takes one name off the front: "S.0.M" gives "S" and leaves "0.M". Without a dot, find
        // answers npos and substr takes all that is left.
        const std::size_t dot = rest.find('.');
        const std::string part = rest.substr(0, dot);
        rest = dot == std::string::npos ? "" : rest.substr(dot + 1);
        // A value node has no children to search, so a path that continues below a leaf ends in 0.
        vartab_handle c = node_of(node)->is_value ? 0 : node_of(node)->first_child;
        while (c != 0 && part != name_text(node_of(c)))
            c = node_of(c)->next;
        node = c;
    }
    return node;
}

std::string check_tree(vartab_handle table) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->root == 0) return "";
    if (node_of(t->root)->parent != 0 || node_of(t->root)->next != 0) return "root has links";
    // Iterative pre-order walk over the parent links, checking each node against its parent.
    vartab_handle cur = node_of(t->root)->first_child;
    while (cur != 0) {
        const var_node* n = node_of(cur);
        const var_node* p = node_of(n->parent);
        if (p == nullptr || p->is_value) return std::string("bad parent of ") + name_text(n);
        if (n->name == 0) return "node without a name";
        if (n->dim_code == VARTAB_ELEMENT_NODE) {
            // Counts the siblings in front of this element, so the third element must be named
            // "2".
            int32_t index = 0;
            for (vartab_handle s = p->first_child; s != cur; s = node_of(s)->next)
                ++index;
            if (std::to_string(index) != name_text(n))
                return std::string("element ") + name_text(n) + " at index " +
                       std::to_string(index);
        }
        // Goes down before going sideways; a structure without children falls through and is left
        // like a leaf.
        if (!n->is_value && n->first_child != 0) {
            cur = n->first_child;
            continue;
        }
        // Climbs until a node has a next sibling. Arriving back at the root sets cur to 0, which
        // ends this loop and the outer one.
        while (cur != 0 && node_of(cur)->next == 0) {
            cur = node_of(cur)->parent;
            if (cur == t->root) cur = 0;
        }
        if (cur != 0) cur = node_of(cur)->next;
    }
    return "";
}

// The kind is not checked, so the leaf must be an integer one. The value is stored before the
// change is noted, so that code reached from there reads the new state.
void set_int(vartab_handle leaf, int32_t v) {
    var_node* n = node_of(leaf);
    n->u.leaf.has_value = 1;
    n->u.leaf.value.i32 = v;
    vartab_note_node_change(leaf);
}

void set_real(vartab_handle leaf, double v) {
    var_node* n = node_of(leaf);
    n->u.leaf.has_value = 1;
    n->u.leaf.value.real = v;
    vartab_note_node_change(leaf);
}

bool set_text(vartab_handle leaf, const char* text) {
    const int32_t size = static_cast<int32_t>(std::strlen(text) + 1);
    // Allocating comes first: on failure the leaf still holds its old text and no change is noted.
    const vartab_handle h = vartab_hooks()->alloc(size);
    if (h == 0) return false;
    std::memcpy(deref(h), text, static_cast<std::size_t>(size));
    // The node pointer is taken only after the allocation, because a relocating allocator may have
    // moved the node's block.
    var_node* n = node_of(leaf);
    const vartab_handle old = n->u.leaf.value.text;
    n->u.leaf.value.text = h;
    n->u.leaf.has_value = 1;
    // The old block is released once the leaf refers to the new one, with its size worked out
    // while it still exists.
    if (old != 0) vartab_hooks()->free(old, text_block_size(old));
    vartab_note_node_change(leaf);
    return true;
}

} // namespace table_builder
