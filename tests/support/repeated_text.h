// Inputs built by repeating a piece of markup, for the tests of very large or deep documents.
#pragma once

#include <cstddef>
#include <string>

namespace torv_test {

inline std::string repeated(const std::string &piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

} // namespace torv_test
