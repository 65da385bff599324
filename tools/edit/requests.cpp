// The editor's API routes (requests.h): each request's fields read and checked by their kind,
// then handed to the session; a malformed request is answered 400 with what was wrong.
#include "tools/edit/requests.h"
#include "tools/edit/session_layout.h"
#include "tools/edit/session_model.h"

#include <functional>
#include <initializer_list>
#include <map>

namespace vedit {

namespace {

// A malformed request: thrown by the field readers, answered 400.
struct bad_request {
    // Sent to the page as the message of the 400 reply, so it has to read as a whole sentence part
    // by itself.
    std::string message;
};

// The fields of one request body, each read once by its kind; any field left unread is unknown.
class fields {
  public:
    // Keeps only a reference to the body, so the JSON has to outlive this object and the pointers
    // it hands out.
    explicit fields(const json& body) : body_(body) {}

    // Both bounds must fit in 32 bits, because the cast after the range check relies on them.
    int32_t integer(const char* key, int64_t low, int64_t high) {
        const std::optional<int64_t> v = optional_integer(key, low, high);
        if (!v) throw bad_request{std::string("missing field \"") + key + "\""};
        return static_cast<int32_t>(*v);
    }
    // An absent field answers nullopt, while a field that is present with a wrong type or value
    // throws; the two are never confused.
    std::optional<int64_t> optional_integer(const char* key, int64_t low, int64_t high) {
        const json* v = find(key);
        if (v == nullptr) return std::nullopt;
        if (!v->is_number_integer())
            throw bad_request{std::string("field \"") + key + "\" must be an integer"};
        // An unsigned number above INT64_MAX is held at INT64_MAX instead of wrapping to a
        // negative one. Without this, 18446744073709551615 would be read as -1 and pass as a
        // version, whose range starts at INT32_MIN; held at the top, it fails the upper bound.
        const int64_t n = v->is_number_unsigned() && v->get<uint64_t>() > INT64_MAX
                              ? INT64_MAX
                              : v->get<int64_t>();
        if (n < low || n > high)
            throw bad_request{std::string("field \"") + key + "\" must lie in " +
                              std::to_string(low) + ".." + std::to_string(high)};
        return n;
    }
    // Only absence counts as missing: an empty text is a value, which is how the page clears a
    // cell.
    std::string text(const char* key) {
        const std::optional<std::string> t = optional_text(key);
        if (!t) throw bad_request{std::string("missing field \"") + key + "\""};
        return *t;
    }
    std::optional<std::string> optional_text(const char* key) {
        const json* v = find(key);
        if (v == nullptr) return std::nullopt;
        if (!v->is_string()) throw bad_request{std::string("field \"") + key + "\" must be a text"};
        return checked_text(key, v->get<std::string>());
    }
    // Absent means false, so a request has to ask for overwrite or discard in so many words.
    bool flag(const char* key) {
        const json* v = find(key);
        if (v == nullptr) return false;
        if (!v->is_boolean())
            throw bad_request{std::string("field \"") + key + "\" must be true or false"};
        return v->get<bool>();
    }
    // A list of texts, at most most of them.
    std::optional<std::vector<std::string>> texts(const char* key, size_t most) {
        // The length of the list is checked before the first text is copied, and each text then
        // passes the same limits as a single text field.
        const json* v = find(key);
        if (v == nullptr) return std::nullopt;
        if (!v->is_array() || v->size() > most)
            throw bad_request{std::string("field \"") + key + "\" must be a list of at most " +
                              std::to_string(most) + " texts"};
        std::vector<std::string> out;
        for (const json& t : *v) {
            if (!t.is_string())
                throw bad_request{std::string("field \"") + key + "\" must hold texts"};
            out.push_back(checked_text(key, t.get<std::string>()));
        }
        return out;
    }
    // The pointer leads into the body, and null means absent. A JSON null is present and is not an
    // object, so it is refused here.
    const json* object(const char* key) {
        const json* v = find(key);
        if (v != nullptr && !v->is_object())
            throw bad_request{std::string("field \"") + key + "\" must be an object"};
        return v;
    }
    // Throws for the first field that no reader asked for.
    void no_others() const {
        // Call this after the last reader and before the session is touched: a key not yet asked
        // for would be reported as unknown. For {"row": 1, "rwo": 2}, where only row was read, it
        // names rwo.
        for (auto it = body_.begin(); it != body_.end(); ++it)
            if (!read_.count(it.key())) throw bad_request{"unknown field \"" + it.key() + "\""};
    }

    // Static, so that read_settings can hold the keys of its object to the same limits. The size
    // is counted in bytes, not characters: with a limit of 256, a text of 256 bytes passes and one
    // of 257 is refused.
    static std::string checked_text(const std::string& key, const std::string& t) {
        if (t.size() > max_field_text)
            throw bad_request{"field \"" + key + "\" is longer than " +
                              std::to_string(max_field_text) + " bytes"};
        // JSON can carry a NUL inside a string as an escape. Later code such as set_cell passes
        // the text on as a plain char pointer, where a NUL would look like the end of the text.
        if (t.find('\0') != std::string::npos)
            throw bad_request{"field \"" + key + "\" holds a NUL character"};
        return t;
    }

  private:
    // The key is noted before the lookup, so asking for a field is what makes it known, whether or
    // not it is there. Null is answered for an absent key only; a JSON null comes back as a value
    // and fails the type check of the caller.
    const json* find(const char* key) {
        read_[key] = true;
        const auto it = body_.find(key);
        return it == body_.end() ? nullptr : &*it;
    }
    const json& body_;
    // Only the keys matter here; the value stored is always true.
    std::map<std::string, bool> read_;
};

// One below INT32_MAX, so that the position after the highest one accepted, 2147483647, still fits
// in an int32_t.
constexpr int64_t max_rows = INT32_MAX - 1;

// Works on its own copy of the counts: a key the request leaves out keeps the value passed in, and
// a bad field throws without having altered the caller's counts.
vtool::host_counts read_counts(const json& object, vtool::host_counts counts) {
    // The slots point into this call's copy of counts, so the map cannot be made static.
    const std::map<std::string, int32_t*> slots = {{"components", &counts.components},
                                                   {"inlets", &counts.inlets},
                                                   {"material_inlets", &counts.material_inlets},
                                                   {"heat_inlets", &counts.heat_inlets},
                                                   {"work_inlets", &counts.work_inlets},
                                                   {"outlets", &counts.outlets},
                                                   {"material_outlets", &counts.material_outlets},
                                                   {"heat_outlets", &counts.heat_outlets},
                                                   {"work_outlets", &counts.work_outlets}};
    fields f(object);
    // The optional is tested, not the number in it, so {"inlets": 0} sets the count to 0 instead
    // of being taken for absent.
    for (const auto& [key, slot] : slots)
        if (const auto v = f.optional_integer(key.c_str(), 0, vtool::max_count))
            *slot = static_cast<int32_t>(*v);
    f.no_others();
    return counts;
}

// The keys are variable names and not a fixed set, so there is no check for unknown fields; each
// key is checked as a name instead.
std::map<std::string, int32_t> read_settings(const json& object) {
    std::map<std::string, int32_t> settings;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string name = fields::checked_text("settings", it.key());
        // A name must be shorter than VARTAB_ROW_NAME_SIZE, the size of the array a row's name is
        // kept in, which leaves room for the terminating NUL.
        if (name.empty() || name.size() >= VARTAB_ROW_NAME_SIZE)
            throw bad_request{"settings: \"" + name + "\" is no variable name"};
        if (!it->is_number_integer())
            throw bad_request{"settings: the value of " + name + " must be an integer"};
        // Held at INT64_MAX for the same reason as in optional_integer: a huge unsigned value must
        // not wrap into the accepted range.
        const int64_t v = it->is_number_unsigned() && it->get<uint64_t>() > INT64_MAX
                              ? INT64_MAX
                              : it->get<int64_t>();
        // Unlike the host counts, a setting may be negative, down to the same distance from 0.
        if (v < -vtool::max_count || v > vtool::max_count)
            throw bad_request{"settings: the value of " + name + " must lie in -" +
                              std::to_string(vtool::max_count) + ".." +
                              std::to_string(vtool::max_count)};
        settings[name] = static_cast<int32_t>(v);
    }
    return settings;
}

// The rows the page shows, {from, count}, when the request names them.
std::optional<view> read_view(fields& f) {
    // Once a view is given, both of its fields are required. Neither is compared with the number
    // of rows in the form, which this code does not know.
    const json* v = f.object("view");
    if (v == nullptr) return std::nullopt;
    fields w(*v);
    view out;
    out.from = w.integer("from", 0, max_rows);
    out.count = w.integer("count", 0, max_view_rows);
    w.no_others();
    return out;
}

// The pages of the layout panel's lists: {LIST: {from, count}}.
std::vector<layout_page> read_pages(const json& object) {
    // The only list names accepted. The pages come out in this order, and a list the request does
    // not name gets no page.
    static const char* const lists[] = {"integer", "real", "string", "inputs", "outputs"};
    std::vector<layout_page> pages;
    fields f(object);
    for (const char* list : lists)
        if (const json* p = f.object(list)) {
            // Each nested object has its own reader, so an unknown field inside a page is caught
            // here and one beside the lists by the check after the loop.
            fields page(*p);
            layout_page out;
            out.list = list;
            out.from = page.integer("from", 0, max_rows);
            out.count = page.integer("count", 0, max_page_entries);
            page.no_others();
            pages.push_back(out);
        }
    f.no_others();
    return pages;
}

// Each route reads its fields, calls no_others and only then calls the session operation. That
// order is what lets a malformed request change nothing, so a new route has to keep it.
reply route_request(session& s, const std::string& route, fields& f, bool* quit) {
    if (route == "state" || route == "rows") {
        const std::optional<view> v = read_view(f);
        f.no_others();
        // The two routes differ only in this: rows needs a view, state can do without one.
        if (route == "rows" && !v) throw bad_request{"missing field \"view\""};
        return state(s, v);
    }
    if (route == "cell") {
        const int32_t row = f.integer("row", 0, max_rows);
        const int32_t column = f.integer("column", 0, 4);
        // Not const, because set_cell takes the string over and the cell setter writes into it.
        std::string text = f.text("text");
        const std::optional<view> v = read_view(f);
        f.no_others();
        return set_cell(s, row, column, std::move(text), v);
    }
    if (route == "insert" || route == "delete") {
        const int32_t row = f.integer("row", 0, max_rows);
        const std::optional<view> v = read_view(f);
        f.no_others();
        // Whether the row exists is left to the session: the position just past the last row is
        // valid for an insertion but not for a deletion.
        return route == "insert" ? insert_row(s, row, v) : delete_row(s, row, v);
    }
    if (route == "move") {
        const int32_t from = f.integer("from", 0, max_rows);
        const int32_t to = f.integer("to", 0, max_rows);
        const std::optional<view> v = read_view(f);
        f.no_others();
        return move_row(s, from, to, v);
    }
    if (route == "choices") {
        const int32_t row = f.integer("row", 0, max_rows);
        const int32_t column = f.integer("column", 0, 4);
        f.no_others();
        return choices(s, row, column);
    }
    if (route == "find") {
        const std::string text = f.text("text");
        const int32_t from = f.integer("from", 0, max_rows);
        const bool backward = f.flag("backward");
        f.no_others();
        return find_row(s, text, from, backward);
    }
    if (route == "function") {
        const std::optional<std::string> name = f.optional_text("name");
        const std::optional<int64_t> version = f.optional_integer("version", INT32_MIN, INT32_MAX);
        const std::optional<view> v = read_view(f);
        f.no_others();
        return set_function(s, name, version, v);
    }
    if (route == "layout") {
        // Here only the kind of each is checked; the contents are read further down, after the
        // check for unknown fields and still before layout_panel is called.
        const json* counts = f.object("counts");
        const json* settings = f.object("settings");
        const json* pages = f.object("pages");
        const std::string filter = f.optional_text("integer_filter").value_or("");
        f.no_others();
        std::optional<vtool::host_counts> c;
        // Starts from the session's present counts, so the request may name just those that
        // change. The session itself is not written here.
        if (counts) c = read_counts(*counts, s.counts);
        std::optional<std::map<std::string, int32_t>> v;
        if (settings) v = read_settings(*settings);
        return layout_panel(s, c, v, pages ? read_pages(*pages) : std::vector<layout_page>{},
                            filter);
    }
    if (route == "model") {
        // A missing list and an empty one stay distinct: model_field receives nullopt for the
        // first and an empty vector for the second.
        const std::optional<std::vector<std::string>> sources =
            f.texts("sources", max_model_sources);
        const std::optional<view> v = read_view(f);
        f.no_others();
        return model_field(s, sources, v);
    }
    if (route == "check" || route == "reload") {
        const std::optional<view> v = read_view(f);
        f.no_others();
        return route == "check" ? check_form(s, v) : reload(s, v);
    }
    if (route == "preview") {
        f.no_others();
        return preview_save(s);
    }
    if (route == "save") {
        // The revision is required, so a save without one is refused before the session is asked.
        const std::string revision = f.text("revision");
        const bool overwrite = f.flag("overwrite");
        const std::optional<int64_t> version = f.optional_integer("version", INT32_MIN, INT32_MAX);
        f.no_others();
        return save(s, revision, overwrite, version);
    }
    if (route == "quit") {
        const bool discard = f.flag("discard");
        f.no_others();
        // The refusal leaves *quit false, so the editor goes on running. With unsaved changes, {}
        // is answered 409 and {"discard": true} stops it; without changes both stop it.
        if (form_dirty(s) && !discard)
            return refusal(409, "unsaved",
                           "the form has unsaved changes: save them, or stop with discard");
        *quit = true;
        return {200, json{{"stopped", true}}};
    }
    return refusal(404, "not_found", "no such request: " + route);
}

} // namespace

// *quit is cleared before the first return, so the caller can read it after any reply.
reply handle_request(session& s, const std::string& route, const std::string& body, bool* quit) {
    *quit = false;
    if (body.size() > max_request_body)
        return refusal(413, "too_large",
                       "the request is larger than " + std::to_string(max_request_body) + " bytes");
    // An empty body stands for {}, so a route without required fields can be posted bare. The last
    // argument turns parse exceptions off; bad JSON comes back as a discarded value instead.
    const json parsed = json::parse(body.empty() ? std::string("{}") : body, nullptr, false);
    if (parsed.is_discarded()) return refusal(400, "bad_json", "the request is not valid JSON");
    if (!parsed.is_object()) return refusal(400, "bad_json", "the request is not a JSON object");
    // The parsed body is declared outside the try block and outlives f, which refers to it.
    try {
        fields f(parsed);
        return route_request(s, route, f, quit);
    } catch (const bad_request& e) {
        // bad_request does not derive from std::exception, so the handlers below would not catch
        // it.
        return refusal(400, "bad_field", e.message);
    } catch (const vtool::failure& e) {
        return refusal(500, "failure", e.what());
    } catch (const std::bad_alloc&) {
        // Has to stand before the std::exception handler, which would otherwise take it, since
        // bad_alloc derives from it.
        return refusal(500, "memory", "out of memory");
    } catch (const std::exception& e) {
        return refusal(500, "failure", e.what());
    }
}

} // namespace vedit
