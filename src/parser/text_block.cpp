#include "text_block.h"

#include "block_size.h"

#include <cstdlib>

namespace torv::parser {

namespace {

// A fresh block holds at least this much, so that the short pieces of a chunk share one block.
constexpr size_t kSmallestBlock = 64;

} // namespace

TextBlock::Grown TextBlock::grownFor(char *bytes, size_t room, uint32_t length, size_t count) {
    if (count >= UINT32_MAX - length) {
        std::free(bytes); // the length must stay countable in 32 bits with room for the terminator
        return {nullptr, 0, 0};
    }
    const size_t needed = length + count + 1;
    if (bytes != nullptr) {
        room = usableBytes(bytes, room); // the allocator is asked only when a text would not fit
        if (needed <= room) {
            return {bytes, room, length};
        }
    }
    // A text that grows piece by piece grows its block by half again, so that it is not copied
    // once per piece; a new text gets what it needs.
    size_t wanted = length > 0 ? needed + needed / 2 : needed;
    wanted = wanted < kSmallestBlock ? kSmallestBlock : wanted;
    char *grown;
    if (length > 0) {
        grown = static_cast<char *>(std::realloc(bytes, wanted));
        if (grown == nullptr) {
            std::free(bytes);
        }
    } else {
        std::free(bytes);
        grown = static_cast<char *>(std::malloc(wanted));
    }
    if (grown == nullptr) {
        return {nullptr, 0, 0};
    }
    return {grown, usableBytes(grown, wanted), length};
}

} // namespace torv::parser
