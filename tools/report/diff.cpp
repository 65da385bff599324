// The changes between two layouts for a block (diff.h): rows matched by name and occurrence,
// slots compared by position, as text and as JSON for `vartab diff`.
#include "tools/report/diff.h"
#include "tools/report/json.h"

#include <map>
#include <ostream>

namespace vtool {

namespace {

// Rows keyed by name; a name that several rows share is told apart by its occurrence.
std::map<std::string, const row_view*> rows_by_key(const layout& l,
                                                   std::vector<std::string>& keys) {
    std::map<std::string, const row_view*> m;
    // How many rows of a name have been met so far: two rows named X, in this order, get the keys
    // X#0 and X#1, so the first X of one layout is compared with the first X of the other.
    std::map<std::string, int> seen;
    for (const row_view& r : l.rows) {
        const std::string key = r.name + "#" + std::to_string(seen[r.name]++);
        // The map points into l.rows, so the layout must outlive it and its rows must not be added
        // to or reordered meanwhile.
        m[key] = &r;
        // The map sorts by key; this list keeps the layout's row order, which the removed, added
        // and changed lists then follow.
        keys.push_back(key);
    }
    return m;
}

std::string describe(const row_view& r) {
    return r.type + ", " + r.dimension + ", depth " + std::to_string(r.depth) + ", " + r.io;
}

void json_slots(json_writer& j, const char* key, const std::vector<slot_move>& list) {
    j.key(key).begin_array();
    for (const slot_move& m : list) {
        j.begin_object();
        j.key("array").value(kind_name(m.kind));
        j.key("path").value(m.path);
        // A slot that is gone has new_row 0 and is reported under its old row; otherwise the row
        // is that of the new layout.
        j.key("row").value(int64_t{m.new_row ? m.new_row : m.old_row});
        if (m.new_row && m.old_row) j.key("old_row").value(int64_t{m.old_row});
        // Indexes are 1-based, so 0 means the slot does not exist on that side and its member is
        // left out: an added slot has no "old", a removed one no "new".
        if (m.before) j.key("old").value(int64_t{m.before});
        if (m.after) j.key("new").value(int64_t{m.after});
        j.end_object();
    }
    j.end_array();
}

} // namespace

// Rows are compared first, through the keys of rows_by_key, then the slots of each array by path.
// The result holds copies of rows, paths and texts, so it does not depend on the two layouts
// afterwards.
differences compare_layouts(const layout& before, const layout& after) {
    differences d;
    std::vector<std::string> old_keys, new_keys;
    const auto old_rows = rows_by_key(before, old_keys);
    const auto new_rows = rows_by_key(after, new_keys);
    for (const std::string& k : old_keys)
        if (!new_rows.count(k)) d.removed.push_back(*old_rows.at(k));
    for (const std::string& k : new_keys) {
        const row_view& n = *new_rows.at(k);
        const auto o = old_rows.find(k);
        if (o == old_rows.end()) {
            d.added.push_back(n);
            continue;
        }
        const row_view& p = *o->second;
        // Both row numbers are recorded but not compared: a variable that merely changes its place
        // in the table gives no row_change, and shows up through its slots if their indexes move.
        row_change c{n.name, p.row, n.row, {}};
        // The codes are compared besides the texts, so a change can be listed whose two texts read
        // the same.
        if (p.type != n.type || p.type_code != n.type_code)
            c.changes.push_back({"type", p.type, n.type});
        if (p.dimension != n.dimension)
            c.changes.push_back({"dimension", p.dimension, n.dimension});
        if (p.depth != n.depth)
            c.changes.push_back({"depth", std::to_string(p.depth), std::to_string(n.depth)});
        if (p.io != n.io || p.io_code != n.io_code) c.changes.push_back({"io", p.io, n.io});
        if (!c.changes.empty()) d.changed.push_back(c);
    }
    // Each array is compared by itself. A path that leaves one array and appears in another, as
    // when a variable changes type, is a gone slot in the first and a new slot in the second, not
    // a moved one.
    for (int32_t k = 0; k < VARTAB_KINDS; k++) {
        const auto& old_slots = before.slots[static_cast<size_t>(k)];
        const auto& new_slots = after.slots[static_cast<size_t>(k)];
        // If a path occurred twice in one array, the later slot would replace the earlier one
        // here.
        std::map<std::string, const slot_view*> old_index, new_index;
        for (const slot_view& s : old_slots)
            old_index[s.path] = &s;
        for (const slot_view& s : new_slots)
            new_index[s.path] = &s;
        // Walks the array rather than the map, to keep index order. With old slots A 1, B 2 and
        // new slots A 1, N 2, B 3, A gives nothing, N is new at 2 and B moves from 2 to 3.
        for (const slot_view& s : new_slots) {
            const auto o = old_index.find(s.path);
            if (o == old_index.end())
                d.new_slots.push_back({k, s.path, 0, s.index, 0, s.row});
            else if (o->second->index != s.index)
                d.moved.push_back({k, s.path, o->second->index, s.index, o->second->row, s.row});
        }
        // The walk above sees just the paths of the new layout, so those found in the old one
        // alone need this second walk.
        for (const slot_view& s : old_slots)
            if (!new_index.count(s.path)) d.gone_slots.push_back({k, s.path, s.index, 0, s.row, 0});
    }
    return d;
}

void print_differences(std::ostream& out, const differences& d) {
    for (const row_view& r : d.removed)
        out << "removed variable " << r.name << ": " << describe(r) << '\n';
    for (const row_view& r : d.added)
        out << "added variable " << r.name << ": " << describe(r) << '\n';
    for (const row_change& c : d.changed) {
        out << "changed variable " << c.name << ":";
        // The first change follows the colon after a blank, the others after a comma, as in
        // "changed variable N: depth 1 -> 2, dimension A -> B".
        for (size_t i = 0; i < c.changes.size(); i++)
            out << (i ? ", " : " ") << c.changes[i].field << ' ' << c.changes[i].before << " -> "
                << c.changes[i].after;
        out << '\n';
    }
    for (const slot_move& m : d.moved)
        out << "moved " << kind_name(m.kind) << " slot " << m.path << ": " << m.before << " -> "
            << m.after << '\n';
    for (const slot_move& m : d.gone_slots)
        out << "removed " << kind_name(m.kind) << " slot " << m.path << ": " << m.before << '\n';
    for (const slot_move& m : d.new_slots)
        out << "added " << kind_name(m.kind) << " slot " << m.path << ": " << m.after << '\n';
}

std::string version_warning(const differences& d, const layout& before, const layout& after,
                            const std::string& old_file, const std::string& new_file) {
    // Any difference between the two version numbers silences the warning, a lower new one
    // included. Past this test they are equal, so after.version speaks for both.
    if (d.empty() || before.version != after.version) return "";
    return "the layout changes but the version stays " + std::to_string(after.version) +
           ": a model that checks the version of " + old_file + " registers " + new_file +
           " without notice; give " + new_file + " another version";
}

void print_differences_json(std::ostream& out, const differences& d, const std::string& old_file,
                            const std::string& new_file, const layout* before,
                            const layout* after) {
    json_writer j(out);
    j.begin_object();
    j.key("old").value(old_file);
    j.key("new").value(new_file);
    j.key("changed").value(!d.empty());
    // Both layouts are needed to compare versions; with either one null, the "version" and
    // "warnings" members are left out altogether.
    if (before != nullptr && after != nullptr) {
        j.key("version").begin_object();
        j.key("old").value(int64_t{before->version});
        j.key("new").value(int64_t{after->version});
        j.end_object();
        const std::string warning = version_warning(d, *before, *after, old_file, new_file);
        // Written even when it stays empty, so a reader that finds "version" also finds
        // "warnings".
        j.key("warnings").begin_array();
        if (!warning.empty()) j.value(warning);
        j.end_array();
    }
    j.key("variables").begin_object();
    j.key("removed").begin_array();
    for (const row_view& r : d.removed)
        write_row_json(j, r);
    j.end_array();
    j.key("added").begin_array();
    for (const row_view& r : d.added)
        write_row_json(j, r);
    j.end_array();
    j.key("changed").begin_array();
    for (const row_change& c : d.changed) {
        j.begin_object();
        j.key("name").value(c.name);
        j.key("row").value(int64_t{c.new_row});
        j.key("old_row").value(int64_t{c.old_row});
        for (const field_change& f : c.changes) {
            // The field's name becomes a member beside name, row and old_row; compare_layouts uses
            // type, dimension, depth and io, so none of them collide. The values are texts, so a
            // depth appears as a JSON string here.
            j.key(f.field).begin_object();
            j.key("old").value(f.before);
            j.key("new").value(f.after);
            j.end_object();
        }
        j.end_object();
    }
    j.end_array();
    j.end_object();
    j.key("slots").begin_object();
    json_slots(j, "moved", d.moved);
    json_slots(j, "removed", d.gone_slots);
    json_slots(j, "added", d.new_slots);
    j.end_object();
    j.end_object();
    j.finish();
}

} // namespace vtool
