#include "text_block.h"

#include "block_size.h"

#include <cstdlib>

namespace torv::parser {

namespace {

// A fresh block holds at least this much, so that the short pieces of a chunk share one block.
constexpr size_t kSmallestBlock = 64;

// No block holds more than the longest text and its terminator, so that the room left in it
// keeps every text within the limit where append adds to it without asking.
constexpr size_t kLargestRoom = size_t{kLongestText} + 1;

size_t capped(size_t room) {
    return room < kLargestRoom ? room : kLargestRoom;
}

} // namespace

TextBlock::Grown TextBlock::grownFor(char *bytes, size_t room, uint32_t length, size_t count) {
    if (count > kLongestText - length) {
        std::free(bytes);
        return {nullptr, 0, 0, true};
    }
    const size_t needed = length + count + 1;
    if (bytes != nullptr) {
        room = capped(usableBytes(bytes, room)); // asked only when a text would not fit
        if (needed <= room) {
            return {bytes, room, length, false};
        }
    }
    // A text that grows piece by piece grows its block by half again, so that it is not copied
    // once per piece; a new text gets what it needs.
    size_t wanted = length > 0 ? needed + needed / 2 : needed;
    wanted = capped(wanted < kSmallestBlock ? kSmallestBlock : wanted);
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
        return {nullptr, 0, 0, false};
    }
    return {grown, capped(usableBytes(grown, wanted)), length, false};
}

} // namespace torv::parser
