// Hashes of node names that agree whenever the names compare equal ignoring ASCII case: every
// byte is hashed with bit 5 set, which maps each capital letter onto its small one (and a few
// other bytes onto each other, which only costs a comparison).
#pragma once

#include <cstdint>
#include <string_view>

namespace torv::builder {

// A seed taken from where a builder's memory lies, so that input cannot be made to collide in
// the builder's tables without knowing the layout of the process.
inline uint64_t hashSeedFrom(const void *where) {
    return (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(where)) | 1U) * 0x9E3779B97F4A7C15ULL;
}

inline uint64_t foldedNameHash(std::string_view name, uint64_t seed) {
    uint64_t hash = seed;
    for (const char byte : name) {
        hash = (hash ^ (static_cast<unsigned char>(byte) | 0x20U)) * 0x100000001B3ULL;
    }
    hash ^= hash >> 31;
    hash *= 0xD6E8FEB86659FD93ULL;
    return hash ^ (hash >> 32);
}

} // namespace torv::builder
