// What the editor's server answers: the checks every request passes first (Host, token,
// Origin), the page with its token, the page's own files, and the API under /api/, as one
// http_handler for the server. Any other path is answered 404; paths are compared as sent,
// never decoded, so no request can name a file.
#ifndef ORCARUTL_TOOLS_EDIT_SITE_H
#define ORCARUTL_TOOLS_EDIT_SITE_H

#include "tools/edit/http_server.h"
#include "tools/edit/session.h"

#include <cstdint>
#include <string>

namespace vedit {

// The request header that carries the token (the page's own requests); the page itself and
// its files carry it as the query parameter "token".
constexpr const char* token_header = "X-Vartab-Token";

// The handler of the editor's server for the session and token. *port is read at every request
// (the Host and Origin checks name it), so it may be set after the server is bound.
http_handler editor_site(session& s, const std::string& token, const uint16_t* port);

} // namespace vedit

#endif
