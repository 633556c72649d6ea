// How many bytes a block from malloc can hold: the allocator's answer where it gives one, else
// what the caller knows for sure. Lets a reused block take contents up to its real size.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace torv::parser {

inline size_t usableBytes(void *block, size_t known) {
#if defined(__GLIBC__)
    (void)known;
    return block != nullptr ? malloc_usable_size(block) : 0;
#else
    return block != nullptr ? known : 0;
#endif
}

// The same for a block that holds a string: the string and its terminator fit for sure.
inline size_t usableBytesOfString(char *block) {
#if defined(__GLIBC__)
    return usableBytes(block, 0);
#else
    return block != nullptr ? std::strlen(block) + 1 : 0;
#endif
}

} // namespace torv::parser
