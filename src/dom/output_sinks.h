// Where the serializer's bytes go. A sink takes runs of bytes through put() and is told where
// each piece of markup ends through endPiece(); put() returning false stops the walk.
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
    ~StreamSink() { flush(); }

    bool put(const char *bytes, size_t count) {
        if (count > sizeof buffer_ - used_) {
            flush();
            if (count > sizeof buffer_ / 2) {
                fwrite(bytes, 1, count, stream_);
                return true;
            }
        }
        copyBytes(buffer_ + used_, bytes, count);
        used_ += count;
        return true;
    }

    void endPiece() {}

  private:
    void flush() {
        if (used_ > 0) {
            fwrite(buffer_, 1, used_, stream_);
            used_ = 0;
        }
    }

    FILE *stream_;
    size_t used_ = 0;
    char buffer_[8192];
};

// Appends to a caller's malloc'd string whose counter is its length plus one. The block grows
// geometrically while writing and is cut to the exact size by finish(). When growth fails, or
// the counter would pass INT32_MAX, the piece being written is dropped and writing stops; a
// failed put() leaves the string at the last piece's end, so endPiece() after it changes nothing.
class StringSink {
  public:
    static constexpr bool kWritesEmptyComments = false;

    StringSink(char *string, int32_t counter)
        : data_(string),
          used_(string != nullptr && counter > 0 ? static_cast<size_t>(counter) - 1 : 0),
          capacity_(string != nullptr ? used_ + 1 : 0), committed_(used_) {}
    StringSink(const StringSink &) = delete;
    StringSink &operator=(const StringSink &) = delete;

    bool put(const char *bytes, size_t count) {
        if (count >= capacity_ - used_ && !grow(count)) {
            used_ = committed_;
            return false;
        }
        copyBytes(data_ + used_, bytes, count);
        used_ += count;
        return true;
    }

    void endPiece() { committed_ = used_; }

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

    // Room for count more bytes and the NUL.
    bool grow(size_t count) {
        if (count > kMaxLength - used_) {
            return false;
        }
        const size_t needed = used_ + count + 1;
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
    size_t used_;      // string length, not counting the NUL
    size_t capacity_;  // block size; 0 while there is no block
    size_t committed_; // length at the end of the last whole piece
};

} // namespace torv::dom
