// Texts inside XML (the JUnit file, the SVG of a plot): any byte string made well-formed.
#ifndef ORCARUTL_TOOLS_VARTAB_XML_TEXT_H
#define ORCARUTL_TOOLS_VARTAB_XML_TEXT_H

#include <string>
#include <string_view>

namespace vtool {

// The text with &, <, >, " escaped, line ends and tabs as character references (so that an
// attribute keeps them), and every byte that is no UTF-8 or no character XML allows (control
// characters, U+FFFE, U+FFFF) as U+FFFD.
std::string xml_text(std::string_view text);

} // namespace vtool

#endif
