// Calls of the text functions with their results as std::string, for the text tests.
#pragma once

#include <cstdlib>
#include <string>
#include <torv/text.h>

namespace text_test {

// A C result as a string (the caller's copy), its memory released; "(null)" for null.
inline std::string taken(char *result, size_t length) {
    if (result == nullptr) {
        return "(null)";
    }
    std::string copy(result, length);
    std::free(result);
    return copy;
}

inline std::string decode(const std::string &text, int32_t mode) {
    size_t length = 0;
    char *decoded = torvTextDecode(text.data(), text.size(), mode, &length);
    return taken(decoded, length);
}

inline std::string escapeText(const std::string &text) {
    size_t length = 0;
    char *escaped = torvTextEscape(text.data(), text.size(), &length);
    return taken(escaped, length);
}

inline std::string escapeAttribute(const std::string &text) {
    size_t length = 0;
    char *escaped = torvTextEscapeAttribute(text.data(), text.size(), &length);
    return taken(escaped, length);
}

inline std::string textContent(const DomNodeRecord *node, int32_t mode) {
    size_t length = 0;
    char *text = torvTextContent(node, mode, &length);
    return taken(text, length);
}

} // namespace text_test
