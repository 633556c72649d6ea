/*
 * Gets a block by realloc when its text must survive, else by free before malloc, so that no dead
 * bytes are copied.
 */
#include "text_collector.h"

namespace torv::parser {

Block blockOfAtLeast(Block block, bool keepText, size_t needed) {
    char *bytes;
    if (keepText) {
        bytes = static_cast<char *>(std::realloc(block.bytes, needed));
        if (bytes == nullptr) {
            std::free(block.bytes);
        }
    } else {
        std::free(block.bytes);
        bytes = static_cast<char *>(std::malloc(needed));
    }
    return {bytes, bytes != nullptr ? usableBytes(bytes, needed) : 0};
}

} // namespace torv::parser
