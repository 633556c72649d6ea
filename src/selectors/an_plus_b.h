// The An+B notation of :nth-child() and its kin: "odd", "even", "5", "-n+3", "2n - 1", ...
#pragma once

#include "css_lexer.h"

#include <cstdint>

namespace torv::selectors {

struct AnPlusB {
    int64_t a;
    int64_t b;
};

// Reads An+B at the cursor and stops right after it. False when the text there is not An+B;
// the cursor is then where it went wrong. Blanks may stand around the sign of B only; numbers
// beyond a trillion count as a trillion.
bool readAnPlusB(Cursor &cursor, AnPlusB &out);

// Whether the 1-based position is a*n + b for some n >= 0.
bool anPlusBMatches(AnPlusB rule, int64_t position);

} // namespace torv::selectors
