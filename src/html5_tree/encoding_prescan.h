// The encoding a document declares: a byte order mark, else the HTML standard's "prescan a byte
// stream to determine its encoding" over its first 1024 bytes (<meta charset> and
// <meta http-equiv="Content-Type" content="...; charset=...">), with labels resolved by the
// Encoding standard's table. Reported only: the parser reads UTF-8 whatever is declared.
#pragma once

#include <cstddef>
#include <string_view>

namespace torv::html5 {

// How many leading bytes the prescan looks at.
constexpr size_t kPrescanBytes = 1024;

// The Encoding standard's name for a label ("latin1" gives "windows-1252"); null for an unknown
// label. Leading and trailing whitespace and ASCII case do not matter.
const char *encodingForLabel(std::string_view label);

// The encoding the first bytes of a document declare, or null (bytes: at most kPrescanBytes of
// the document's start; fewer when the document is shorter).
const char *declaredEncoding(const unsigned char *bytes, size_t length);

} // namespace torv::html5
