// Copies of the short runs that names, values and markup pieces mostly are, made with a few
// loads and stores instead of a call; long runs go to memcpy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace torv::dom {

// Copies size bytes from `from` to `to` (the ranges do not overlap); reads nothing outside them.
inline void copyBytes(char *to, const char *from, size_t size) {
    if (size > 16) {
        memcpy(to, from, size);
    } else if (size >= 8) {
        uint64_t head;
        uint64_t tail;
        memcpy(&head, from, 8);
        memcpy(&tail, from + size - 8, 8);
        memcpy(to, &head, 8);
        memcpy(to + size - 8, &tail, 8);
    } else if (size >= 4) {
        uint32_t head;
        uint32_t tail;
        memcpy(&head, from, 4);
        memcpy(&tail, from + size - 4, 4);
        memcpy(to, &head, 4);
        memcpy(to + size - 4, &tail, 4);
    } else if (size > 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

} // namespace torv::dom
