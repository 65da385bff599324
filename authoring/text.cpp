// The texts of the authoring layer: release, set, clear and upper-case a vartab_text, and the
// heap copies that the layer hands out.
#include "authoring/internal.h"

#include <cstdlib>
#include <cstring>

namespace authoring_detail {

vartab_text copied_text(const char* s, size_t n) {
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (p == nullptr) return no_text();
    if (n > 0) std::memcpy(p, s, n);
    p[n] = '\0';
    return vartab_text{1, p};
}

vartab_text fixed_text(const char* s) {
    vartab_text t = copied_text(s, std::strlen(s));
    if (t.text == nullptr) t.text = const_cast<char*>(s); // owned 0: never freed
    return t;
}

} // namespace authoring_detail

using namespace authoring_detail;

extern "C" {

void vartab_release_text(vartab_text* t) {
    if (t == nullptr) return;
    if (t->text != nullptr && t->owned == 1) std::free(t->text);
    t->text = nullptr;
}

void vartab_set_text(vartab_text* t, const char* s) {
    if (t == nullptr) return;
    *t = s ? copied_text(s, std::strlen(s)) : no_text();
}

void vartab_clear_text(vartab_text* t) {
    if (t != nullptr) t->text = nullptr;
}

int32_t vartab_upper_text(vartab_text* t) {
    if (t == nullptr || t->text == nullptr) return 0;
    size_t n = upper_in_place(t->text);
    return n >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(n + 1);
}

} // extern "C"
