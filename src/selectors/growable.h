// A growable array for trivially copyable items, on malloc like the rest of the library: a
// failed growth reports false and leaves the items as they were, so callers can give up cleanly.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace torv::selectors {

template <class T>
class Growable {
    static_assert(std::is_trivially_copyable_v<T>, "Growable holds plain records only");

  public:
    Growable() = default;
    Growable(const Growable &) = delete;
    Growable &operator=(const Growable &) = delete;
    ~Growable() { free(items_); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T *data() { return items_; }
    const T *data() const { return items_; }
    T &operator[](size_t index) { return items_[index]; }
    const T &operator[](size_t index) const { return items_[index]; }
    T &back() { return items_[size_ - 1]; }

    bool reserve(size_t wanted) {
        if (wanted <= capacity_) {
            return true;
        }
        size_t capacity = capacity_ < 8 ? 8 : capacity_;
        while (capacity < wanted) {
            if (capacity > static_cast<size_t>(-1) / 2 / sizeof(T)) {
                return false;
            }
            capacity *= 2;
        }
        void *grown = realloc(items_, capacity * sizeof(T));
        if (grown == nullptr) {
            return false;
        }
        items_ = static_cast<T *>(grown);
        capacity_ = capacity;
        return true;
    }

    bool push(const T &item) {
        if (size_ == capacity_ && !reserve(size_ + 1)) {
            return false;
        }
        items_[size_++] = item;
        return true;
    }

    bool append(const T *items, size_t count) {
        if (count == 0) {
            return true;
        }
        if (!reserve(size_ + count)) {
            return false;
        }
        std::memcpy(static_cast<void *>(items_ + size_), items, count * sizeof(T));
        size_ += count;
        return true;
    }

    // Keeps the first `count` items (count <= size()).
    void truncate(size_t count) { size_ = count; }
    void clear() { size_ = 0; }

  private:
    T *items_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace torv::selectors
