/*
 * The slow path of saving a name: measures a block the tracking has not seen, and reallocates only
 * when that is still too small.
 */
#include "tracked_names.h"

#include "block_size.h"

#include <cstdlib>

namespace torv::parser {

TrackedNames::Known TrackedNames::grownFor(char **slot, Known known, size_t size) {
    char *block = *slot;
    if (block != known.block) {
        known = {block, usableBytesOfString(block)};
        if (size <= known.room) {
            return known;
        }
    }
    char *grown = static_cast<char *>(std::realloc(block, size));
    if (grown == nullptr) {
        // A failed realloc leaves the old block allocated.
        std::free(block);
        *slot = nullptr;
        return {};
    }
    *slot = grown;
    return {grown, usableBytes(grown, size)};
}

} // namespace torv::parser
