// Copying the short pieces a scanner mostly handles (names, values, bits of text): for them a
// call of memcpy costs more than the copy itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace torv::parser {

namespace short_copy {

// Copies count bytes, between one and two words, as two words that may overlap. Both words are
// read before either is written.
template <typename Word>
void copyTwoWords(char *to, const char *from, size_t count) {
    Word head;
    Word tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
}

} // namespace short_copy

// Copies count bytes; the ranges may overlap when to is not after from.
inline void copyForward(char *to, const char *from, size_t count) {
    if (count > 16) {
        std::memmove(to, from, count);
    } else if (count >= 8) {
        short_copy::copyTwoWords<uint64_t>(to, from, count);
    } else if (count >= 4) {
        short_copy::copyTwoWords<uint32_t>(to, from, count);
    } else {
        for (size_t at = 0; at < count; ++at) {
            to[at] = from[at];
        }
    }
}

} // namespace torv::parser
