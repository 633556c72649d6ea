/*
 * Obtains a view of a Python object's bytes in one of two ways, keeping either a reference to a
 * str or an acquired buffer, and throws when neither can be had.
 */
#include "input.h"

#include <string>

namespace torv::python {

Input::Input(py::handle data, const char *function) {
    if (PyUnicode_Check(data.ptr())) {
        Py_ssize_t length = 0;
        // Cached inside the str object, which owner_ keeps alive.
        const char *text = PyUnicode_AsUTF8AndSize(data.ptr(), &length);
        // Happens for a str with lone surrogates, which have no UTF-8 form.
        if (text == nullptr) {
            throw py::error_already_set();
        }
        owner_ = py::reinterpret_borrow<py::object>(data);
        bytes_ = std::string_view(text, static_cast<size_t>(length));
        return;
    }
    if (!PyObject_CheckBuffer(data.ptr())) {
        throw py::type_error(std::string(function) + "() takes str or a bytes-like object, not " +
                             Py_TYPE(data.ptr())->tp_name);
    }
    if (PyObject_GetBuffer(data.ptr(), &buffer_, PyBUF_SIMPLE) != 0) {
        throw py::error_already_set();
    }
    hasBuffer_ = true;
    bytes_ =
        std::string_view(static_cast<const char *>(buffer_.buf), static_cast<size_t>(buffer_.len));
}

// Needs the GIL; for a str there is no buffer to give back, and owner_ drops its reference by
// itself.
Input::~Input() {
    if (hasBuffer_) {
        PyBuffer_Release(&buffer_);
    }
}

} // namespace torv::python
