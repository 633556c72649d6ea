// A growing block of bytes from malloc that the tokenizer reuses from token to token. Appending
// reports a failed allocation and leaves the buffer as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace torv::html5 {

class ByteBuffer {
  public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer &) = delete;
    ByteBuffer &operator=(const ByteBuffer &) = delete;
    ~ByteBuffer() { std::free(data_); }

    const char *data() const { return data_; }
    char *data() { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    void truncate(size_t size) { size_ = size < size_ ? size : size_; }

    [[nodiscard]] bool append(const void *bytes, size_t count) {
        if (count > capacity_ - size_ && !grow(count)) {
            return false;
        }
        if (count != 0) {
            memcpy(data_ + size_, bytes, count);
        }
        size_ += count;
        return true;
    }

    [[nodiscard]] bool push(char byte) {
        if (size_ == capacity_ && !grow(1)) {
            return false;
        }
        data_[size_++] = byte;
        return true;
    }

    // Room for count more bytes, written through the pointer returned, then committed with
    // commit(count); null when memory is short.
    char *reserveMore(size_t count) {
        if (count > capacity_ - size_ && !grow(count)) {
            return nullptr;
        }
        return data_ + size_;
    }
    void commit(size_t count) { size_ += count; }

  private:
    // By half again at least, so that a run of appends stays linear.
    bool grow(size_t count) {
        if (count > SIZE_MAX / 2 - size_) {
            return false;
        }
        const size_t needed = size_ + count;
        size_t wanted = capacity_ + capacity_ / 2;
        wanted = wanted < 64 ? 64 : wanted;
        wanted = wanted < needed ? needed : wanted;
        auto *grown = static_cast<char *>(std::realloc(data_, wanted));
        if (grown == nullptr) {
            return false;
        }
        data_ = grown;
        capacity_ = wanted;
        return true;
    }

    char *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace torv::html5
