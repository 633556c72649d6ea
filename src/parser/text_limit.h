// How long a collected text may grow: its length must stay countable in 32 bits with room for the
// terminator. A text that would grow past it is dropped whole and the rest of it is skipped up
// to the next transition, which then hands over no text, so that no handler receives a part of it
// that looks like a complete text. A test build of the library sets a small limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <torv/parser.h>

#ifndef TORV_LONGEST_TEXT
#define TORV_LONGEST_TEXT (UINT32_MAX - 1)
#endif

namespace torv::parser {

inline constexpr uint32_t kLongestText = TORV_LONGEST_TEXT;
static_assert(kLongestText > 0 && kLongestText < UINT32_MAX);

// The record's textLength, with a null textBuffer, while the rest of a text too long is skipped.
// No text collected is ever this long.
inline constexpr uint32_t kSkippedText = UINT32_MAX;

// Whether a run that ends before a byte of one chunk fits the limit. A chunk holds at most
// UINT32_MAX bytes, so with the usual limit every such run does and the test costs nothing.
inline constexpr bool fitsInText(size_t run) {
    return kLongestText >= UINT32_MAX - 1 || run <= kLongestText;
}

inline bool skipsText(const TorvParserRecord &parser) {
    return parser.textBuffer == nullptr && parser.textLength == kSkippedText;
}

} // namespace torv::parser
