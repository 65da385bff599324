// The name index against the plain search: a seeded family of generated tables and a long random
// sequence of reads, writes, resizes, commits and rebuilds give the same answers, slot positions
// and host calls in both lookup modes; an index that cannot be had leaves lookups exact.
#include "authoring/commit.h"
#include "authoring/row_values.h"
#include "tests/support/vartab_suite.h"
#include "vartab/internal.h"
#include "vartab/lookup_index.h"
#include "vartab/messages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>

using namespace table_builder;
using namespace vartab_detail;

namespace {

constexpr int32_t I = VARTAB_TYPE_INTEGER, R = VARTAB_TYPE_REAL, C = VARTAB_TYPE_CHAR,
                  S = VARTAB_TYPE_STRUCT, SC = VARTAB_DIM_SCALAR;
constexpr int32_t invalid_type = 7;

// Names are drawn from a small pool so that members of different structures share them;
// digits-only names meet the element nodes in the search.
const char* const shared_names[] = {"A", "B", "K", "M", "N", "X", "0", "1", "2"};
const char* const unique_names[] = {"A", "B", "K", "M", "N", "X", "P", "Q", "T", "V", "W", "Z"};
const char* const asked_names[] = {"A", "B", "K", "M", "N", "X", "0", "1",     "2",  "P",
                                   "Q", "T", "V", "W", "Z", "",  "a", "$TOP$", "A ", "3"};
const int32_t host_codes[] = {VARTAB_DIM_COMPONENTS, VARTAB_DIM_INLET};

struct generator {
    std::mt19937 rng;
    std::vector<row_spec> rows;
    std::vector<int32_t> integer_rows; // ids (= positions) of Integer scalars so far
    bool unique;
    bool flat; // Structs only of scalars, or of an Integer and the arrays it dimensions
    size_t next_unique = 0;

    int32_t pick(int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); }
    const char* name() {
        if (!unique) return shared_names[pick(9)];
        return next_unique < 12 ? unique_names[next_unique++] : nullptr;
    }
    // An array's dimension: a host code, an Integer row so far, or (in the shared family) a row
    // that may lie ahead or not exist.
    int32_t dimension() {
        const int32_t way = pick(4);
        if (way == 0 || integer_rows.empty()) {
            if (!unique && pick(3) == 0) return static_cast<int32_t>(rows.size()) + pick(3);
            return host_codes[pick(2)];
        }
        return integer_rows[static_cast<size_t>(pick(static_cast<int32_t>(integer_rows.size())))];
    }
    void counted_members(int32_t depth);
    void variables(int32_t depth, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            const char* n = name();
            if (n == nullptr) return;
            const int32_t io = 1 + pick(3);
            const int32_t what = pick(depth < 3 && !flat ? 10 : 7);
            if (flat && depth < 2 && pick(6) == 0) { // a Struct with a count of its own
                rows.push_back({n, S, SC, depth, io});
                counted_members(depth + 1);
                continue;
            }
            if (flat && pick(5) == 0) { // a Struct array of scalars, now and then not only plain
                rows.push_back({n, S, dimension(), depth, io});
                for (int32_t m = 1 + pick(3); m > 0; --m) {
                    const int32_t odd = pick(10);
                    const char* mn = name();
                    if (mn == nullptr) return;
                    rows.push_back({mn,
                                    odd == 0  ? I
                                    : odd < 5 ? R
                                              : C,
                                    odd == 1 ? dimension() : SC, depth + 1, 1 + pick(3)});
                }
                continue;
            }
            if (what < 4) { // scalar
                int32_t type = what == 0 ? I : what == 1 ? R : what == 2 ? C : pick(3);
                if (!unique && pick(25) == 0) type = invalid_type;
                if (type == I) integer_rows.push_back(static_cast<int32_t>(rows.size()));
                rows.push_back({n, type, SC, depth, io});
            } else if (what < 7) { // array of values
                rows.push_back({n, pick(3), dimension(), depth, io});
            } else { // Struct or Struct array, with members one level down
                rows.push_back({n, S, what == 7 ? SC : dimension(), depth, io});
                variables(depth + 1, 1 + pick(3));
            }
        }
    }
};

// The members of a Struct in the flat family: an Integer, then arrays it dimensions, scalars,
// now and then a Struct of the same kind one level down or an array by another Integer.
void generator::counted_members(int32_t depth) {
    const char* n = name();
    if (n == nullptr) return;
    const int32_t own = static_cast<int32_t>(rows.size());
    rows.push_back({n, I, SC, depth, 1 + pick(3)});
    if (pick(2) == 0) integer_rows.push_back(own); // arrays elsewhere may name it too
    for (int32_t m = 1 + pick(4); m > 0; --m) {
        const char* mn = name();
        if (mn == nullptr) return;
        const int32_t io = 1 + pick(3);
        const int32_t what = pick(8);
        if (what < 3) {
            rows.push_back({mn, pick(3), own, depth, io});
        } else if (what == 3) {
            rows.push_back({mn, S, own, depth, io});
            for (int32_t k = 1 + pick(2); k > 0; --k) {
                const char* kn = name();
                if (kn == nullptr) return;
                rows.push_back({kn, pick(6) == 0 ? I : 1 + pick(2), SC, depth + 1, io});
            }
        } else if (what == 4 && depth < 2) {
            rows.push_back({mn, S, SC, depth, io});
            counted_members(depth + 1);
        } else if (what == 5) {
            rows.push_back({mn, pick(3), dimension(), depth, io});
        } else {
            rows.push_back({mn, pick(3), SC, depth, io});
        }
    }
}

std::vector<row_spec> generate(uint32_t seed, bool unique, bool flat = false) {
    generator g{std::mt19937(seed), {}, {}, unique, flat};
    g.variables(0, 3 + g.pick(5));
    return g.rows;
}

// A live table of generated rows with initial values from the seed.
vartab_handle live_table(uint32_t seed, const std::vector<row_spec>& rows, int32_t id = 5) {
    std::mt19937 rng(seed ^ 0x5eed);
    std::vector<int64_t> ints(4096);
    std::vector<double> reals(4096);
    for (auto& v : ints)
        v = rng() % 8 == 0 ? int64_t{VARTAB_NO_INT_VALUE} : static_cast<int64_t>(rng() % 4);
    for (auto& v : reals)
        v = rng() % 40 == 0 ? NAN : static_cast<double>(rng() % 5) / 2;
    const vartab_handle t = make_table(id, rows);
    if (t != 0) vartab_rebuild_with_values(t, ints.data(), reals.data());
    return t;
}

std::string message(const char* m) {
    return m != nullptr ? m : "ok";
}

std::string value_text(const void* v, int32_t kind) {
    if (v == nullptr) return "null";
    char buf[64];
    if (kind == I) return std::to_string(*static_cast<const int32_t*>(v));
    if (kind == R) {
        std::snprintf(buf, sizeof buf, "%.17g", *static_cast<const double*>(v));
        return buf;
    }
    return std::string("\"") + static_cast<const char*>(v) + "\"";
}

// One run of the sequence over several tables used in turn, as a host visits its blocks:
// every answer, then every host call it made, as lines.
struct session {
    std::mt19937 rng;
    std::vector<vartab_handle> tables;
    vartab_handle table = 0; // the one the step works on
    std::vector<std::string> log;
    int32_t found = 0;     // lookups that reached a leaf
    int32_t committed = 0; // commits that went through
    bool flat = false;     // the tables' family

    int32_t pick(int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); }
    // Mostly a name the table's rows have, else one of the pool or one that no node has.
    std::string asked;
    const char* name() {
        const var_table* t = table_of(table);
        if (pick(4) != 0 && t->row_count > 0) {
            asked = name_of_row(row_of(row_at(t, pick(t->row_count)))).text;
            return asked.c_str();
        }
        return asked_names[pick(20)];
    }
    void note(const std::string& line) {
        log.push_back(line);
        for (const std::string& call : hook_recorder::text_lines())
            log.push_back("  " + call);
        hook_recorder::clear();
    }

    // A reference: up to three numbers, sometimes fewer counted than held, sometimes none.
    int32_t numbers[3] = {0, 0, 0};
    const int32_t* elements(int32_t* count, std::string* text) {
        const int32_t choices[] = {0, 1, 2, 0, 1, 2, -1, 3, 4, INT_MIN};
        const int32_t n = pick(4);
        for (int32_t i = 0; i < 3; ++i)
            numbers[i] = choices[pick(10)];
        *count = pick(5) == 0 ? pick(n + 1) : n;
        *text = "[" + std::to_string(numbers[0]) + "," + std::to_string(numbers[1]) + "," +
                std::to_string(numbers[2]) + "]/" + std::to_string(*count);
        if (n == 0 && pick(2) == 0) {
            *text += " null";
            return nullptr;
        }
        return numbers;
    }

    // A name of n characters in place, followed by characters that are not part of it.
    char unterminated[64];
    const char* in_place(const char* nm, size_t* n) {
        *n = std::strlen(nm);
        std::memset(unterminated, 'Z', sizeof unterminated);
        std::memcpy(unterminated, nm, *n);
        return unterminated;
    }

    void step() {
        const size_t which = static_cast<size_t>(pick(static_cast<int32_t>(tables.size())));
        table = tables[which];
        const std::string at = "t" + std::to_string(which) + " ";
        const char* nm = name();
        int32_t count = 0;
        std::string ref;
        const int32_t* el = elements(&count, &ref);
        const std::string head = at + nm + ref;
        const bool one = pick(2) == 0;
        int32_t what = pick(24);
        // Value references end the build state until a new root: in the flat family most of
        // them become sets, so that Integer sets meet trees as the rows build them.
        if (flat && (what == 3 || what == 4 || what == 18) && pick(10) != 0) what = 6;
        switch (what) {
        case 0:
        case 1:
        case 2: {
            int32_t pos = -7, kind = -7;
            const char* m = one ? vartab_slot_by_name_one_based(table, nm, el, count, &pos, &kind)
                                : vartab_slot_by_name(table, nm, el, count, &pos, &kind);
            if (m == nullptr) ++found;
            note("slot " + head + (one ? " 1: " : " 0: ") + message(m) + " " +
                 std::to_string(kind) + ":" + std::to_string(pos));
            break;
        }
        case 3:
        case 4: {
            const void* v = nullptr;
            int32_t kind = -7;
            const char* m = one ? vartab_value_by_name_one_based(table, nm, el, count, &v, &kind)
                                : vartab_value_by_name(table, nm, el, count, &v, &kind);
            note("value " + head + ": " + message(m) +
                 (m ? "" : " " + std::to_string(kind) + " " + value_text(v, kind)));
            break;
        }
        case 5:
            note("count " + head + ": " +
                 std::to_string(vartab_element_count(table, nm, el, count)));
            break;
        case 6:
        case 7:
        case 8:
        case 9:
        case 10: {
            // The value buffer holds the chosen kind; a leaf of another kind reads it as its
            // own, within the buffer (a real's low half is 0 for these values).
            union {
                int32_t i;
                double d;
                char text[32];
            } v;
            std::memset(&v, 0, sizeof v);
            const int32_t kind = pick(3);
            const double reals[] = {0, 0.5, 1.5, 2, NAN};
            const char* texts[] = {"", "a", "bb", "a"};
            if (kind == I) v.i = pick(5) - 1;
            if (kind == R) v.d = reals[pick(5)];
            if (kind == C) std::strcpy(v.text, texts[pick(4)]);
            // A text read as an integer would be a count of thousands: texts go only through
            // the set that checks the kind.
            const int32_t how = kind == C ? 2 : pick(3);
            const char* m = how == 0 ? vartab_set_by_name(table, nm, el, count, &v)
                            : how == 1
                                ? vartab_set_by_name_one_based(table, nm, el, count, &v)
                                : vartab_set_kind_by_name_one_based(table, nm, el, count, kind, &v);
            note("set " + head + " " + std::to_string(how) + " " + value_text(&v, kind) + ": " +
                 message(m));
            break;
        }
        case 11: {
            const double v = static_cast<double>(pick(4));
            const int32_t kind = pick(3);
            const int32_t i = pick(3);
            const void* value = kind == R   ? static_cast<const void*>(&v)
                                : kind == I ? static_cast<const void*>(&i)
                                            : static_cast<const void*>("by slot");
            vartab_slot_set_value(table, kind, pick(6), value);
            note("slot set " + std::to_string(kind));
            break;
        }
        case 12: {
            const int32_t k = pick(5) - 1;
            note("kinds " + std::to_string(k) + ": " + std::to_string(vartab_kind_count(table, k)));
            break;
        }
        case 13: {
            const uint32_t seed = static_cast<uint32_t>(rng());
            const bool valid = pick(3) != 0;
            const vartab_handle edited =
                make_table(table_of(table)->table_id, generate(seed, valid, flat));
            const int32_t result = vartab_commit(table, edited);
            if (result == VARTAB_NOT_COMMITTED) vartab_destroy(edited);
            if (result == VARTAB_COMMITTED) ++committed;
            note("commit " + std::to_string(seed) + ": " + std::to_string(result));
            break;
        }
        case 14: {
            const int32_t how = pick(3);
            const int32_t result = how == 0   ? vartab_rebuild(table, nullptr)
                                   : how == 1 ? vartab_refresh(table)
                                              : vartab_validate_and_rebuild(table);
            note("rebuild " + std::to_string(how) + ": " + std::to_string(result));
            break;
        }
        case 16:
        case 17: {
            // An Integer set to the value it holds (read from the tree, which exposes nothing).
            const var_node* n =
                node_of(vartab_lookup_node(table_of(table)->root, nm, el, count, 0));
            if (n == nullptr || !n->is_value || n->u.leaf.kind != I || !n->u.leaf.has_value) {
                note("same " + head + ": no integer");
                break;
            }
            const int32_t v = n->u.leaf.value.i32;
            note("same " + head + " " + std::to_string(v) + ": " +
                 message(vartab_set_by_name(table, nm, el, count, &v)));
            break;
        }
        case 18: {
            // A change in place through a value reference: the next set must push it as well.
            const void* v = nullptr;
            int32_t kind = -7;
            const char* m = vartab_value_by_name_one_based(table, nm, el, count, &v, &kind);
            if (m == nullptr && v != nullptr) {
                if (kind == I) *static_cast<int32_t*>(const_cast<void*>(v)) += 1;
                if (kind == R) *static_cast<double*>(const_cast<void*>(v)) += 0.5;
                char* text = static_cast<char*>(const_cast<void*>(v));
                if (kind == C && text[0] != '\0') text[0] = text[0] == 'a' ? 'b' : 'a';
            }
            note("in place " + head + ": " + message(m));
            break;
        }
        case 19:
        case 20: {
            // The roads of the exported routines: the name read in place, one-based numbers.
            size_t n = 0;
            const char* name_here = in_place(nm, &n);
            if (pick(2) == 0) {
                int32_t pos = -7, kind = -7;
                const char* m =
                    vartab_slot_by_name_n_one_based(table, name_here, n, el, count, &pos, &kind);
                note("slot n " + head + ": " + message(m) + " " + std::to_string(kind) + ":" +
                     std::to_string(pos));
                break;
            }
            const int32_t kind = pick(2) == 0 ? R : I;
            const double d = static_cast<double>(pick(4)) / 2;
            const int32_t i = pick(5) - 1;
            const void* v = kind == R ? static_cast<const void*>(&d) : static_cast<const void*>(&i);
            note("set n " + head + " " + std::to_string(kind) + " " + value_text(v, kind) + ": " +
                 message(
                     vartab_set_kind_by_name_n_one_based(table, name_here, n, el, count, kind, v)));
            break;
        }
        case 22:
        case 23: {
            // The flat road of the exported routines, and the general road for what it leaves,
            // as they take it: one element number, the name in place. A set's value store is
            // owed to the caller when it names the store in force, as the recorder does.
            size_t n = 0;
            const char* name_here = in_place(nm, &n);
            const int32_t number = el != nullptr && count > 0 ? el[0] : 0;
            const std::string at_one = at + nm + "[" + std::to_string(number) + "]";
            if (what == 22) {
                const vartab_flat_answer a = vartab_flat_slot(table, name_here, n, number);
                int32_t pos = -7, kind = -7;
                const char* m = nullptr;
                if (a.outcome == VARTAB_FLAT_GENERAL)
                    m = vartab_slot_by_name_n_one_based(table, name_here, n, &number, 1, &pos,
                                                        &kind);
                else if (a.outcome == VARTAB_FLAT_MISSING)
                    m = vartab_message(VARTAB_MSG_VARIABLE_NOT_FOUND);
                else
                    kind = a.outcome, pos = a.slot;
                note("flat slot " + at_one + ": " + message(m) +
                     (m ? "" : " " + std::to_string(kind) + ":" + std::to_string(pos)));
                break;
            }
            const double d = static_cast<double>(pick(4)) / 2;
            const bool owed = pick(2) == 0;
            vartab_value_store_fn own = owed ? hook_recorder::store_function() : nullptr;
            const vartab_flat_answer a = vartab_flat_set_real(table, name_here, n, number, d, own);
            const char* m = nullptr;
            int32_t pos = -1;
            if (a.outcome == VARTAB_FLAT_GENERAL) {
                m = vartab_set_kind_by_name_n_at_one_based(table, name_here, n, &number, 1, R, &d,
                                                           &pos);
            } else if (a.outcome == VARTAB_FLAT_MISSING) {
                m = vartab_message(VARTAB_MSG_NAME_NOT_FOUND);
            } else {
                EXPECT_EQ(a.outcome, owed ? VARTAB_FLAT_OWED : VARTAB_FLAT_PUSHED);
                if (a.outcome == VARTAB_FLAT_OWED) own(table_of(table)->table_id, R, a.slot, &d);
            }
            note("flat set " + at_one + " " + value_text(&d, R) + ": " + message(m));
            break;
        }
        default: {
            const int32_t code = host_codes[pick(2)];
            const int32_t answer = pick(4);
            hook_recorder::answer(code, answer);
            note("host " + std::to_string(code) + " answers " + std::to_string(answer));
            break;
        }
        }
    }
};

struct outcome {
    std::vector<std::string> log;
    int32_t found = 0;
    int32_t committed = 0;
    int32_t most_leaves = 0; // of a table at the start
};

// pad: the elements of a Real array over the outlets that ends every table (0: none).
outcome run(uint32_t seed, int32_t steps, int32_t mode, int32_t pad, bool flat, bool unique) {
    vartab_set_lookup_mode(mode);
    hook_recorder::answer(VARTAB_DIM_OUTLET, pad);
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
    hook_recorder::answer(VARTAB_DIM_INLET, 3);
    hook_recorder::clear();
    session s;
    s.rng.seed(seed);
    s.flat = flat;
    int32_t most_leaves = 0;
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t own = seed * 3 + k;
        std::vector<row_spec> rows = generate(own, unique, flat);
        if (pad > 0) rows.push_back({"PAD", R, VARTAB_DIM_OUTLET, 0, 2});
        s.tables.push_back(live_table(own, rows, 5 + static_cast<int32_t>(k)));
        EXPECT_NE(s.tables.back(), 0u);
        int32_t leaves = 0;
        for (int32_t kind : {I, R, C})
            leaves += vartab_kind_count(s.tables.back(), kind);
        most_leaves = std::max(most_leaves, leaves);
    }
    s.note("start");
    for (int32_t i = 0; i < steps; ++i)
        s.step();
    for (vartab_handle t : s.tables) {
        s.note(dump_tree(t) + " | " + dump_slots(t));
        // Only the indexed mode keeps an index.
        EXPECT_EQ(table_of(t)->index != 0, mode == VARTAB_LOOKUP_INDEXED);
        vartab_destroy(t);
    }
    vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
    return outcome{s.log, s.found, s.committed, most_leaves};
}

// Trees larger than this take the roads of large trees (slot arrays made at their size, lists of
// leaves made on demand).
constexpr int32_t large_tree = 128;

// Runs the seeds 1..tables in both modes and compares their lines; answers the plain runs'
// totals (most_leaves: how many runs had a table above large_tree leaves).
outcome compare_modes(int32_t tables, int32_t steps, int32_t pad, bool flat = false,
                      bool unique = false) {
    outcome total;
    for (uint32_t seed = 1; seed <= static_cast<uint32_t>(tables); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const outcome plain = run(seed, steps, VARTAB_LOOKUP_PLAIN, pad, flat, unique);
        const outcome indexed = run(seed, steps, VARTAB_LOOKUP_INDEXED, pad, flat, unique);
        for (size_t i = 0; i < plain.log.size() && i < indexed.log.size(); ++i) {
            EXPECT_EQ(indexed.log[i], plain.log[i]) << "line " << i;
            if (indexed.log[i] != plain.log[i]) return total;
        }
        EXPECT_EQ(indexed.log.size(), plain.log.size());
        total.found += plain.found;
        total.committed += plain.committed;
        if (plain.most_leaves > large_tree) ++total.most_leaves;
    }
    return total;
}

class LookupIndex : public vartab_suite {};
VARTAB_SUITE_MODES(LookupIndex);

TEST_P(LookupIndex, AnswersAndHostCallsEqualThePlainSearch) {
    // Relocating moves every block at each allocation: fewer and shorter runs there.
    const bool relocating = GetParam() == checking_alloc::mode::relocating;
    const int32_t tables = relocating ? 12 : 30;
    const int32_t steps = relocating ? 300 : 1000;
    const outcome total = compare_modes(tables, steps, 0);
    // The sequences reach leaves and commit often enough to mean something.
    EXPECT_GT(total.found, tables * steps / 25);
    EXPECT_GT(total.committed, tables);
}

// Trees of more leaves than the roads of small trees take (150 more), in both modes.
TEST_P(LookupIndex, TreesIndexedOnFirstUseAnswerAsThePlainSearch) {
    const bool relocating = GetParam() == checking_alloc::mode::relocating;
    const int32_t tables = relocating ? 3 : 10;
    const int32_t steps = relocating ? 100 : 400;
    const outcome total = compare_modes(tables, steps, 150);
    EXPECT_EQ(total.most_leaves, tables);
    EXPECT_GT(total.found, tables * steps / 25);
}

// Tables whose Integers mostly dimension arrays beside them (at the top, or in Structs of
// their own), where most Integer sets that change a count rebuild only those arrays.
TEST_P(LookupIndex, TablesWhoseCountsLieBesideTheirArraysAnswerAsThePlainSearch) {
    const bool relocating = GetParam() == checking_alloc::mode::relocating;
    const int32_t tables = relocating ? 10 : 40;
    const int32_t steps = relocating ? 300 : 1000;
    const outcome total = compare_modes(tables, steps, 0, true);
    EXPECT_GT(total.found, tables * steps / 25);
}

// Tables whose names are all different, so that most names' first nodes are reached directly
// or in the first element of a Struct array: the roads that answer without a walk.
TEST_P(LookupIndex, TablesOfUniqueNamesAnswerAsThePlainSearch) {
    const bool relocating = GetParam() == checking_alloc::mode::relocating;
    const int32_t tables = relocating ? 10 : 40;
    const int32_t steps = relocating ? 300 : 1000;
    const outcome total = compare_modes(tables, steps, 0, false, true);
    EXPECT_GT(total.found, tables * steps / 25);
}

// Lookups and real sets after the tree was built again outside a synchronisation, as lines.
std::vector<std::string> lookups_after_build(vartab_handle t, int64_t fail_at, bool* fired) {
    EXPECT_EQ(vartab_build_tree(t, 0, nullptr), 0);
    hook_recorder::clear();
    std::vector<std::string> out;
    *fired = checking_alloc::failing_at(fail_at, [&] {
        const int32_t numbers[] = {1, 1, 1};
        for (const char* name : asked_names) {
            int32_t pos = -1, kind = -1;
            const char* m = vartab_slot_by_name_one_based(t, name, numbers, 3, &pos, &kind);
            out.push_back(std::string(name) + " " + message(m) + " " + std::to_string(kind) + ":" +
                          std::to_string(pos) + " " +
                          std::to_string(vartab_element_count(t, name, numbers, 3)));
            const double v = 9.5;
            out.push_back(message(vartab_set_kind_by_name_one_based(t, name, numbers, 3, R, &v)));
            // The roads of the exported routines, and an Integer set to the value it holds.
            const size_t n = std::strlen(name);
            m = vartab_slot_by_name_n_one_based(t, name, n, numbers, 3, &pos, &kind);
            out.push_back(message(m) + " " + std::to_string(kind) + ":" + std::to_string(pos));
            const double w = 8.5;
            out.push_back(
                message(vartab_set_kind_by_name_n_one_based(t, name, n, numbers, 3, R, &w)));
            const int32_t zero[] = {0, 0, 0};
            const var_node* leaf = node_of(vartab_lookup_node(table_of(t)->root, name, zero, 3, 0));
            if (leaf != nullptr && leaf->is_value && leaf->u.leaf.kind == I &&
                leaf->u.leaf.has_value) {
                const int32_t same = leaf->u.leaf.value.i32;
                out.push_back(
                    message(vartab_set_kind_by_name_n_one_based(t, name, n, numbers, 3, I, &same)));
            }
        }
    });
    for (const std::string& call : hook_recorder::text_lines())
        out.push_back(call);
    return out;
}

TEST_P(LookupIndex, AnIndexThatCannotBeHadLeavesLookupsExact) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<row_spec> rows = generate(seed, false);
        bool fired = false;
        vartab_set_lookup_mode(VARTAB_LOOKUP_PLAIN);
        vartab_handle t = live_table(seed, rows);
        const std::vector<std::string> reference = lookups_after_build(t, 0, &fired);
        vartab_destroy(t);
        vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
        int64_t failing = 0;
        for (int64_t n = 1; n < 200; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
            // Made without an index, so that the lookups must allocate one.
            vartab_set_lookup_mode(VARTAB_LOOKUP_PLAIN);
            t = live_table(seed, rows);
            vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
            EXPECT_EQ(lookups_after_build(t, n, &fired), reference);
            vartab_destroy(t);
            EXPECT_EQ(checking_alloc::live_blocks(), 0u);
            if (!fired) break;
            ++failing;
        }
        EXPECT_GT(failing, 0);
    }
}

// Nesting as deep as a tree may hold resolves in both searches; one level more is refused by
// the build, which leaves no tree and leaks nothing.
// Node operations can hang a chain deeper than any row gives below a Struct: the index of
// such a tree, and of the Struct after it, answers every lookup as the plain search and the
// plain count do.
TEST_P(LookupIndex, AChainDeeperThanRowsGiveAnswersAsThePlainSearch) {
    std::vector<std::string> seen[2];
    for (int32_t m = 0; m < 2; ++m) {
        vartab_set_lookup_mode(m == 0 ? VARTAB_LOOKUP_PLAIN : VARTAB_LOOKUP_INDEXED);
        const vartab_handle t = make_table(1, {{"A", R, SC, 0},
                                               {"D", S, SC, 0},
                                               {"F", S, SC, 0},
                                               {"W", R, SC, 1},
                                               {"Y", R, SC, 0},
                                               {"N", I, SC, 0}});
        ASSERT_EQ(vartab_rebuild(t, nullptr), 0);
        vartab_handle parent = node_at(t, "D");
        for (int32_t d = 0; d < 300; ++d) {
            const vartab_handle h = vartab_alloc_zeroed(1, sizeof(var_node));
            ASSERT_EQ(vartab_init_structure_node(h, d == 150 ? "M" : "C", -1, parent), 0);
            node_of(parent)->first_child = h;
            parent = h;
        }
        const vartab_handle z = vartab_alloc_zeroed(1, sizeof(var_node));
        ASSERT_EQ(vartab_fill_value_leaf(z, "Z", -1, R, 1, parent), 0);
        node_of(parent)->first_child = z;
        vartab_note_node_change(z); // linked by hand: the table learns it from the node
        ASSERT_EQ(vartab_sync_slots(t), 0);
        for (const char* name : {"A", "Y", "N", "Z", "C", "M", "D", "F", "W"}) {
            int32_t pos = -1, kind = -1;
            const int32_t none[] = {0};
            const char* answer = vartab_slot_by_name(t, name, none, 0, &pos, &kind);
            seen[m].push_back(std::string(name) + " " + message(answer) + " " +
                              std::to_string(kind) + ":" + std::to_string(pos));
            const double v = 2.5;
            seen[m].push_back(message(vartab_set_kind_by_name_one_based(t, name, none, 0, R, &v)));
        }
        seen[m].push_back(dump_slots(t));
        vartab_destroy(t);
    }
    vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[0][2], "Y ok 1:3"); // after Z, the deep chain's one leaf, and W
}

TEST_P(LookupIndex, TheDeepestNestingResolvesAndDeeperIsRefusedAlike) {
    std::vector<std::string> names;
    for (int32_t d = 0; d <= VARTAB_MAX_DEPTH; ++d)
        names.push_back("S" + std::to_string(d));
    for (int32_t mode : {VARTAB_LOOKUP_PLAIN, VARTAB_LOOKUP_INDEXED}) {
        vartab_set_lookup_mode(mode);
        for (int32_t leaf_depth : {VARTAB_MAX_DEPTH - 1, VARTAB_MAX_DEPTH}) {
            std::vector<row_spec> rows;
            for (int32_t d = 0; d < leaf_depth; ++d)
                rows.push_back({names[static_cast<size_t>(d)].c_str(), S, SC, d});
            rows.push_back({"Y", R, SC, leaf_depth});
            const vartab_handle t = make_table(1, rows);
            int32_t pos = -1, kind = -1;
            if (leaf_depth < VARTAB_MAX_DEPTH) {
                ASSERT_EQ(vartab_rebuild(t, nullptr), 0);
                EXPECT_EQ(message(vartab_slot_by_name(t, "Y", nullptr, 0, &pos, &kind)), "ok");
                EXPECT_EQ(pos, 0);
            } else {
                EXPECT_EQ(vartab_rebuild(t, nullptr), VARTAB_BUILD_REFUSED);
                EXPECT_EQ(table_of(t)->root, 0u);
                EXPECT_EQ(message(vartab_slot_by_name(t, "Y", nullptr, 0, &pos, &kind)),
                          "Arrays not initialized.");
            }
            vartab_destroy(t);
        }
    }
    vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
}

TEST(LookupMode, OnlyTheTwoModesAreTaken) {
    EXPECT_EQ(vartab_lookup_mode(), VARTAB_LOOKUP_INDEXED);
    vartab_set_lookup_mode(5);
    EXPECT_EQ(vartab_lookup_mode(), VARTAB_LOOKUP_INDEXED);
    vartab_set_lookup_mode(VARTAB_LOOKUP_PLAIN);
    EXPECT_EQ(vartab_lookup_mode(), VARTAB_LOOKUP_PLAIN);
    vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
}

} // namespace
