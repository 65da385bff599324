// Reading a call's arguments out of tokens, and the literals the lint takes from them.
#include "tools/lint/tokens.h"

namespace vlint {

namespace {

bool is_word(const token& t) {
    return t.is == token::type::identifier || t.is == token::type::number ||
           t.is == token::type::kind_prefix;
}

// The argument's text as written, its tokens joined, with a blank only where two words meet.
std::string written(const std::vector<token>& tokens, size_t begin, size_t end) {
    std::string s;
    for (size_t i = begin; i < end; i++) {
        if (i > begin && is_word(tokens[i - 1]) && is_word(tokens[i])) s += ' ';
        s += tokens[i].spelling;
    }
    return s;
}

// A signed integer literal at [i, end): answers whether the tokens are exactly that.
bool signed_integer(const std::vector<token>& t, size_t i, size_t end, int64_t& value) {
    bool negative = false;
    if (i < end && (is_punct(t[i], "-") || is_punct(t[i], "+"))) negative = is_punct(t[i++], "-");
    if (i + 1 != end || t[i].is != token::type::number || !t[i].integer) return false;
    value = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(t[i].number)) : t[i].number;
    return true;
}

// Fortran: [kind_]'TEXT' joined by //; C: adjacent string literals of plain characters.
bool text_literal(const std::vector<token>& t, size_t i, size_t end, literal_rules rules,
                  std::string& value) {
    if (i == end) return false;
    value.clear();
    if (rules == literal_rules::c) {
        for (; i < end; i++) {
            if (t[i].is != token::type::text || !t[i].plain) return false;
            value += t[i].value;
        }
        return true;
    }
    for (;;) {
        if (i < end && t[i].is == token::type::kind_prefix) i++;
        if (i >= end || t[i].is != token::type::text) return false;
        value += t[i++].value;
        if (i == end) return true;
        if (!is_punct(t[i++], "//")) return false;
    }
}

// C: &(TYPE){N}, a compound literal that holds an integer.
bool compound_integer(const std::vector<token>& t, size_t i, size_t end, int64_t& value) {
    if (end - i < 6 || !is_punct(t[i], "&") || !is_punct(t[i + 1], "(")) return false;
    size_t j = i + 2;
    while (j < end && (t[j].is == token::type::identifier || is_punct(t[j], "::")))
        j++;
    if (j == i + 2 || j + 2 >= end || !is_punct(t[j], ")") || !is_punct(t[j + 1], "{") ||
        !is_punct(t[end - 1], "}"))
        return false;
    return signed_integer(t, j + 2, end - 1, value);
}

argument classify(const std::vector<token>& t, size_t begin, size_t end, literal_rules rules) {
    argument a;
    a.written = written(t, begin, end);
    if (begin < end) a.at = t[begin].at;
    if (text_literal(t, begin, end, rules, a.text))
        a.is = argument::form::text;
    else if (signed_integer(t, begin, end, a.number) ||
             (rules == literal_rules::c && compound_integer(t, begin, end, a.number)))
        a.is = argument::form::integer;
    else
        a.text.clear();
    return a;
}

// Fortran: an argument given by keyword (KEYWORD=VALUE), read as its value.
argument fortran_argument(const std::vector<token>& t, size_t begin, size_t end) {
    if (end - begin < 3 || t[begin].is != token::type::identifier || !is_punct(t[begin + 1], "="))
        return classify(t, begin, end, literal_rules::fortran);
    argument a = classify(t, begin + 2, end, literal_rules::fortran);
    a.keyword = upper(t[begin].spelling);
    return a;
}

argument argument_of(const std::vector<token>& t, size_t begin, size_t end, literal_rules rules) {
    return rules == literal_rules::fortran ? fortran_argument(t, begin, end)
                                           : classify(t, begin, end, rules);
}

// Arguments given by keyword go to the places of the routine's listed arguments they name.
// A call whose keywords are not the routine's, or that gives one twice or a positional
// argument after one, is one the compiler refuses: its keyword arguments stay where they
// stand, as written and not taken for literals.
void place_keywords(const by_name_routine& r, std::vector<argument>& args) {
    std::vector<argument> placed(args.size());
    std::vector<bool> filled(args.size(), false);
    bool keywords = false, sound = true;
    for (size_t k = 0; k < args.size() && sound; k++) {
        size_t at = k;
        if (!args[k].keyword.empty()) {
            keywords = true;
            const int32_t p = keyword_position(r, args[k].keyword);
            sound = p >= 0 && static_cast<size_t>(p) < args.size();
            at = sound ? static_cast<size_t>(p) : k;
        } else {
            sound = !keywords;
        }
        sound = sound && !filled[at];
        if (sound) {
            placed[at] = args[k];
            filled[at] = true;
        }
    }
    if (!keywords) return;
    if (sound) {
        args = std::move(placed);
        return;
    }
    for (argument& a : args)
        if (!a.keyword.empty()) {
            a.written = a.keyword + "=" + a.written;
            a.is = argument::form::other;
            a.text.clear();
        }
}

} // namespace

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool read_call(const std::vector<token>& tokens, size_t at, const by_name_routine* routine,
               literal_rules rules, const std::string& file, model_call& call,
               std::vector<scan_problem>& problems) {
    call = model_call();
    call.file = file;
    call.at = tokens[at].at;
    call.routine = routine;
    call.c_language = rules == literal_rules::c;
    int depth = 0;
    size_t begin = at + 2;
    for (size_t i = at + 1; i < tokens.size(); i++) {
        const token& t = tokens[i];
        if (t.is != token::type::punct) continue;
        const char c = t.spelling.size() == 1 ? t.spelling[0] : '\0';
        if (c == '(' || c == '[' || c == '{') {
            depth++;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth > 0) continue;
            if (i > begin || !call.arguments.empty())
                call.arguments.push_back(argument_of(tokens, begin, i, rules));
            call.end = t.at;
            if (rules == literal_rules::fortran) place_keywords(*routine, call.arguments);
            return true;
        } else if (c == ',' && depth == 1) {
            call.arguments.push_back(argument_of(tokens, begin, i, rules));
            begin = i + 1;
        }
    }
    problems.push_back({file, call.at,
                        std::string("the call of ") + routine->name +
                            " does not end: its closing parenthesis is missing"});
    return false;
}

} // namespace vlint
