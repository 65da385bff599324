// The request of a child of `vartab run` in its wire form.
#include "tools/vartab/run_child.h"
#include "tools/vartab/wire.h"

namespace vtool {

namespace {

// Turns a child_request into one text and back. encode_request writes the fields in a fixed order
// between a tag and the word "end", and decode_request reads them in that same order, so a field
// added or moved on one side must be added or moved on the other.
constexpr const char* tag = "vartab-run-request-1";

} // namespace

std::string encode_request(const child_request& r) {
    wire_writer w;
    w.text(tag).text(r.library).text(r.model).text(r.config).text(r.registration);
    w.number(r.registration_given ? 1 : 0).text(r.routine).number(r.iterations);
    w.text(r.block_file).text(r.result_token).text(r.page_token);
    w.number(static_cast<int64_t>(r.overrides.size()));
    for (const block_value& v : r.overrides) {
        w.text(v.name).number(v.element).text(v.origin);
        // A kind other than string goes out as 0 and comes back as number. The text, the real and
        // the integral flag are written for either kind, so the reader needs no branch.
        w.number(v.value.kind == json_value::string ? 1 : 0).text(v.value.text);
        w.real(v.value.number_value).number(v.value.integral ? 1 : 0);
    }
    w.text("end");
    return w.out;
}

child_request decode_request(const std::string& text) {
    wire_reader w(text, "request");
    child_request r;
    w.expect(tag);
    r.library = w.text();
    r.model = w.text();
    r.config = w.text();
    r.registration = w.text();
    r.registration_given = w.number() != 0;
    r.routine = w.text();
    r.iterations = static_cast<int32_t>(w.number());
    r.block_file = w.text();
    r.result_token = w.text();
    r.page_token = w.text();
    const int64_t n = w.number();
    // Bounded by the length of the text before the loop, so a damaged count cannot ask for more
    // values than the text could hold.
    if (n < 0 || static_cast<uint64_t>(n) > text.size()) throw failure("a damaged request");
    for (int64_t k = 0; k < n; k++) {
        block_value v;
        v.name = w.text();
        v.element = static_cast<int32_t>(w.number());
        v.origin = w.text();
        v.value.kind = w.number() != 0 ? json_value::string : json_value::number;
        v.value.text = w.text();
        v.value.number_value = w.real();
        v.value.integral = w.number() != 0;
        r.overrides.push_back(v);
    }
    w.expect("end");
    return r;
}

} // namespace vtool
