// Lookup of the HTML named character references by their exact name, through the generated
// hash table. The decoder hashes a name while it reads it, so a lookup costs one table probe or
// a few.
#pragma once

#include "named_reference_table.h"

#include <cstddef>
#include <cstdint>

namespace torv::text {

// The hash the generator placed each name with: FNV-1a from the table's seed over the name's
// first kHashedNameBytes bytes, one at a time, then finished with its length and last byte.
constexpr uint32_t kNameHashStart = 2166136261u ^ kNamedReferenceHashSeed;

constexpr uint32_t nameHashStep(uint32_t hash, unsigned char byte) {
    return (hash ^ byte) * 16777619u;
}

constexpr uint32_t nameHashFinish(uint32_t hashOfFirstBytes, size_t length, char last) {
    return nameHashStep(nameHashStep(hashOfFirstBytes, static_cast<unsigned char>(length)),
                        static_cast<unsigned char>(last));
}

struct Replacement {
    const char *bytes; // UTF-8, not NUL-terminated; null when there is no such name
    size_t length;
};

// The replacement of the reference whose name (without the "&", with the ";" when it has one)
// is name[0..length) and whose hash (nameHashFinish) is hash. Names compare byte for byte.
Replacement findNamedReference(const char *name, size_t length, uint32_t hash);

} // namespace torv::text
