// The page's files by name (assets.h), and the content type each is served with.
#include "tools/edit/assets.h"

namespace vedit {

const asset* find_asset(std::string_view name) {
    for (const asset* a = assets; a->name != nullptr; a++)
        if (name == a->name) return a;
    return nullptr;
}

const char* content_type(std::string_view name) {
    const auto ends = [&](std::string_view ext) {
        return name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext;
    };
    if (ends(".html")) return "text/html; charset=utf-8";
    if (ends(".css")) return "text/css; charset=utf-8";
    if (ends(".js")) return "text/javascript; charset=utf-8";
    if (ends(".png")) return "image/png";
    return "application/octet-stream";
}

} // namespace vedit
