// The HTML standard's character references as its tokenizer reads them ("Named character
// reference state", "Numeric character reference end state"), for a tokenizer that may have
// received the reference in pieces and so decides on what it has gathered.
#pragma once

#include <cstddef>
#include <cstdint>

namespace torv::html5 {

// The longest run of letters and digits after "&" that can still begin a name with its ";".
inline constexpr size_t kLongestReferenceRun = 31;

struct NamedReferenceMatch {
    const char *replacement; // UTF-8; null when no name matches and the text stays as it is
    size_t replacementLength;
    size_t runUsed;      // how many bytes of the run the name took (without its ";")
    bool takesSemicolon; // the ";" after the run belongs to the name
};

// The longest name that the run of letters and digits after "&" (run[0..length), at most
// kLongestReferenceRun) begins, given the byte that follows the run (next, or -1 at the end of
// the input). In an attribute value a name without ";" followed by "=" or a letter or digit
// stays text.
NamedReferenceMatch matchNamedReference(const char *run, size_t length, int next, bool inAttribute);

// The UTF-8 of the character a numeric reference with this value stands for; returns the
// number of bytes, 1 to 4.
size_t numericReferenceCharacter(uint32_t value, char bytes[4]);

} // namespace torv::html5
