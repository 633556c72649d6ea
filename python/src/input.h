// The markup a caller hands in: bytes-like objects are read in place, str as its UTF-8 form.
// An Input holds what it reads from alive (and a bytearray unresizable) for its whole life, so
// the bytes can be scanned with the GIL released.
#pragma once

#include <pybind11/pybind11.h>
#include <string_view>

namespace torv::python {

namespace py = pybind11;

class Input {
  public:
    // TypeError for anything but str, bytes, bytearray, memoryview or another buffer.
    explicit Input(py::handle data, const char *function);
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
    ~Input();

    std::string_view bytes() const noexcept { return bytes_; }

  private:
    py::object owner_;
    Py_buffer buffer_{};
    bool hasBuffer_ = false;
    std::string_view bytes_;
};

} // namespace torv::python
