// Character references in text, decoded into UTF-8 as HTML or XML reads them.
#pragma once

#include "output_buffer.h"

#include <cstddef>
#include <cstdint>

namespace torv::text {

enum class Decoding {
    raw,           // nothing decoded
    html,          // text content
    htmlAttribute, // an attribute value: legacy names not before "=" or an alphanumeric
    xml,           // the five predefined names and numeric references, ";" required
};

// The decoding a TORV_TEXT_* mode asks for; HTML text for any other number.
Decoding decodingOf(int32_t mode);

// Appends text[0..length) to out with its references decoded. Reads nothing outside the text.
void appendDecoded(OutputBuffer &out, const char *text, size_t length, Decoding decoding);

} // namespace torv::text
