// The files of the editor's page (tools/edit/page), built into the program.
#ifndef ORCARUTL_TOOLS_EDIT_ASSETS_H
#define ORCARUTL_TOOLS_EDIT_ASSETS_H

#include <cstddef>
#include <string_view>

namespace vedit {

struct asset {
    const char* name; // the file's base name: "index.html", "editor.js", ...
    const unsigned char* bytes;
    size_t size;
};

// Every file of the page, ending with an entry whose name is null.
extern const asset assets[];

// The file of that name, or null: only the page's own files are ever served.
const asset* find_asset(std::string_view name);

// The content type of a file by its extension.
const char* content_type(std::string_view name);

} // namespace vedit

#endif
