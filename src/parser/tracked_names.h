// Saving the two names of the dispatcher from the scanner for the shipped tables: the block of
// each saved name and how many bytes it holds for sure are tracked through one chunk call, so
// that the allocator is asked about a block once instead of at every name saved into it. A block
// in the slot that the tracking has not seen (the first save of a chunk call, or one that a
// handler or hook put there) is asked about once. The tracking trusts that a block it saw stays
// at least its size while it stays in the slot: the record owns it, and code that shrinks the
// record's blocks in place is not expected.
#pragma once

#include "dispatch.h"
#include "inline_always.h"
#include "short_copy.h"

#include <cstddef>
#include <cstring>
#include <torv/parser.h>

namespace torv::parser {

class TrackedNames {
  public:
    TORV_INLINE_ALWAYS void saveElement(TorvParserRecord *parser, const char *name, size_t length) {
        save(&parser->lastElementName, element_, name, length);
    }

    TORV_INLINE_ALWAYS void saveAttribute(TorvParserRecord *parser, const char *name,
                                          size_t length) {
        save(&parser->lastAttributeName, attribute_, name, length);
    }

    // An attribute name straight from the chunk: count bytes, not terminated.
    TORV_INLINE_ALWAYS void saveAttributeRun(TorvParserRecord *parser, const char *from,
                                             size_t count) {
        char *block = blockFor(&parser->lastAttributeName, attribute_, count + 1);
        if (block != nullptr) {
            copyForward(block, from, count);
            block[count] = '\0';
        }
    }

  private:
    struct Known {
        char *block = nullptr;
        size_t room = 0; // bytes it holds for sure
    };

    TORV_INLINE_ALWAYS static void save(char **slot, Known &known, const char *name,
                                        size_t length) {
        const size_t size = (length != dispatch::kUnknownLength ? length : std::strlen(name)) + 1;
        char *block = blockFor(slot, known, size);
        if (block != nullptr) {
            copyForward(block, name, size); // the name may be the saved copy itself
        }
    }

    // The slot's block, able to hold size bytes; null when memory ran out, and the slot then
    // holds null (the name is missing).
    TORV_INLINE_ALWAYS static char *blockFor(char **slot, Known &known, size_t size) {
        char *block = *slot;
        if (block == known.block && size <= known.room) {
            return block;
        }
        known = grownFor(slot, known, size);
        return known.block;
    }

    // Takes and gives what is known by value, so that it stays in registers.
    static Known grownFor(char **slot, Known known, size_t size);

    Known element_;
    Known attribute_;
};

} // namespace torv::parser
