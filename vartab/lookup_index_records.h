// The records inside a name index block (lookup_index.h), shared by its build, its queries and
// its patch. The block is a header, then at the header's offsets: the names' table, the map of
// other nodes' handles, the other nodes, the arrays, the host-counted arrays, the element lists
// of Struct arrays, and the three lists of value leaves (each with room to grow). The
// host-counted arrays (those whose count the host answers, empty ones too) are kept as their
// places in the others list, in pre-order.
#ifndef ORCARUTL_VARTAB_LOOKUP_INDEX_RECORDS_H
#define ORCARUTL_VARTAB_LOOKUP_INDEX_RECORDS_H

#include "vartab/lookup_index.h"

namespace vartab_detail {

// One name: its key, what the index knows of its first node, and where that node is.
struct name_slot {
    uint64_t key;  // a name of up to 8 characters: its bytes from the first, zero after; longer
                   // names: their hash
    uint32_t info; // name_* flags; for a stride entry or an array, the array in the low bits
    uint32_t ref;  // the node: ref_class (kind 0..2, or other) and its slot or place
};

constexpr uint32_t name_occupied = 1u << 31;
constexpr uint32_t name_long = 1u << 30;     // more than 8 characters: the key is the hash
constexpr uint32_t name_direct = 1u << 29;   // the walk from the root by names reaches the node
constexpr uint32_t name_stride = 1u << 28;   // reached in the first element of an array
constexpr uint32_t name_counting = 1u << 27; // some row's dimension names a row of this name
constexpr uint32_t name_array = 1u << 26;    // an array: its record in the low bits
constexpr uint32_t name_array_mask = (1u << 24) - 1;
constexpr int32_t short_name = 8;

// A node as the entries name it: the top two bits its class (0..2 a value leaf of that kind,
// its slot below; ref_other a node of the others list, its place below).
constexpr uint32_t ref_other = 3;
constexpr int32_t max_ref_position = (1 << 30) - 1;
inline uint32_t ref_of(uint32_t cls, int32_t position) {
    return cls << 30 | static_cast<uint32_t>(position);
}
inline uint32_t ref_class(uint32_t ref) {
    return ref >> 30;
}
inline int32_t ref_position(uint32_t ref) {
    return static_cast<int32_t>(ref & ((1u << 30) - 1));
}

// The handles of the other nodes (not value leaves of kind 0..2) and their places.
struct map_slot {
    vartab_handle node; // 0: empty
    int32_t place;
    int32_t unused;
};

// A node of the others list: its handle, the place of the last other node of its subtree, and
// its array (or -1).
struct other_node {
    vartab_handle node;
    int32_t last;
    int32_t array;
};

// An array: where it is, its elements, where its leaves begin and how they repeat.
struct array_record {
    int32_t place;                // in the others list
    int32_t count;                // its elements
    int32_t kind;                 // its elements' kind when they are value leaves of kind 0..2
    int32_t host;                 // 1 when the host's size query gives its count
    int32_t first[VARTAB_KINDS];  // the slot of its first leaf of each kind
    int32_t stride[VARTAB_KINDS]; // leaves of each kind per element (when alike)
    int32_t alike;                // 1 when every element has the first's shape, names and kinds
    int32_t elements_at;          // its element list (elements that are no value leaf), or -1
    int32_t direct;               // the walk from the root by names reaches it
    int32_t unused;
};

// A first child of its name under its parent that is not the first node of that name.
struct child_slot {
    uint32_t tag; // of the parent and the name
    uint32_t ref; // child_empty for none
};
constexpr uint32_t child_empty = 0xffffffffu;

template <class T> T* at_offset(const lookup_index* ix, int32_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(const_cast<lookup_index*>(ix)) + offset);
}
inline name_slot* names_of(const lookup_index* ix) {
    return at_offset<name_slot>(ix, ix->names_at);
}
inline map_slot* map_of(const lookup_index* ix) {
    return at_offset<map_slot>(ix, ix->map_at);
}
inline other_node* others_of(const lookup_index* ix) {
    return at_offset<other_node>(ix, ix->others_at);
}
inline array_record* arrays_of(const lookup_index* ix) {
    return at_offset<array_record>(ix, ix->arrays_at);
}
inline int32_t* hosts_of(const lookup_index* ix) {
    return at_offset<int32_t>(ix, ix->hosts_at);
}
inline vartab_handle* elements_of(const lookup_index* ix) {
    return at_offset<vartab_handle>(ix, ix->elements_at);
}
inline vartab_handle* leaves_of(const lookup_index* ix, int32_t kind) {
    return at_offset<vartab_handle>(ix, ix->leaves_at[kind]);
}

// The node an entry names.
inline vartab_handle node_of_ref(const lookup_index* ix, uint32_t ref) {
    const uint32_t cls = ref_class(ref);
    const int32_t p = ref_position(ref);
    return cls == ref_other ? others_of(ix)[p].node : leaves_of(ix, static_cast<int32_t>(cls))[p];
}

// A name's probe by a seed: a short name's key is its bytes, hashed by the seed; a longer
// name's key is its hash.
[[gnu::always_inline]] inline name_probe probe_by_seed(const char* s, size_t n, uint64_t seed) {
    if (n <= static_cast<size_t>(short_name)) {
        const uint64_t key = short_name_key(s, n);
        return name_probe{s, n, mix_key(key ^ seed), key};
    }
    const uint64_t hash = name_hash(s, n, seed);
    return name_probe{s, n, hash, hash};
}

// The place of an other node's handle in the map, or -1.
int32_t place_of_node(const lookup_index* ix, vartab_handle node);

// Whether a name (n characters) is made of decimal digits only, as element names are.
inline bool all_digits(const char* s, size_t n) {
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

} // namespace vartab_detail

#endif
