// Counts by name and by kind: the elements of an array variable, the value slots of a kind.
#include "vartab/lookup_index.h"
#include "vartab/lookup_internal.h"

using namespace vartab_detail;

// Answers -1 for every failure and also for an array without elements, so a successful count is at
// least 1.
extern "C" int32_t vartab_element_count(vartab_handle table, const char* name,
                                        const int32_t* elements, int32_t count) {
    const var_table* t = table_of(table);
    if (t == nullptr || name == nullptr || t->root == 0) return -1;
    const var_node* n = node_of(lookup_in_table(table, name, elements, count, 1).node);
    if (n == nullptr || n->is_value || n->first_child == 0) return -1;
    // The first child alone tells an array from a plain structure, whose members carry another
    // dim_code.
    if (node_of(n->first_child)->dim_code != VARTAB_ELEMENT_NODE) return -1;
    int32_t elements_found = 0;
    for (vartab_handle e = n->first_child; e != 0; e = node_of(e)->next)
        ++elements_found;
    return elements_found;
}

// Reads the root's counters instead of walking the leaves; 0 can mean no such leaves, no table, no
// tree or an unknown kind.
extern "C" int32_t vartab_kind_count(vartab_handle table, int32_t kind) {
    const var_table* t = table_of(table);
    if (t == nullptr) return 0;
    if (t->root == 0) {
        vartab_rebuild(table, nullptr);
        // The rebuild may allocate and sets the root, so the table pointer is fetched again before
        // it is read.
        t = table_of(table);
        if (t->root == 0) return 0;
    }
    const var_node* root = node_of(t->root);
    switch (kind) {
    case VARTAB_TYPE_INTEGER:
        return root->u.st.n_int;
    case VARTAB_TYPE_REAL:
        return root->u.st.n_real;
    case VARTAB_TYPE_CHAR:
        return root->u.st.n_char;
    default:
        return 0;
    }
}
