// Lookup of the HTML named character references by their exact name, through the generated
// hash table. The decoder hashes a name while it reads it, so a lookup costs one table probe or
// a few.
#pragma once

#include "named_reference_table.h"

#include <cstddef>
#include <cstdint>

namespace torv::text {

// FNV-1a from the table's seed, one byte at a time: what the generator hashed each name with.
constexpr uint32_t kNameHashStart = 2166136261u ^ kNamedReferenceHashSeed;

constexpr uint32_t nameHashStep(uint32_t hash, unsigned char byte) {
    return (hash ^ byte) * 16777619u;
}

struct Replacement {
    const char *bytes; // UTF-8, not NUL-terminated; null when there is no such name
    size_t length;
};

// The replacement of the reference whose name (without the "&", with the ";" when it has one)
// is name[0..length) and hashes to hash. Names compare byte for byte.
Replacement findNamedReference(const char *name, size_t length, uint32_t hash);

} // namespace torv::text
