// Typed values through the library's variant layer: int as a signed 32-bit number (unsigned
// when it only fits so), float as a double (text that reads back exactly), bytes as base64, str
// unchanged.
#pragma once

#include "strings.h"

#include <cstdint>
#include <pybind11/pybind11.h>
#include <string>
#include <torv/variant.h>

namespace torv::python {

namespace py = pybind11;

// The text read as type (int, float, str or bytes); TypeError for any other type.
py::object readTyped(py::handle type, const char *text);

// A typed value on its way into a node: either a text to store unchanged, or the variant code
// and the bytes of the value. Holds what it points to for as long as it lives.
class TypedValue {
  public:
    // TypeError for values other than str, int, float and bytes-like objects (bool included:
    // neither "True" nor "1" is the obvious text); OverflowError for an int beyond 32 bits.
    explicit TypedValue(py::handle value);

    template <class Store, class StoreText>
    void storeWith(Store store, StoreText storeText) const {
        if (isText_) {
            storeText(text_.c_str());
        } else {
            store(code_, data(), size_);
        }
    }

  private:
    const void *data() const noexcept;

    bool isText_ = false;
    std::string text_; // the text, or the bytes of a binary value
    uint32_t code_ = 0;
    int32_t signed_ = 0;
    uint32_t unsigned_ = 0;
    double double_ = 0;
    uint32_t size_ = 0;
};

} // namespace torv::python
