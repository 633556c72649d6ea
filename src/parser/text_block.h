// The text that the scanner for the shipped tables collects within one chunk call, in one block
// that is reused from one transition to the next instead of being allocated and released for
// every piece. Between hook calls nothing looks at the record, so the block holds the truth; the
// scanner shows it in the record whenever a hook or handler is about to run and when the chunk
// ends. Everything on the common path is inline, so the fields can live in registers.
#pragma once

#include "inline_always.h"
#include "short_copy.h"
#include "text_limit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace torv::parser {

class TextBlock {
  public:
    // Takes over the text that the record carries from the previous chunk: a block that holds
    // length bytes and room for a terminator, or null; or, with a null block and the length
    // kSkippedText, the rest of a text too long that is being skipped.
    void adopt(char *bytes, uint32_t length) {
        bytes_ = bytes;
        length_ = bytes != nullptr ? length : 0;
        room_ = bytes != nullptr ? static_cast<size_t>(length) + 1 : 0;
        skipping_ = bytes == nullptr && length == kSkippedText;
    }

    // Adds the kept bytes [from, to); bytes up to readable may be read. When memory runs out, the
    // text collected so far is lost, as the plain scanner loses it; when the text would grow past
    // kLongestText, it is lost and the rest of it is skipped up to the next transition.
    TORV_INLINE_ALWAYS void append(const uint8_t *from, const uint8_t *to,
                                   const uint8_t *readable) {
        const size_t count = static_cast<size_t>(to - from);
        if (count == 0) {
            return;
        }
        if (count >= room_ - length_) { // always taken while skipping: there is no room
            if (skipping_) {
                return;
            }
            const Grown grown = grownFor(bytes_, room_, length_, count);
            bytes_ = grown.bytes;
            room_ = grown.room;
            length_ = grown.length;
            skipping_ = grown.tooLong;
            if (bytes_ == nullptr) {
                return;
            }
        }
        copyRun(bytes_ + length_, reinterpret_cast<const char *>(from), count, room_ - length_,
                static_cast<size_t>(readable - from));
        length_ += static_cast<uint32_t>(count);
    }

    // The collected text, terminated, as a hook is shown it; null when nothing was collected.
    TORV_INLINE_ALWAYS char *terminated() {
        if (length_ == 0) {
            return nullptr;
        }
        bytes_[length_] = '\0';
        return bytes_;
    }

    // The text was handed over or dropped; the block stays for the next one.
    TORV_INLINE_ALWAYS void empty() {
        length_ = 0;
        skipping_ = false;
    }

    // A hook took the block or released it: it is no longer the scanner's.
    void disown() {
        bytes_ = nullptr;
        room_ = 0;
        length_ = 0;
        skipping_ = false;
    }

    void release() {
        std::free(bytes_);
        disown();
    }

    char *bytes() const { return bytes_; }
    uint32_t length() const { return length_; }
    bool skipping() const { return skipping_; }
    // The length the record shows between chunks: kSkippedText while a text is skipped.
    uint32_t recordLength() const { return skipping_ ? kSkippedText : length_; }

  private:
    // Copies a run into the block. Short runs take one or two sixteen-byte moves, which may read
    // and write past the run's end while both the chunk and the block hold the bytes.
    TORV_INLINE_ALWAYS static void copyRun(char *to, const char *from, size_t count,
                                           size_t writable, size_t readable) {
        if (count <= 16 && writable >= 16 && readable >= 16) {
            std::memcpy(to, from, 16);
        } else if (count <= 32 && count >= 16) {
            char head[16];
            char tail[16];
            std::memcpy(head, from, 16);
            std::memcpy(tail, from + count - 16, 16);
            std::memcpy(to, head, 16);
            std::memcpy(to + count - 16, tail, 16);
        } else {
            copyForward(to, from, count);
        }
    }

    struct Grown {
        char *bytes; // null when the text was lost
        size_t room;
        uint32_t length;
        bool tooLong; // lost because it would have passed kLongestText
    };

    // The block with room for count more bytes and the terminator. Takes and gives its fields by
    // value, so that the block's own stay in registers.
    static Grown grownFor(char *bytes, size_t room, uint32_t length, size_t count);

    char *bytes_ = nullptr; // owned; holds the text while length_ is not 0, else it is only kept
    size_t room_ = 0;       // bytes the block holds for sure, terminator included
    uint32_t length_ = 0;   // bytes of text in it
    bool skipping_ = false; // the rest of a text too long is skipped; bytes_ is null
};

} // namespace torv::parser
