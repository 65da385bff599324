/* The variable table library: host hooks, tables and rows, the variable tree, value slots,
 * configuration cells and named lookup.
 *
 * Every record that outlives a call is a block obtained through the alloc hook and named by a
 * memory handle (0 = none); a handle becomes a pointer only through the deref hook, at the moment
 * the bytes are needed, so replacement hooks may move blocks between calls.
 */
#ifndef ORCARUTL_VARTAB_VARTAB_H
#define ORCARUTL_VARTAB_VARTAB_H

#include <stddef.h>
#include <stdint.h>

#include "include/orcarutl/usrutl_numbers.h"
#include "vartab/messages.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint64_t vartab_handle;

/* ---------------------------------------------------------------- host hooks */

typedef vartab_handle (*vartab_alloc_fn)(int32_t size);
typedef void (*vartab_free_fn)(vartab_handle block, int32_t size);
typedef void* (*vartab_deref_fn)(vartab_handle block);
typedef vartab_handle (*vartab_realloc_fn)(vartab_handle block, int32_t old_size, int32_t new_size);
typedef int32_t (*vartab_size_query_fn)(int32_t table_id, int32_t code);
typedef void (*vartab_slot_count_notice_fn)(int32_t table_id, int32_t kind, int32_t count);
/* value: kind 0 -> int32_t, kind 1 -> double, kind 2 -> NUL-terminated text; null = no value. */
typedef void (*vartab_value_store_fn)(int32_t table_id, int32_t kind, int32_t slot,
                                      const void* value);

/* The process-wide record of the seven replaceable functions, in this order. */
typedef struct host_hooks {
    vartab_alloc_fn alloc;
    vartab_free_fn free;
    vartab_deref_fn deref;
    vartab_realloc_fn realloc;
    vartab_size_query_fn size_query;
    vartab_slot_count_notice_fn slot_count_notice;
    vartab_value_store_fn value_store;
} host_hooks;

typedef struct vartab_memory_hooks {
    vartab_alloc_fn alloc;
    vartab_free_fn free;
    vartab_deref_fn deref;
    vartab_realloc_fn realloc;
} vartab_memory_hooks;

typedef struct vartab_host_callbacks {
    vartab_size_query_fn size_query;
    vartab_slot_count_notice_fn slot_count_notice;
    vartab_value_store_fn value_store;
} vartab_host_callbacks;

/* Each non-null entry replaces the current one; a null record changes nothing. */
void vartab_set_memory_hooks(const vartab_memory_hooks* hooks);
void vartab_set_host_hooks(const vartab_host_callbacks* hooks);
/* The hooks in force (read-only view, for the library's own layers and for tests). */
const host_hooks* vartab_hooks(void);
/* The do-nothing value store of the defaults, and an unconditional replacement of the value
 * store (null puts the default back), for holding the store during a build. */
vartab_value_store_fn vartab_default_value_store(void);
void vartab_replace_value_store(vartab_value_store_fn store);

/* ---------------------------------------------------------------- codes */

/* The type codes of the rows that hold values are the kinds of value, and the dimension codes
 * that the host answers are the codes of its size query (include/orcarutl/usrutl_numbers.h). */
enum {
    VARTAB_TYPE_INTEGER = USRUTL_KIND_INTEGER,
    VARTAB_TYPE_REAL = USRUTL_KIND_REAL,
    VARTAB_TYPE_CHAR = USRUTL_KIND_CHAR,
    VARTAB_TYPE_STRUCT = 3
};

enum {
    VARTAB_DIM_SCALAR = -1,
    VARTAB_DIM_COMPONENTS = USRUTL_QUERY_COMPONENTS,
    VARTAB_DIM_INLET = USRUTL_QUERY_INLETS,
    VARTAB_DIM_MATERIAL_INLET = USRUTL_QUERY_MATERIAL_INLETS,
    VARTAB_DIM_HEAT_INLET = USRUTL_QUERY_HEAT_INLETS,
    VARTAB_DIM_WORK_INLET = USRUTL_QUERY_WORK_INLETS,
    VARTAB_DIM_OUTLET = USRUTL_QUERY_OUTLETS,
    VARTAB_DIM_MATERIAL_OUTLET = USRUTL_QUERY_MATERIAL_OUTLETS,
    VARTAB_DIM_HEAT_OUTLET = USRUTL_QUERY_HEAT_OUTLETS,
    VARTAB_DIM_WORK_OUTLET = USRUTL_QUERY_WORK_OUTLETS
};

enum { VARTAB_IO_INPUT = 1, VARTAB_IO_OUTPUT = 2, VARTAB_IO_BOTH = 3 };

enum {
    VARTAB_NO_PARENT = -50,                      /* parent_id: none */
    VARTAB_PACKING_QUERY = USRUTL_QUERY_PACKING, /* size_query code: the low-byte position */
    VARTAB_ELEMENT_NODE = -100,                  /* dim_code of an element node */
    VARTAB_NO_INT_VALUE = 99999999,
    VARTAB_NO_CODE = -1000
};

/* 1 when a 64-bit integer is a value an Integer variable holds exactly: within the 32-bit
 * signed range of its field and not VARTAB_NO_INT_VALUE, which stands for no value. */
static inline int vartab_int_fits(int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX && v != VARTAB_NO_INT_VALUE;
}

typedef struct vartab_code_text {
    int32_t code;
    const char* text;
} vartab_code_text;

/* The code tables, in display order. */
extern const vartab_code_text vartab_type_codes[4];
extern const vartab_code_text vartab_dimension_codes[10];
extern const vartab_code_text vartab_io_codes[3];

/* ---------------------------------------------------------------- tables and rows */

#define VARTAB_FUNCTION_NAME_SIZE 17 /* up to 16 characters and a NUL */
#define VARTAB_ROW_NAME_SIZE 20      /* up to 19 characters and a NUL */
#define VARTAB_KINDS USRUTL_KINDS

typedef struct var_table {
    int32_t row_count;
    int32_t table_id;
    int32_t version;
    char function_name[VARTAB_FUNCTION_NAME_SIZE];
    vartab_handle rows; /* row_count row handles, in row order */
    vartab_handle root; /* root var_node, 0 until the first rebuild */
    int32_t next_row_id;
    vartab_handle slots[VARTAB_KINDS];
    int32_t slot_counts[VARTAB_KINDS];
    vartab_handle index; /* name index of the tree (lookup_index.h), 0 until first needed */
    /* What the library derives for this table alone; vartab/lookup_index.h lists its states. */
    uint64_t shape_gen;         /* moves whenever the tree's shape, names or kinds may change */
    uint64_t value_gen;         /* moves whenever leaves or slots may change outside a sync */
    int32_t root_stamp;         /* the root's n_leaves as this table last left it */
    vartab_handle exposed_root; /* the root whose leaves value references were handed out for */
    uint64_t built_gen;         /* shape_gen while the tree is what a build from the rows gives */
    uint64_t rows_gen;          /* moves whenever the rows may change */
    uint64_t built_rows_gen;    /* rows_gen when that build read them */
    int32_t row_capacity;       /* row handles the rows block holds (at least row_count); 0 while
                                 * there is no rows block */
    vartab_handle walks;        /* lists of the value leaves in slot and io order (leaf_lists.h),
                                 * 0 until first needed */
    uint64_t hash_seed;         /* the seed of the table's name hashes, drawn at creation */
} var_table;

typedef struct var_row {
    int32_t id;
    char name[VARTAB_ROW_NAME_SIZE];
    int32_t type;
    int32_t dimension; /* dimension code, or the id of an Integer row */
    int32_t depth;
    int32_t io;
    int32_t parent_id; /* id of the enclosing Struct row, VARTAB_NO_PARENT for none */
} var_row;

/* A new empty table, or 0 when its record cannot be allocated. */
vartab_handle vartab_create(int32_t table_id);
/* Inserts a row with the defaults at the clamped position. Answers the position, or -1 when the
 * table handle is 0 or an allocation fails (the table is then unchanged). */
int32_t vartab_insert_row(vartab_handle table, int32_t position);
void vartab_delete_row(vartab_handle table, int32_t position);
/* Moves the row at position from to position to (both clamped to the rows; the rows between
 * shift by one), keeping every row's id, so dimensions and parent links that name it by id
 * still do. Parent links are not searched again: a caller that moves rows across their
 * structures runs the row checks, or sets the depths again, afterwards. Allocates nothing.
 * Answers the row's new position, or -1 (nothing moved) for a 0 handle or a from outside the
 * rows. */
int32_t vartab_move_row(vartab_handle table, int32_t from, int32_t to);
void vartab_destroy(vartab_handle table);
int32_t vartab_row_position(vartab_handle table, int32_t row_id);
vartab_handle vartab_find_parent_row(vartab_handle table, vartab_handle row);

/* ---------------------------------------------------------------- variable tree */

typedef union vartab_value {
    int32_t i32;        /* kind 0, in the first four bytes */
    double real;        /* kind 1 */
    vartab_handle text; /* kind 2: handle of NUL-terminated text */
    unsigned char bytes[8];
} vartab_value;

typedef struct var_node {
    int32_t is_value;
    vartab_handle parent;
    vartab_handle next;
    vartab_handle first_child;
    int32_t dim_code;
    vartab_handle name;
    union {
        struct {
            vartab_value value;
            int32_t kind;
            int32_t io;
            int32_t has_value;
        } leaf;
        struct {
            int32_t n_leaves;
            int32_t n_inputs;
            int32_t n_outputs;
            int32_t n_int;
            int32_t n_real;
            int32_t n_char;
        } st;
    } u;
} var_node;

typedef struct value_cursor {
    const int64_t* int_values;
    const double* real_values;
    int32_t int_pos;
    int32_t real_pos;
} value_cursor;

#define VARTAB_ROOT_NAME "$TOP$"

/* The limits of a tree, which keep any configuration, however hostile, within memory and stack:
 * a tree holds at most VARTAB_MAX_ELEMENTS nodes (every variable's node and every element
 * node, the root included), and no row of depth VARTAB_MAX_DEPTH or more gets a node (a way
 * from the root then holds at most 2 * VARTAB_MAX_DEPTH + 1 names, within
 * VARTAB_MAX_WAY_NAMES). A build that would pass either answers VARTAB_BUILD_REFUSED. */
#define VARTAB_MAX_ELEMENTS 10000000
/* The nodes all live tables of the process may hold together: by default twice the cap of one
 * table, or the whole number (1 to 2^48) that this environment variable holds when a table is
 * built from a new root (registration). A build that would pass it is refused as one that would
 * pass VARTAB_MAX_ELEMENTS. */
#define VARTAB_DEFAULT_ELEMENT_BUDGET (2 * (int64_t)VARTAB_MAX_ELEMENTS)
#define VARTAB_ELEMENT_BUDGET_VARIABLE "ORCARUTL_ELEMENT_BUDGET"
#define VARTAB_MAX_DEPTH 48
#define VARTAB_BUILD_REFUSED (-2)

/* The build operations answer 0 (also when there is nothing to build), -1 when an allocation
 * failed, or VARTAB_BUILD_REFUSED when the tree would pass a limit of a tree (the count that
 * would pass the element cap is refused before any element of its array is made, and a row too
 * deep before its node is made); the tree is then consistent (no half-built node linked, nothing
 * leaked), keeps every node it had that could not be rebuilt, and may lack what could not be made.
 * A count_table holds one 32-bit entry per row of the table (-1: no count recorded); the cursor
 * may be null. A reused node takes its row's current dimension code and io. */

/* The whole tree under the table's root (start 0, or the root), or the variable of the start
 * node (an element node stands for its array), built from the node's own row: the row found
 * along the node's way down from the root, or, when the rows no longer hold that way, the first
 * row of the node's name. A start node whose row no longer fits it (other type or shape) is
 * left alone. The nodes the build would leave are counted first, without making any: a build
 * that would pass a limit of a tree or the process's budget answers VARTAB_BUILD_REFUSED with
 * the tree untouched (the host hears each size question once, in the build's order: the
 * count's answers are replayed to the build). */
int32_t vartab_build_tree(vartab_handle table, vartab_handle start, value_cursor* cursor);
/* Makes the node's children match the rows below the row (row 0: the root and the rows of
 * depth 0), reusing old children of the same name and category in their order. */
int32_t vartab_build_children(vartab_handle table, vartab_handle node, vartab_handle row,
                              int32_t* count_table, value_cursor* cursor);
/* Builds or refreshes the node of one row. Answers the node's handle, or 0 when an allocation
 * failed: a node made here is then released, an existing node stays as consistent as it is. */
vartab_handle vartab_build_variable(vartab_handle table, vartab_handle row, vartab_handle parent,
                                    vartab_handle existing, int32_t* count_table,
                                    value_cursor* cursor, int32_t row_position);
/* The node of a row (index -1) or of its element index; not linked. 0 on failure. */
vartab_handle vartab_new_node(vartab_handle row, vartab_handle parent, int32_t index);
/* Fills an allocated node as a structure node with a copy of the name and zero counters.
 * Answers 0, or -1 when the name block cannot be allocated (the node then has no name). */
int32_t vartab_init_structure_node(vartab_handle node, const char* name, int32_t dim_code,
                                   vartab_handle parent);
/* Releases the node, its subtree and all its later siblings (iteratively); clears the parent's
 * first_child when it is this node. The caller ends a chain that continued before the node. */
void vartab_free_tree(vartab_handle node);
/* The nodes of the subtree under node, the node included (its later siblings not); 0 for 0. */
int64_t vartab_node_count(vartab_handle node);
/* A new block (alloc hook) holding a copy of the text and its terminator; 0 for a null text or
 * when the block cannot be had. */
vartab_handle vartab_copy_text(const char* text);
/* Fills a fresh node as a value leaf without a value: a new name block, the given dim_code, kind,
 * io and parent, no siblings or children. Answers 0, or -1 (node untouched) without a node or a
 * name, or when the name block cannot be had. */
int32_t vartab_fill_value_leaf(vartab_handle node, const char* name, int32_t dim_code, int32_t kind,
                               int32_t io, vartab_handle parent);
/* The slots of a kind (0..2) that the siblings before child occupy under parent, by the counters
 * of the last synchronisation; 0 without either handle or for another kind. */
int32_t vartab_values_before(vartab_handle parent, vartab_handle child, int32_t kind);

/* ---------------------------------------------------------------- value slots */

typedef struct value_slot {
    int32_t changed;
    int32_t kind;
    int32_t has_value;
    vartab_value value;
} value_slot;

/* Work record of one synchronisation: per kind, the running count and the leaves that fall
 * beyond the current length of the kind's array. Its list lives on the general-purpose heap. */
typedef struct slot_work_list {
    int32_t count;   /* leaves of this kind met so far */
    int32_t n_new;   /* entries in new_slots */
    int32_t cap_new; /* capacity of new_slots */
    value_slot* new_slots;
    int32_t failed; /* 1 when the list of new slots could not grow */
} slot_work_list;

/* Start it all zero; the lists of new slots are work-heap buffers that the caller releases. */
typedef struct slot_work {
    slot_work_list kinds[VARTAB_KINDS];
} slot_work;

/* Numbers the value leaves below a structure node in pre-order, compares each with its slot
 * (updating changed, has_value, kind, value) and recomputes the counters of every structure node
 * below and of the node itself. Leaves of a kind other than 0, 1, 2 get no slot and no count. */
void vartab_count_slots(vartab_handle node, vartab_handle table, slot_work* work);
/* Counts from the root, resizes the three slot arrays (slot_count_notice for each kind whose
 * count changed, then value_store with null for removed slots) and pushes each changed slot
 * through value_store, kind by kind in slot order. Answers 0 (also for a 0 handle), or -1 when
 * a kind's array could not be resized: that kind then keeps its length and gets no notice, its
 * changed slots within that length are pushed all the same, and the next synchronisation
 * completes the resize. In the indexed lookup mode it then brings the table's name index up to
 * date; -1 as well when its block cannot be had (lookups then use the plain search, and the next
 * synchronisation or lookup tries again). */
int32_t vartab_sync_slots(vartab_handle table);
void vartab_free_slots(vartab_handle table);
/* Builds a whole new tree (with the cursor's initial values, if given) from a new root, then
 * releases the old tree and the slots and synchronises. Answers 0 (also for a 0 handle), -1 or
 * VARTAB_BUILD_REFUSED: when the root or the tree cannot be made (memory, or a limit of a tree)
 * the table keeps its old tree and slots, untouched; when only the synchronisation fails, -1 as
 * vartab_sync_slots. */
int32_t vartab_rebuild(vartab_handle table, value_cursor* cursor);
/* vartab_rebuild over the two arrays while value_store is held at its do-nothing default; the
 * store in force before is put back afterwards. */
int32_t vartab_rebuild_with_values(vartab_handle table, const int64_t* int_values,
                                   const double* real_values);

/* ---------------------------------------------------------------- configuration cells */

/* Stores one answer of a configuration function: columns 0..3 are four-character name cells,
 * 4..7 type, dimension, depth and io. */
void vartab_set_config_cell(vartab_handle table, int32_t row_position, int32_t column,
                            int32_t value);

/* A configuration function: sets *nvars to its number of rows at every call; irow 0 answers
 * its version, irow 1..nvars answers column icol (1..8) of that row (low 32 bits used). */
typedef int64_t (*vartab_config_function)(int64_t* nvars, int64_t* icol, int64_t* irow);

/* The most rows a configuration function may declare. */
#define VARTAB_MAX_CONFIG_ROWS 1000000

/* Builds a live table from a configuration function: checks the version when one is expected
 * (a mismatch answers -1 with nothing created and no hook changed), installs the host hooks
 * given, creates a table with the id, reads the rows, and rebuilds it with the initial values
 * (the value store held at its no-op meanwhile, so nothing reaches the host's arrays; null
 * value arrays give no initial values). Answers the table's handle; VARTAB_BUILD_REFUSED when
 * the table would pass a limit of a table (more rows than VARTAB_MAX_CONFIG_ROWS, a tree past
 * the limits of a tree or the process's budget); 0 when it cannot be made otherwise (no
 * function, or memory for the table, a row or the tree). Nothing is left of a table not
 * answered. */
/* vartab_rebuild_with_values, or, when either array is null, a rebuild without initial values
 * under the same hold of the value store. Answers 0, -1 (a 0 table, or memory) or
 * VARTAB_BUILD_REFUSED, as vartab_rebuild. */
int32_t vartab_rebuild_config(vartab_handle table, const int64_t* int_values,
                              const double* real_values);
int64_t vartab_register_config(vartab_config_function function, int32_t table_id,
                               int64_t expected_version, const vartab_host_callbacks* hooks,
                               const int64_t* int_values, const double* real_values);

/* ---------------------------------------------------------------- named lookup
 *
 * A variable reference is a member name (compared byte for byte) and a list of element numbers,
 * one for every array on the way from the root down to the member, outermost first, and one
 * more for the member itself when it is an array and an element of it is wanted. The list comes
 * with the count of numbers it holds: a way that needs more numbers than that does not resolve.
 * A null list counts as holding none. A number at or below the first element's number selects
 * the first element; one beyond the last element does not resolve.
 *
 * The slot, set and value operations answer null on success or a static message text (never to
 * be freed) and write their out-parameters only on success. */

/* 1 while a one-based operation runs: element numbers then count from 1, otherwise from 0. */
extern int32_t vartab_one_based;

/* The most names on the way from the root to a member, the root's and the member's included. */
#define VARTAB_MAX_WAY_NAMES 100

/* The first node of that name in pre-order from start (start first, then its children, then its
 * later siblings), or 0. */
vartab_handle vartab_find_node(vartab_handle start, const char* name);
/* The node that the reference designates, given the node that the search found for its name:
 * that member again, inside the elements that the numbers select. With keep_array 0 an array
 * at the end of the way is replaced by its selected element, unless the list is null. */
vartab_handle vartab_resolve_node(vartab_handle found, const int32_t* elements, int32_t count,
                                  int32_t keep_array);
vartab_handle vartab_lookup_node(vartab_handle root, const char* name, const int32_t* elements,
                                 int32_t count, int32_t keep_array);

/* How the by-name operations of every table find a variable: through the table's name index
 * (the default), or by the plain pre-order search and sibling counts, which the index must agree
 * with in every answer and host call. Other values change nothing. */
enum { VARTAB_LOOKUP_INDEXED = 0, VARTAB_LOOKUP_PLAIN = 1 };
void vartab_set_lookup_mode(int32_t mode);
int32_t vartab_lookup_mode(void);
/* Code that changes rows, slots or a table's tree in place, outside the operations of this
 * library, calls vartab_note_table_change afterwards; code that changes nodes or leaf values in
 * place, outside the operations of this library, calls this afterwards with the node it changed (or
 * any node of that tree), so that no name index or record of a synchronisation of the table holding
 * that tree is used as if nothing had happened. Like the node operations that do not know their
 * table and change a tree (vartab_free_tree, vartab_take_matching_node), it marks the tree's root:
 * the root's n_leaves becomes negative until the table's next synchronisation counts the tree
 * again. Making or filling a node links it into no tree and marks nothing. (The row operations of
 * this library and of its authoring layer take note themselves.) Code that changes a table's slots
 * in place calls vartab_note_table_change. */
void vartab_note_node_change(vartab_handle node);
void vartab_note_table_change(vartab_handle table);

/* The by-name operations answer null on success, or a text of the message table (messages.h),
 * whose outcome vartab_message_outcome tells. */

/* The slot index (0-based, within the variable's kind) and the kind of a value leaf. */
const char* vartab_slot_by_name(vartab_handle table, const char* name, const int32_t* elements,
                                int32_t count, int32_t* position, int32_t* kind);
const char* vartab_slot_by_name_one_based(vartab_handle table, const char* name,
                                          const int32_t* elements, int32_t count, int32_t* position,
                                          int32_t* kind);
/* Stores a value into a leaf (value: int32_t, double or NUL-terminated text by the leaf's kind)
 * and pushes what changed to the host; an Integer also rebuilds the tree under its parent, so
 * arrays that it dimensions follow its new value. On success the leaf's own slot is pushed in
 * any case (once), even when the table's copy already held the value, so that the host holds
 * what was set however its array changed since; the other pushes are those of the
 * synchronisation. "Out of memory" when a text cannot be copied (nothing changes) or memory ran
 * out while the tree or the slots followed the value (the value is set; the next
 * synchronisation completes the rest). "Too many elements" when an Integer would make the tree
 * pass a limit of a tree: the Integer keeps its old value and the arrays their old lengths
 * (those an Integer without a value dimensioned keep the elements the refused build made). */
const char* vartab_set_by_name(vartab_handle table, const char* name, const int32_t* elements,
                               int32_t count, const void* value);
const char* vartab_set_by_name_one_based(vartab_handle table, const char* name,
                                         const int32_t* elements, int32_t count, const void* value);
/* As vartab_set_by_name_one_based for a caller whose value is of one kind: a leaf of another
 * kind answers "Value of another kind" and nothing changes. */
const char* vartab_set_kind_by_name_one_based(vartab_handle table, const char* name,
                                              const int32_t* elements, int32_t count, int32_t kind,
                                              const void* value);
/* The slot and set operations of the exported by-name routines, for a name of n characters
 * that need not be NUL-terminated (it must hold no NUL): the name is read where it lies when the
 * table's index knows the variable, and copied otherwise. Answers as the operations above; a
 * name longer than VARTAB_MAX_NAME_N is found nowhere. */
#define VARTAB_MAX_NAME_N 255
const char* vartab_slot_by_name_n_one_based(vartab_handle table, const char* name, size_t n,
                                            const int32_t* elements, int32_t count,
                                            int32_t* position, int32_t* kind);
const char* vartab_set_kind_by_name_n_one_based(vartab_handle table, const char* name, size_t n,
                                                const int32_t* elements, int32_t count,
                                                int32_t kind, const void* value);
/* As vartab_set_kind_by_name_n_one_based; *position also gets, on success, the variable's slot
 * within its kind when the set knows it without a further lookup (a variable the index knows
 * whose one slot was pushed alone), and -1 otherwise (also on failure). position may be null. */
const char* vartab_set_kind_by_name_n_at_one_based(vartab_handle table, const char* name, size_t n,
                                                   const int32_t* elements, int32_t count,
                                                   int32_t kind, const void* value,
                                                   int32_t* position);
/* The flat road of the exported by-name routines: a name of n characters read where it lies and
 * one element number counted from 1, answered from the table's name index alone, with no walk,
 * no copy and no allocation, when the index is fresh and designates a value leaf directly (the
 * variable itself, an element of an array of values, or a member of an element of a Struct
 * array whose elements are alike, in range). VARTAB_FLAT_GENERAL, with nothing changed and no
 * hook called, in every other case: the operation it stands for then gives its answer exactly as
 * it would have without it. VARTAB_FLAT_MISSING when the operation would answer that no
 * variable bears the name. */
enum {
    VARTAB_FLAT_GENERAL = -2,
    VARTAB_FLAT_MISSING = -1, /* "Variable not found" (a set: "Name not found") */
    VARTAB_FLAT_PUSHED = 3,   /* a set done, its slot handed to the value store hook */
    VARTAB_FLAT_OWED = 4 /* a set done but for the one value store call, which is the caller's */
};
/* What the flat road answers: an outcome, and the variable's slot when it has one (returned in
 * one register). */
typedef struct vartab_flat_answer {
    int32_t outcome;
    int32_t slot;
} vartab_flat_answer;
/* vartab_slot_by_name_n_one_based of that reference: the outcome is the kind (0..2) of the
 * variable, with its slot; or VARTAB_FLAT_MISSING, or VARTAB_FLAT_GENERAL. */
vartab_flat_answer vartab_flat_slot(vartab_handle table, const char* name, size_t n,
                                    int32_t element);
/* vartab_set_kind_by_name_n_at_one_based of a Real for that reference, when the variable is a
 * Real and the table's last synchronisation lets its one slot be pushed alone: the value goes
 * into the leaf and the slot, and the slot is handed to the value store hook, the one call of
 * the set (VARTAB_FLAT_PUSHED). When the hook in force is own_store, that call is left to the
 * caller, who owes exactly own_store(table id, VARTAB_TYPE_REAL, slot, value)
 * (VARTAB_FLAT_OWED): so a caller that knows what its own hook does may do it directly.
 * VARTAB_FLAT_MISSING ("Name not found") or VARTAB_FLAT_GENERAL otherwise. */
vartab_flat_answer vartab_flat_set_real(vartab_handle table, const char* name, size_t n,
                                        int32_t element, double value,
                                        vartab_value_store_fn own_store);
/* A reference into the tree to a leaf's value (null when it has none) and its kind; valid until
 * the tree next changes. */
const char* vartab_value_by_name(vartab_handle table, const char* name, const int32_t* elements,
                                 int32_t count, const void** value, int32_t* kind);
const char* vartab_value_by_name_one_based(vartab_handle table, const char* name,
                                           const int32_t* elements, int32_t count,
                                           const void** value, int32_t* kind);
/* The number of elements of an array variable (numbers counted from 0), or -1. */
int32_t vartab_element_count(vartab_handle table, const char* name, const int32_t* elements,
                             int32_t count);
/* The number of value slots of kind 0, 1 or 2 (0 for any other kind); builds the tree first
 * when the table has none. */
int32_t vartab_kind_count(vartab_handle table, int32_t kind);

#ifdef __cplusplus
}
#endif

#endif
