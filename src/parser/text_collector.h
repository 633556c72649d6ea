// The text that the fast scanner collects within one chunk call, in a block that is reused from
// one transition to the next instead of being allocated and released for every piece.
//
// Between hook calls nothing looks at the record, so the collector holds the truth; at every
// divert hook call and when the chunk ends, the record shows exactly what the plain scanner
// would: textBuffer null when nothing was collected, else the text (terminated for the hook).
// A hook may release or replace the buffer, so after each call the collector takes back only
// what the record still holds. Everything is inline and the collector never leaves the scanning
// function, so its fields can live in registers.
#pragma once

#include "block_size.h"
#include "dispatch.h"
#include "inline_always.h"
#include "short_copy.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <torv/parser.h>

namespace torv::parser {

// A block from malloc and how many bytes it holds for sure.
struct Block {
    char *bytes;
    size_t room;
};

// A block of at least the bytes needed: the old one grown when its text is to be kept, else a
// new one in its place. Null bytes when memory ran out; the old block is then released.
Block blockOfAtLeast(Block block, bool keepText, size_t needed);

class TextCollector {
  public:
    // Takes over the text that the record carries over from the previous chunk. The record must
    // not hold a buffer without text (the fast scanner leaves such a record to the interpreter).
    explicit TextCollector(TorvParserRecord *parser)
        : parser_(parser), bytes_(parser->textBuffer), length_(parser->textLength) {
        assumeOnlyRoomForTheText();
    }

    // Adds the kept bytes [from, to). When memory runs out, the text collected so far is lost.
    TORV_INLINE_ALWAYS void append(const uint8_t *from, const uint8_t *to) {
        if (to <= from) {
            return;
        }
        const size_t count = static_cast<size_t>(to - from);
        // room_ never exceeds what a 32-bit length can count with its terminator.
        if (length_ + count >= room_ && !makeRoom(count)) {
            return;
        }
        copyForward(bytes_ + length_, reinterpret_cast<const char *>(from), count);
        length_ += static_cast<uint32_t>(count);
    }

    // At a transition: hands the text (null when none was collected) to the divert hook with the
    // record's present flags as the new flags, then empties it. currentState and flags must
    // already be the new ones. The record keeps showing the text until the next hook call or
    // the end of the chunk sets it: nothing reads it in between. Tells whether code other than
    // the dispatcher's ran, which may have changed the record.
    TORV_INLINE_ALWAYS bool handOver(int32_t nextState, uint32_t oldFlags) {
        char *shown = length_ > 0 ? bytes_ : nullptr;
        if (shown != nullptr) {
            shown[length_] = '\0';
        }
        parser_->textBuffer = shown;
        parser_->textLength = length_;
        const bool othersRan =
            dispatch::callDivertHook(parser_, nextState, oldFlags, shown, length_);
        if (othersRan) {
            if (parser_->textBuffer != shown) {
                takeBackChanged(shown);
            } else if (shown != nullptr) {
                assumeOnlyRoomForTheText(); // the hook may have reallocated it in place
            }
        }
        length_ = 0;
        return othersRan;
    }

    // At the end of the chunk: leaves the text in the record and releases a block without text.
    void finish() {
        if (length_ == 0) {
            std::free(bytes_);
            bytes_ = nullptr;
        }
        parser_->textBuffer = bytes_;
        parser_->textLength = length_;
    }

    // Just after a transition, before the interpreter takes over: releases the reused block and
    // leaves the record as the plain scanner does after a hook call.
    void stopAfterTransition() {
        std::free(bytes_);
        bytes_ = nullptr;
        parser_->textBuffer = nullptr;
        parser_->textLength = 0;
    }

  private:
    // Every text buffer has room for its text and a terminator; how much more, the allocator is
    // asked only when a text would not fit.
    TORV_INLINE_ALWAYS void assumeOnlyRoomForTheText() {
        room_ = bytes_ != nullptr ? countable(static_cast<size_t>(parser_->textLength) + 1) : 0;
    }

    static size_t countable(size_t room) { return room < UINT32_MAX ? room : UINT32_MAX; }

    // Room for count more bytes and the terminator, or false when the text was lost.
    bool makeRoom(size_t count) {
        if (count >= UINT32_MAX - length_) {
            dropText(); // the length must stay countable in 32 bits
            return false;
        }
        const size_t needed = length_ + count + 1;
        if (bytes_ != nullptr) {
            room_ = countable(usableBytes(bytes_, room_));
            if (needed <= room_) {
                return true;
            }
        }
        const Block grown = blockOfAtLeast({bytes_, room_}, length_ > 0, needed);
        bytes_ = grown.bytes;
        room_ = countable(grown.room);
        if (bytes_ == nullptr) {
            length_ = 0;
            return false;
        }
        return true;
    }

    void dropText() {
        std::free(bytes_);
        bytes_ = nullptr;
        room_ = 0;
        length_ = 0;
    }

    // The hook released or replaced the text buffer. The plain scanner releases whatever the
    // record holds after the hook; the block shown is gone or the hook's business.
    void takeBackChanged(char *shown) {
        if (shown != nullptr) {
            bytes_ = nullptr;
            room_ = 0;
        }
        std::free(parser_->textBuffer);
        parser_->textBuffer = nullptr;
    }

    TorvParserRecord *parser_;
    char *bytes_;     // owned; holds the text when length_ is not 0, else it is only kept
    size_t room_;     // bytes the block holds for sure, terminator included
    uint32_t length_; // textLength as the record would show it
};

} // namespace torv::parser
