// A growing block from malloc that a decoder or escaper writes into and then hands over as a
// NUL-terminated string. A failed allocation makes it stop writing; the caller asks ok() once
// at the end instead of after every piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace torv::text {

class OutputBuffer {
  public:
    OutputBuffer() = default;
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;
    ~OutputBuffer() { std::free(data_); }

    // Room for a string of total bytes (and the NUL) without a further allocation.
    void reserve(size_t total) {
        if (total >= capacity_) {
            growTo(total + 1, total + 1);
        }
    }

    void append(const char *bytes, size_t count) {
        if (count >= capacity_ - size_ && !grow(count)) {
            return;
        }
        memcpy(data_ + size_, bytes, count);
        size_ += count;
    }

    void appendByte(char byte) {
        if (size_ + 1 >= capacity_ && !grow(1)) {
            return;
        }
        data_[size_++] = byte;
    }

    bool ok() const { return !failed_; }

    // What was written so far (not NUL-terminated), for a buffer used as scratch space.
    const char *data() const { return data_; }
    size_t size() const { return size_; }
    // Empties it, keeping its block for the next use.
    void clear() { size_ = 0; }

    // The string written so far, NUL-terminated, now the caller's (free); null after a failed
    // allocation. The length goes through length when that is not null.
    char *release(size_t *length) {
        if (failed_ || (data_ == nullptr && !grow(0))) {
            return nullptr;
        }
        data_[size_] = '\0';
        if (length != nullptr) {
            *length = size_;
        }
        char *string = data_;
        data_ = nullptr;
        size_ = capacity_ = 0;
        return string;
    }

  private:
    // Makes room for count more bytes and the NUL, by half again at least so that a run of
    // appends stays linear; false (and failed from then on) when memory is short.
    bool grow(size_t count) {
        const size_t needed = size_ + count + 1;
        if (needed <= size_) {
            failed_ = true; // the size would overflow
            return false;
        }
        const size_t half = capacity_ / 2;
        return growTo(needed, capacity_ <= SIZE_MAX - half ? capacity_ + half : needed);
    }

    bool growTo(size_t needed, size_t wanted) {
        if (failed_ || needed == 0) {
            failed_ = true;
            return false;
        }
        const size_t capacity = wanted > needed ? wanted : needed;
        char *grown = static_cast<char *>(std::realloc(data_, capacity));
        if (grown == nullptr) {
            failed_ = true;
            return false;
        }
        data_ = grown;
        capacity_ = capacity;
        return true;
    }

    char *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0; // bytes allocated, the NUL's included
    bool failed_ = false;
};

} // namespace torv::text
