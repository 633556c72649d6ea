// A small JSON reader for the tokenizer tests' files: objects, arrays, strings (as UTF-8),
// numbers, true, false and null. A \u escape of a lone surrogate, which UTF-8 cannot carry, is
// kept as the three bytes a surrogate would have, so that a test can tell it apart.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torv_test {

struct JsonValue {
    enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };
    Kind kind = Kind::kNull;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members; // in the order of the text

    // The member named `name`, or null.
    const JsonValue *find(std::string_view name) const;
};

// Reads text as one JSON value; false (with a message in error) when it is not JSON.
bool readJson(std::string_view text, JsonValue &value, std::string &error);

// Appends the UTF-8 of a code point; a surrogate gets the three bytes of its number.
void appendCodePoint(std::string &out, unsigned codePoint);

// Replaces each \uHHHH in text by its character, pairs of surrogates by the character they make.
std::string unescapeUnicode(std::string_view text);

} // namespace torv_test
