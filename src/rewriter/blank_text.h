// Blanks, and where the text before the body stops being blank. The tree construction keeps blanks
// in the head (or before it) and opens the body at the first other character, so the head's end
// lies right after the blanks. References that stand for blanks (&#32; &#x9; &Tab; &NewLine;
// ...) are blanks too, as the tokenizer reads them.
#pragma once

#include <cstddef>
#include <string_view>

namespace torv::rewriter {

// The tokenizer's blanks: tab, line feed, form feed, carriage return, space.
inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

inline bool isBlankText(std::string_view text) {
    for (const char c : text) {
        if (!isBlank(c)) {
            return false;
        }
    }
    return true;
}

// How many bytes at the start of text are blanks or references to blanks. The end of text ends
// a reference there ("&#32" then a tag is a blank).
size_t blankPrefix(const char *text, size_t length);

// Whether text, which starts with "&", may be the start of a reference to a blank that more
// bytes would finish ("&#3", "&Ta").
bool unfinishedBlankReference(const char *text, size_t length);

} // namespace torv::rewriter
