// Lookup of the HTML named character references by their exact name.
#pragma once

#include "named_reference_table.h"

#include <cstddef>

namespace torv::text {

struct Replacement {
    const char *bytes; // UTF-8, not NUL-terminated
    size_t length;
};

// The replacement of the reference whose name (without the "&", with the ";" when it has one)
// is name[0..length), or null bytes when there is none. Names compare byte for byte.
Replacement findNamedReference(const char *name, size_t length);

} // namespace torv::text
