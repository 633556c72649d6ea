// Strings between Python and the library: the library's strings are bytes, read as UTF-8; what
// Python hands in goes down as UTF-8 and must hold no NUL, which would end a C string early.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <pybind11/pybind11.h>
#include <string>
#include <string_view>

namespace torv::python {

namespace py = pybind11;

// Bytes that are not UTF-8 become U+FFFD, so every text can be printed and written out.
inline py::str decoded(const char *text, size_t length) {
    PyObject *object = PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(length), "replace");
    if (object == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(object);
}

inline py::str decoded(const char *text) {
    return decoded(text, std::strlen(text));
}

inline py::object decodedOrNone(const char *text) {
    if (text == nullptr) {
        return py::none();
    }
    return decoded(text);
}

struct FreeText {
    void operator()(char *text) const noexcept { std::free(text); }
};

// A string the library made for the caller, as str and released; std::bad_alloc for null, which
// the library gives only when memory is short.
inline py::str takeText(char *text, size_t length) {
    std::unique_ptr<char, FreeText> owned(text);
    if (text == nullptr) {
        throw std::bad_alloc();
    }
    return decoded(text, length);
}

// A name or value for a C call; ValueError when it holds a NUL byte.
inline const std::string &cString(const std::string &text, const char *what) {
    if (text.find('\0') != std::string::npos) {
        throw py::value_error(std::string(what) + " must not contain a NUL character");
    }
    return text;
}

// The UTF-8 form of a str argument, cached inside the str object, so valid while the caller holds
// it: no copy for the names of lookups. TypeError for anything but str, ValueError for a NUL.
inline const char *utf8Argument(py::handle text, const char *what) {
    if (!PyUnicode_Check(text.ptr())) {
        throw py::type_error(std::string(what) + " must be str, not " +
                             Py_TYPE(text.ptr())->tp_name);
    }
    Py_ssize_t length = 0;
    const char *bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &length);
    if (bytes == nullptr) {
        throw py::error_already_set();
    }
    if (std::strlen(bytes) != static_cast<size_t>(length)) {
        throw py::value_error(std::string(what) + " must not contain a NUL character");
    }
    return bytes;
}

} // namespace torv::python
