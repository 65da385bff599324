// The layout read out of a built table in one pre-order walk of its tree (no recursion): every
// value leaf of kind 0, 1 or 2 takes the next index of its kind's array, as the slots of the
// library number them, and each node is paired with its declared row the way the tree build
// pairs them (the k-th member node of a Struct with the k-th member row).
#include "tools/report/layout.h"

#include "authoring/authoring.h"

#include <algorithm>

namespace vtool {

namespace {

const var_node* node_at(vartab_handle h) {
    return static_cast<const var_node*>(vartab_hooks()->deref(h));
}

std::string node_name(const var_node* n) {
    const char* s = static_cast<const char*>(vartab_hooks()->deref(n->name));
    return s != nullptr ? s : "";
}

// The member rows of each Struct row (index p + 1) and of the root (index 0), as the build
// takes them: the rows of depth d + 1 after the Struct until a row of depth d or less.
std::vector<std::vector<int32_t>> member_rows(const std::vector<declared_row>& rows) {
    std::vector<std::vector<int32_t>> members(rows.size() + 1);
    std::vector<int32_t> open; // rows before, of strictly increasing depth
    bool ended = false;        // a negative depth ends every list
    for (int32_t q = 0; q < static_cast<int32_t>(rows.size()) && !ended; q++) {
        const declared_row& r = rows[static_cast<size_t>(q)];
        if (r.depth < 0) ended = true;
        while (!open.empty() && rows[static_cast<size_t>(open.back())].depth >= r.depth)
            open.pop_back();
        if (r.depth == 0)
            members[0].push_back(q);
        else if (!ended && !open.empty()) {
            const declared_row& p = rows[static_cast<size_t>(open.back())];
            if (p.depth == r.depth - 1 && p.type == VARTAB_TYPE_STRUCT)
                members[static_cast<size_t>(open.back()) + 1].push_back(q);
        }
        open.push_back(q);
    }
    return members;
}

bool faulty(const row_view& v, const char* field) {
    for (const row_fault& f : v.flags)
        if (!f.warning && f.field == field) return true;
    return false;
}

void name_codes(std::vector<row_view>& views, const std::vector<declared_row>& rows) {
    for (size_t p = 0; p < rows.size(); p++) {
        row_view& v = views[p];
        const declared_row& r = rows[p];
        v.type = faulty(v, "type") ? std::to_string(r.type) : type_text(r.type);
        v.io = faulty(v, "io") ? std::to_string(r.io) : io_name(r.io);
        if (faulty(v, "dimension"))
            v.dimension = std::to_string(r.dimension);
        else if (r.dimension >= 0)
            v.dimension = rows[static_cast<size_t>(r.dimension)].name;
        else
            v.dimension = dimension_text(r.dimension);
    }
}

struct visit {
    vartab_handle node;
    int32_t row; // position, -1 when the node has no row (a tree that does not fit the rows)
    std::string path;
};

class walker {
  public:
    walker(layout& l, const std::vector<declared_row>& rows) : l_(l), members_(member_rows(rows)) {}

    void walk(vartab_handle root) {
        if (root == 0) return;
        push_children(root, -1, "", false);
        while (!stack_.empty()) {
            visit v = std::move(stack_.back());
            stack_.pop_back();
            const var_node* n = node_at(v.node);
            if (n->is_value) {
                leaf(v, n);
            } else if (n->dim_code != VARTAB_ELEMENT_NODE && n->dim_code != VARTAB_DIM_SCALAR) {
                array(v, n);
            } else {
                push_children(v.node, v.row, v.path, true);
            }
        }
    }

  private:
    row_view* view(int32_t row) {
        return row >= 0 && row < static_cast<int32_t>(l_.rows.size())
                   ? &l_.rows[static_cast<size_t>(row)]
                   : nullptr;
    }

    // The members of a Struct (or of the root, row -1) in chain order, paired with its member
    // rows; pushed last first, so that they are visited in order.
    void push_children(vartab_handle node, int32_t row, const std::string& path, bool dotted) {
        const std::vector<int32_t>& rows = members_[static_cast<size_t>(row + 1)];
        const size_t first = stack_.size();
        size_t k = 0;
        for (vartab_handle c = node_at(node)->first_child; c != 0; c = node_at(c)->next, k++) {
            const std::string name = node_name(node_at(c));
            stack_.push_back(
                {c, k < rows.size() ? rows[k] : -1, dotted ? path + "." + name : name});
        }
        std::reverse(stack_.begin() + static_cast<std::ptrdiff_t>(first), stack_.end());
    }

    void array(const visit& v, const var_node* n) {
        const size_t first = stack_.size();
        int32_t count = 0;
        for (vartab_handle c = n->first_child; c != 0; c = node_at(c)->next, count++)
            stack_.push_back({c, v.row, v.path + "(" + node_name(node_at(c)) + ")"});
        std::reverse(stack_.begin() + static_cast<std::ptrdiff_t>(first), stack_.end());
        row_view* r = view(v.row);
        if (r != nullptr && r->elements < 0) r->elements = count;
    }

    void leaf(const visit& v, const var_node* n) {
        const int32_t k = n->u.leaf.kind;
        if (k < 0 || k >= VARTAB_KINDS) return; // no slot, in no list
        auto& slots = l_.slots[static_cast<size_t>(k)];
        const int32_t index = static_cast<int32_t>(slots.size()) + 1;
        const int32_t io = n->u.leaf.io;
        slots.push_back({index, v.path, io, v.row + 1});
        if (row_view* r = view(v.row)) {
            r->kind = k;
            r->indexes.push_back(index);
        }
        if (io == VARTAB_IO_INPUT || io == VARTAB_IO_BOTH)
            l_.inputs.push_back(
                {static_cast<int32_t>(l_.inputs.size()) + 1, v.path, k, index, v.row + 1});
        if (io == VARTAB_IO_OUTPUT || io == VARTAB_IO_BOTH)
            l_.outputs.push_back(
                {static_cast<int32_t>(l_.outputs.size()) + 1, v.path, k, index, v.row + 1});
    }

    layout& l_;
    std::vector<std::vector<int32_t>> members_;
    std::vector<visit> stack_;
};

} // namespace

std::string type_text(int32_t type) {
    for (const vartab_code_text& t : vartab_type_codes)
        if (t.code == type) return t.text;
    return std::to_string(type);
}

std::string dimension_text(int32_t dimension) {
    for (const vartab_code_text& d : vartab_dimension_codes)
        if (d.code == dimension) return d.text;
    return std::to_string(dimension);
}

layout collect_layout(vartab_handle table) {
    layout l;
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    vartab_function_info(table, name, &l.version);
    l.function_name = name;

    const std::vector<declared_row> rows = declared_rows(table);
    const row_judgement judged = judge_rows(rows);
    l.rows.resize(rows.size());
    for (size_t p = 0; p < rows.size(); p++) {
        row_view& v = l.rows[p];
        const declared_row& r = rows[p];
        v.row = static_cast<int32_t>(p) + 1;
        v.name = r.name;
        v.depth = r.depth;
        v.type_code = r.type;
        v.dimension_code = r.dimension;
        v.io_code = r.io;
        v.built = judged.built[p];
    }
    for (const row_fault& f : judged.faults)
        l.rows[static_cast<size_t>(f.row)].flags.push_back(f);
    name_codes(l.rows, rows);

    const var_table* t = static_cast<const var_table*>(vartab_hooks()->deref(table));
    walker(l, rows).walk(t != nullptr ? t->root : 0);
    return l;
}

} // namespace vtool
