// Texts shown so that nothing in them hides: blanks, line breaks and bytes that print nothing.
#pragma once

#include <string>
#include <string_view>

namespace torv_tool {

// Appends the text between double quotes. Backslash and double quote are escaped; tab, line
// feed and carriage return become \t, \n and \r; other control bytes and bytes that are not part
// of well-formed UTF-8 become \xHH; characters that show as nothing or as a plain blank (C1
// controls, no-break space, zero-width and line-separator characters, byte order mark) become
// \u{HHHH}. Everything else, UTF-8 letters included, is copied.
void appendQuoted(std::string &out, std::string_view text);

// Appends a name as it is when it is plain (printable ASCII other than blank, quote, backslash,
// "=", "{" and "}"), otherwise quoted as appendQuoted does; an empty name is "".
void appendName(std::string &out, std::string_view name);

} // namespace torv_tool
