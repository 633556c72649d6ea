// Where the text before the body stops being blank. The tree construction keeps blanks in
// the head (or before it) and opens the body at the first other character, so the head's end
// lies right after the blanks. References that stand for blanks (&#32; &#x9; &Tab; &NewLine;
// ...) are blanks too, as the tokenizer reads them.
#pragma once

#include <cstddef>

namespace torv::rewriter {

// How many bytes at the start of text are blanks or references to blanks. The end of text ends
// a reference there ("&#32" then a tag is a blank).
size_t blankPrefix(const char *text, size_t length);

// Whether text, which starts with "&", may be the start of a reference to a blank that more
// bytes would finish ("&#3", "&Ta").
bool unfinishedBlankReference(const char *text, size_t length);

} // namespace torv::rewriter
