// A set of byte values, usable in constant expressions: the stop bytes of a scanning state are
// written as sets and compared with the sets the rule rows imply when the library is compiled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace torv::parser {

struct ByteSet {
    uint64_t words[4] = {0, 0, 0, 0};

    static constexpr ByteSet all() { return ByteSet{{~0ull, ~0ull, ~0ull, ~0ull}}; }

    constexpr bool has(uint8_t byte) const { return ((words[byte >> 6] >> (byte & 63)) & 1) != 0; }

    constexpr ByteSet with(uint8_t byte) const {
        ByteSet more = *this;
        more.words[byte >> 6] |= uint64_t{1} << (byte & 63);
        return more;
    }

    constexpr ByteSet with(ByteSet other) const {
        ByteSet more = *this;
        for (size_t word = 0; word < 4; ++word) {
            more.words[word] |= other.words[word];
        }
        return more;
    }

    constexpr size_t count() const {
        size_t members = 0;
        for (uint32_t byte = 0; byte < 256; ++byte) {
            members += has(static_cast<uint8_t>(byte)) ? 1 : 0;
        }
        return members;
    }

    constexpr bool isAll() const { return count() == 256; }

    constexpr bool operator==(const ByteSet &) const = default;
};

// The four bytes that the rules call blanks.
inline constexpr ByteSet kBlanks = ByteSet{}.with('\t').with('\n').with('\r').with(' ');

// The members of a set, lowest first; Count is the set's count().
template <size_t Count>
constexpr std::array<uint8_t, Count> membersOf(ByteSet set) {
    std::array<uint8_t, Count> members{};
    size_t at = 0;
    for (uint32_t byte = 0; byte < 256 && at < Count; ++byte) {
        if (set.has(static_cast<uint8_t>(byte))) {
            members[at++] = static_cast<uint8_t>(byte);
        }
    }
    return members;
}

} // namespace torv::parser
