// The row indexes of one authoring pass (row_index.h), and the plain scans they replace.
#include "authoring/row_index.h"

#include <cstring>

using namespace vartab_detail;

namespace authoring_detail {

namespace {

// Each map must be hashed and compared with its own length throughout. Mixing the two would let
// equal names land under different hashes.
constexpr int32_t full_name_bytes = VARTAB_ROW_NAME_SIZE;        // the check of names
constexpr int32_t integer_name_bytes = VARTAB_ROW_NAME_SIZE - 1; // dimensions by name

// A name's hash over at most key_size bytes, by the table's seed (its high half, which the
// maps' masks place).
uint32_t hash_of(const row_index* x, const char* s, int32_t key_size) {
    // Stopping at the terminator or at key_size matches what strncmp compares later, so names that
    // compare equal also hash equal.
    size_t n = 0;
    while (n < static_cast<size_t>(key_size) && s[n] != '\0')
        ++n;
    return static_cast<uint32_t>(name_hash(s, n, table_of(x->table)->hash_seed) >> 32);
}

const var_row* row_at_position(const row_index* x, int32_t position) {
    return row_of(row_at(table_of(x->table), position));
}

// Resetting the map leaves entries null, which the lookup and the growth below take as a map
// without slots.
void release_names(name_map* m) {
    work_free(m->entries);
    *m = name_map{};
}

bool grow_names(name_map* m) {
    // The size stays a power of two, from 64 upward, so that size - 1 can serve as the mask. On
    // failure the old map is left untouched.
    const uint32_t size = m->entries == nullptr ? 64 : (m->mask + 1) * 2;
    if (size > (1u << 30)) return false;
    auto* fresh = static_cast<name_entry*>(work_malloc(sizeof(name_entry) * size));
    if (fresh == nullptr) return false;
    std::memset(fresh, 0xff, sizeof(name_entry) * size); // every position -1
    for (uint32_t i = 0; m->entries != nullptr && i <= m->mask; ++i) {
        const name_entry e = m->entries[i];
        if (e.position < 0) continue;
        // The stored hash is enough to place an entry again, without reading its row. Hash 70 sits
        // in slot 6 of 64 and moves to slot 70 of 128.
        uint32_t s = e.hash & (size - 1);
        while (fresh[s].position >= 0)
            s = (s + 1) & (size - 1);
        fresh[s] = e;
    }
    work_free(m->entries);
    m->entries = fresh;
    m->mask = size - 1;
    return true;
}

// The entry of the name, or null.
name_entry* find_name(const row_index* x, const name_map* m, int32_t key_size, const char* name) {
    if (m->entries == nullptr) return nullptr;
    const uint32_t h = hash_of(x, name, key_size);
    // The probe ends at the first empty slot. One always exists because put_name keeps the map at
    // most half full, and entries are never removed singly, so no gap can cut a chain short.
    for (uint32_t s = h & m->mask;; s = (s + 1) & m->mask) {
        name_entry* e = &m->entries[s];
        if (e->position < 0) return nullptr;
        if (e->hash != h) continue;
        const var_row* r = row_at_position(x, e->position);
        // The name is read from the row itself, not from the entry, so a row renamed without
        // forget and learn would make its entry unfindable.
        if (r != nullptr && std::strncmp(r->name, name, static_cast<size_t>(key_size)) == 0)
            return e;
    }
}

// Records the row under its name unless a row before it has the name. False without memory.
bool put_name(row_index* x, name_map* m, int32_t key_size, int32_t position) {
    const var_row* r = row_at_position(x, position);
    if (r == nullptr || r->name[0] == '\0') return true;
    // The extra byte holds a terminator even when the name fills all 20 bytes of the field.
    char name[VARTAB_ROW_NAME_SIZE + 1];
    std::memcpy(name, r->name, VARTAB_ROW_NAME_SIZE);
    name[VARTAB_ROW_NAME_SIZE] = '\0';
    name_entry* e = find_name(x, m, key_size, name);
    if (e != nullptr) {
        // If a name is first held by row 8 and row 3 takes it too, the entry moves to 3; if row 9
        // takes it, the entry stays at 8.
        if (e->position > position) e->position = position;
        return true;
    }
    // Grows before the map would be more than half full: with 64 slots the 33rd name gives 66 > 64
    // and doubles it. A map without slots always grows here.
    if (static_cast<uint32_t>(m->count + 1) * 2 > (m->entries ? m->mask + 1 : 0) && !grow_names(m))
        return false;
    // The slot is worked out only now, because growing changes the mask.
    const uint32_t h = hash_of(x, name, key_size);
    uint32_t s = h & m->mask;
    while (m->entries[s].position >= 0)
        s = (s + 1) & m->mask;
    m->entries[s] = name_entry{h, position};
    ++m->count;
    return true;
}

// The Struct index is left alone, since it keeps its own progress in passed.
void drop_maps(row_index* x) {
    release_names(&x->names);
    release_names(&x->integers);
    int_map_release(&x->ids);
    x->covered = 0;
    x->built = false;
    x->stale = false;
}

// A partly filled map would answer "not found" for rows it lacks, so everything is dropped and
// later lookups scan.
void give_up(row_index* x) {
    drop_maps(x);
    int_map_release(&x->structs);
    x->passed = 0;
    x->given_up = true;
}

// A failure may leave the row in some maps and not in others, so the caller must give the index
// up.
bool learn_row(row_index* x, int32_t position) {
    const var_row* r = row_at_position(x, position);
    if (r == nullptr) return true;
    const int32_t id = r->id;
    const bool integer = r->type == VARTAB_TYPE_INTEGER;
    return put_name(x, &x->names, full_name_bytes, position) &&
           (!integer || put_name(x, &x->integers, integer_name_bytes, position)) &&
           int_map_put(&x->ids, id, position, true);
}

// Makes the name and id indexes cover every row; false when the lookup must scan.
bool ready(row_index* x) {
    if (x->given_up) return false;
    const var_table* t = table_of(x->table);
    if (t == nullptr || t->rows == 0) return false;
    const int32_t n = t->row_count;
    // The size limit applies only before the first build; maps already built stay in use.
    if (!x->built && n <= scan_only_rows) return false;
    // Fewer rows than covered means that entries may point past the end, so the maps are filled
    // again from row 0.
    if (x->stale || n < x->covered) drop_maps(x);
    // Only new rows are read: with 100 covered and 103 rows, rows 100 to 102 are learnt.
    for (; x->covered < n; ++x->covered) {
        if (!learn_row(x, x->covered)) {
            give_up(x);
            return false;
        }
    }
    x->built = true;
    return true;
}

// Makes the Struct index cover the rows before the position; false when the lookup must scan.
bool structs_ready(row_index* x, int32_t position) {
    if (x->given_up) return false;
    const var_table* t = table_of(x->table);
    if (t == nullptr || t->row_count <= scan_only_rows) return false;
    // Rows at or after the position must not answer. With 40 rows passed and position 10, the
    // index could offer a Struct at row 25, so it is emptied and refilled up to row 9.
    if (position < x->passed) { // a new pass from the top: the index starts again
        int_map_release(&x->structs);
        x->passed = 0;
    }
    for (; x->passed < position; ++x->passed) {
        const var_row* r = row_at_position(x, x->passed);
        if (r == nullptr || r->type != VARTAB_TYPE_STRUCT) continue;
        // Rows arrive in ascending order and a later Struct replaces an earlier one of its depth,
        // which gives the row that an upward scan meets first.
        if (!int_map_put(&x->structs, r->depth, x->passed, false)) {
            give_up(x);
            return false;
        }
    }
    return true;
}

} // namespace

void row_index_release(row_index* x) {
    drop_maps(x);
    int_map_release(&x->structs);
    x->passed = 0;
}

void row_index_forget(row_index* x, int32_t position, row_field field) {
    if (x->given_up) return;
    // A new name does not affect the Struct index, but a new type or depth of a row already passed
    // does.
    if (field != row_field::name && position < x->passed) {
        int_map_release(&x->structs);
        x->passed = 0;
    }
    if (field == row_field::depth || !x->built || x->stale || position >= x->covered) return;
    const var_row* r = row_at_position(x, position);
    if (r == nullptr || r->name[0] == '\0') return;
    char name[VARTAB_ROW_NAME_SIZE + 1];
    std::memcpy(name, r->name, VARTAB_ROW_NAME_SIZE);
    name[VARTAB_ROW_NAME_SIZE] = '\0';
    const name_entry* e = nullptr;
    if (field == row_field::name) {
        e = find_name(x, &x->names, full_name_bytes, name);
        // With a name in rows 2 and 7 the map knows only row 2. Once that row changes, row 7
        // should be first but was never recorded, so only a rebuild finds it. A change to row 7
        // needs none.
        if (e != nullptr && e->position == position) x->stale = true;
    }
    // This applies to a change of name and of type alike, as either can take a row out of the
    // Integer map.
    e = find_name(x, &x->integers, integer_name_bytes, name);
    if (e != nullptr && e->position == position) x->stale = true;
}

void row_index_learn(row_index* x, int32_t position, row_field field) {
    // Rows not yet covered and stale maps need nothing here, because the next lookup reads the
    // rows as they then stand.
    if (x->given_up || !x->built || x->stale || position >= x->covered) return;
    if (field == row_field::depth) return;
    const var_row* r = row_at_position(x, position);
    if (r == nullptr) return;
    const bool integer = r->type == VARTAB_TYPE_INTEGER;
    const bool ok =
        (field != row_field::name || put_name(x, &x->names, full_name_bytes, position)) &&
        (!integer || put_name(x, &x->integers, integer_name_bytes, position));
    if (!ok) give_up(x);
}

bool name_before(row_index* x, const char* name, int32_t position) {
    if (ready(x)) {
        const name_entry* e = find_name(x, &x->names, full_name_bytes, name);
        // The entry holds the first row of the name, so one comparison is enough: a name first at
        // row 2 is a repeat for row 5 but not for row 2 itself.
        return e != nullptr && e->position < position;
    }
    const var_table* t = table_of(x->table);
    for (int32_t i = 0; i < position && i < t->row_count; ++i) {
        const var_row* r = row_record(t, i);
        if (r == nullptr || r->name[0] == '\0') continue;
        if (std::strncmp(r->name, name, VARTAB_ROW_NAME_SIZE) == 0) return true;
    }
    return false;
}

int32_t integer_row_id(row_index* x, const char* name) {
    if (ready(x)) {
        const name_entry* e = find_name(x, &x->integers, integer_name_bytes, name);
        return e != nullptr ? row_at_position(x, e->position)->id : VARTAB_NO_CODE;
    }
    const var_table* t = table_of(x->table);
    for (int32_t i = 0; i < t->row_count; ++i) {
        const var_row* r = row_record(t, i);
        if (r == nullptr || r->type != VARTAB_TYPE_INTEGER) continue;
        // The scan compares 19 bytes, the same length as the Integer map.
        if (std::strncmp(r->name, name, VARTAB_ROW_NAME_SIZE - 1) == 0) return r->id;
    }
    return VARTAB_NO_CODE;
}

var_row* row_by_id(row_index* x, int32_t id, int32_t* position) {
    const var_table* t = table_of(x->table);
    if (ready(x)) {
        const int32_t p = int_map_get(&x->ids, id);
        if (p < 0) return nullptr;
        if (position != nullptr) *position = p;
        return row_record(t, p);
    }
    return row_with_id(t, id, position);
}

int32_t parent_before(row_index* x, int32_t position, int32_t depth) {
    const var_table* t = table_of(x->table);
    // The limit keeps structs_ready from walking past the last row.
    if (position > t->row_count) position = t->row_count;
    if (structs_ready(x, position)) {
        const int32_t p = int_map_get(&x->structs, depth - 1);
        return p < 0 ? VARTAB_NO_PARENT : row_record(t, p)->id;
    }
    return parent_search(t, position, depth);
}

} // namespace authoring_detail
