// vartab diff OLD NEW: what replacing the configuration OLD by NEW changes for a block: the
// variables added, removed or changed, and every slot of the block's integer, real and string
// arrays that moves, appears or goes, so that a model author sees which stored values the host
// will find elsewhere.
#include "tools/report/json.h"
#include "tools/vartab/commands.h"

#include <iostream>
#include <map>

namespace vtool {

namespace {

struct field_change {
    std::string field, before, after;
};
struct row_change {
    std::string name;
    int32_t old_row, new_row; // 1-based
    std::vector<field_change> changes;
};
struct slot_move {
    int32_t kind;
    std::string path;
    int32_t before, after;            // 1-based indexes; 0 for none
    int32_t old_row = 0, new_row = 0; // declared rows of the variable; 0 for none
};
struct differences {
    std::vector<row_view> added, removed;
    std::vector<row_change> changed;
    std::vector<slot_move> moved, new_slots, gone_slots;
    bool empty() const {
        return added.empty() && removed.empty() && changed.empty() && moved.empty() &&
               new_slots.empty() && gone_slots.empty();
    }
};

// Rows keyed by name; a name that several rows share (only possible for rows the reader left
// without one) is told apart by its occurrence.
std::map<std::string, const row_view*> rows_by_key(const layout& l,
                                                   std::vector<std::string>& keys) {
    std::map<std::string, const row_view*> m;
    std::map<std::string, int> seen;
    for (const row_view& r : l.rows) {
        const std::string key = r.name + "#" + std::to_string(seen[r.name]++);
        m[key] = &r;
        keys.push_back(key);
    }
    return m;
}

differences compare(const layout& before, const layout& after) {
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
        row_change c{n.name, p.row, n.row, {}};
        if (p.type != n.type || p.type_code != n.type_code)
            c.changes.push_back({"type", p.type, n.type});
        if (p.dimension != n.dimension)
            c.changes.push_back({"dimension", p.dimension, n.dimension});
        if (p.depth != n.depth)
            c.changes.push_back({"depth", std::to_string(p.depth), std::to_string(n.depth)});
        if (p.io != n.io || p.io_code != n.io_code) c.changes.push_back({"io", p.io, n.io});
        if (!c.changes.empty()) d.changed.push_back(c);
    }
    for (int32_t k = 0; k < VARTAB_KINDS; k++) {
        const auto& old_slots = before.slots[static_cast<size_t>(k)];
        const auto& new_slots = after.slots[static_cast<size_t>(k)];
        std::map<std::string, const slot_view*> old_index, new_index;
        for (const slot_view& s : old_slots)
            old_index[s.path] = &s;
        for (const slot_view& s : new_slots)
            new_index[s.path] = &s;
        for (const slot_view& s : new_slots) {
            const auto o = old_index.find(s.path);
            if (o == old_index.end())
                d.new_slots.push_back({k, s.path, 0, s.index, 0, s.row});
            else if (o->second->index != s.index)
                d.moved.push_back({k, s.path, o->second->index, s.index, o->second->row, s.row});
        }
        for (const slot_view& s : old_slots)
            if (!new_index.count(s.path)) d.gone_slots.push_back({k, s.path, s.index, 0, s.row, 0});
    }
    return d;
}

std::string describe(const row_view& r) {
    return r.type + ", " + r.dimension + ", depth " + std::to_string(r.depth) + ", " + r.io;
}

void print_text(const differences& d) {
    for (const row_view& r : d.removed)
        std::cout << "removed variable " << r.name << ": " << describe(r) << '\n';
    for (const row_view& r : d.added)
        std::cout << "added variable " << r.name << ": " << describe(r) << '\n';
    for (const row_change& c : d.changed) {
        std::cout << "changed variable " << c.name << ":";
        for (size_t i = 0; i < c.changes.size(); i++)
            std::cout << (i ? ", " : " ") << c.changes[i].field << ' ' << c.changes[i].before
                      << " -> " << c.changes[i].after;
        std::cout << '\n';
    }
    for (const slot_move& m : d.moved)
        std::cout << "moved " << kind_name(m.kind) << " slot " << m.path << ": " << m.before
                  << " -> " << m.after << '\n';
    for (const slot_move& m : d.gone_slots)
        std::cout << "removed " << kind_name(m.kind) << " slot " << m.path << ": " << m.before
                  << '\n';
    for (const slot_move& m : d.new_slots)
        std::cout << "added " << kind_name(m.kind) << " slot " << m.path << ": " << m.after << '\n';
}

void json_slots(json_writer& j, const char* key, const std::vector<slot_move>& list) {
    j.key(key).begin_array();
    for (const slot_move& m : list) {
        j.begin_object();
        j.key("array").value(kind_name(m.kind));
        j.key("path").value(m.path);
        j.key("row").value(int64_t{m.new_row ? m.new_row : m.old_row});
        if (m.new_row && m.old_row) j.key("old_row").value(int64_t{m.old_row});
        if (m.before) j.key("old").value(int64_t{m.before});
        if (m.after) j.key("new").value(int64_t{m.after});
        j.end_object();
    }
    j.end_array();
}

void print_json(const differences& d, const std::string& old_file, const std::string& new_file,
                const layout& before, const layout& after, const std::string& warning) {
    json_writer j(std::cout);
    j.begin_object();
    j.key("old").value(old_file);
    j.key("new").value(new_file);
    j.key("changed").value(!d.empty());
    j.key("version").begin_object();
    j.key("old").value(int64_t{before.version});
    j.key("new").value(int64_t{after.version});
    j.end_object();
    j.key("warnings").begin_array();
    if (!warning.empty()) j.value(warning);
    j.end_array();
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

} // namespace

int run_diff(const std::string& old_file, const std::string& new_file,
             const layout_options& options) {
    std::vector<std::string> old_settings = options.settings, new_settings = options.settings;
    old_settings.insert(old_settings.end(), options.old_settings.begin(),
                        options.old_settings.end());
    new_settings.insert(new_settings.end(), options.new_settings.begin(),
                        options.new_settings.end());
    const auto parsed = [](const std::vector<std::string>& texts) {
        std::vector<integer_setting> settings;
        for (const std::string& t : texts)
            settings.push_back(parse_setting(t));
        return settings;
    };
    const layout before = layout_of(old_file, options.counts, parsed(old_settings));
    const layout after = layout_of(new_file, options.counts, parsed(new_settings));
    const differences d = compare(before, after);
    // A model built against OLD checks the version of USRUTL_SETCONFIG; an unchanged version
    // lets it register NEW and read its variables at the old places.
    std::string warning;
    if (!d.empty() && before.version == after.version)
        warning = "the layout changes but the version stays " + std::to_string(after.version) +
                  ": a model that checks the version of " + old_file + " registers " + new_file +
                  " without notice; give " + new_file + " another version";
    if (!warning.empty()) std::cerr << "vartab: warning: " << warning << '\n';
    if (options.json)
        print_json(d, old_file, new_file, before, after, warning);
    else
        print_text(d);
    return d.empty() ? exit_ok : exit_findings;
}

} // namespace vtool
