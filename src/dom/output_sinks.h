// Where the serializer's bytes go. The writer (markup_writer.h) keeps the sink's write window,
// the free room from `out` up to `limit`, in locals and copies into it directly; only when a run
// does not fit does it ask the sink to spill. Pieces of markup end where the writer says, so a
// string cut short still ends with a whole piece.
#pragma once

#include "byte_copy.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace torv::dom {

// Gathers small runs in a local block so the stream sees few large writes; runs too big for the
// block go straight through. Write errors are the caller's to look at on the stream.
class StreamSink {
  public:
    static constexpr bool kWritesEmptyComments = true;

    explicit StreamSink(FILE *stream) : stream_(stream) {}
    StreamSink(const StreamSink &) = delete;
    StreamSink &operator=(const StreamSink &) = delete;

    void openWindow(char *&out, char *&limit) {
        out = buffer_;
        limit = buffer_ + sizeof buffer_;
    }

    // Writes what the window holds and then the run; never fails.
    bool spill(char *&out, char *&, char *&, const char *bytes, size_t count) {
        flush(out);
        out = buffer_;
        if (count > sizeof buffer_ / 2) {
            fwrite(bytes, 1, count, stream_);
        } else {
            copyBytes(out, bytes, count);
            out += count;
        }
        return true;
    }

    void close(char *out) { flush(out); }

  private:
    void flush(const char *out) {
        if (out > buffer_) {
            fwrite(buffer_, 1, static_cast<size_t>(out - buffer_), stream_);
        }
    }

    FILE *stream_;
    char buffer_[8192];
};

// Appends to a caller's malloc'd string whose counter is its length plus one. The block grows
// geometrically while writing and is cut to the exact size by finish(). When growth fails, or
// the counter would pass INT32_MAX, the piece being written is dropped and writing stops.
class StringSink {
  public:
    static constexpr bool kWritesEmptyComments = false;

    StringSink(char *string, int32_t counter)
        : data_(string),
          used_(string != nullptr && counter > 0 ? static_cast<size_t>(counter) - 1 : 0),
          capacity_(string != nullptr ? used_ + 1 : 0) {}
    StringSink(const StringSink &) = delete;
    StringSink &operator=(const StringSink &) = delete;

    // The room behind the string, keeping one byte for the NUL.
    void openWindow(char *&out, char *&limit) {
        out = data_ != nullptr ? data_ + used_ : nullptr;
        limit = data_ != nullptr ? data_ + capacity_ - 1 : nullptr;
    }

    // Grows the block so that the run fits and copies it; the window and the piece end move
    // with the block. On failure the string is cut back to the piece end.
    bool spill(char *&out, char *&limit, char *&pieceEnd, const char *bytes, size_t count) {
        const size_t used = data_ != nullptr ? static_cast<size_t>(out - data_) : 0;
        const size_t committed = data_ != nullptr ? static_cast<size_t>(pieceEnd - data_) : 0;
        if (!grow(used, count)) {
            out = data_ != nullptr ? data_ + committed : nullptr;
            return false;
        }
        out = data_ + used;
        limit = data_ + capacity_ - 1;
        pieceEnd = data_ + committed;
        copyBytes(out, bytes, count);
        out += count;
        return true;
    }

    void close(char *out) {
        if (data_ != nullptr) {
            used_ = static_cast<size_t>(out - data_);
        }
    }

    // Terminates and trims the string and hands it back with its counter.
    void finish(char **string, int32_t *counter) {
        if (data_ == nullptr) {
            return;
        }
        data_[used_] = '\0';
        if (capacity_ > used_ + 1) {
            void *trimmed = realloc(data_, used_ + 1);
            if (trimmed != nullptr) {
                data_ = static_cast<char *>(trimmed);
                capacity_ = used_ + 1;
            }
        }
        *string = data_;
        *counter = static_cast<int32_t>(used_ + 1);
    }

  private:
    static constexpr size_t kMaxLength = INT32_MAX - 1; // the counter is the length plus one
    static constexpr size_t kMinCapacity = 256;

    // Room for count more bytes behind `used` and the NUL.
    bool grow(size_t used, size_t count) {
        if (count > kMaxLength - used) {
            return false;
        }
        const size_t needed = used + count + 1;
        size_t capacity = capacity_ < kMinCapacity ? kMinCapacity : capacity_ * 2;
        if (capacity > kMaxLength + 1) {
            capacity = kMaxLength + 1;
        }
        if (capacity < needed) {
            capacity = needed;
        }
        void *grown = realloc(data_, capacity);
        if (grown == nullptr) {
            return false;
        }
        data_ = static_cast<char *>(grown);
        capacity_ = capacity;
        return true;
    }

    char *data_;
    size_t used_;     // string length, not counting the NUL; up to date after close()
    size_t capacity_; // block size; 0 while there is no block
};

} // namespace torv::dom
