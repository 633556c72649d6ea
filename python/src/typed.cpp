/*
 * Converts between Python values and the variant layer in both directions. Reading picks a
 * conversion by the Python type asked for and turns the library's result into a new Python object,
 * freeing the record behind it where there is one. Writing happens in two steps: the constructor
 * checks the value and keeps its own copy with a code and a size, and storeWith later hands these
 * to a callback. Failures surface as C++ exceptions that pybind11 raises in Python.
 */
#include "typed.h"

#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace torv::python {

namespace {

// Variant records go back through variantFree rather than free or delete.
struct RecordRelease {
    void operator()(VariantRecord *record) const noexcept { variantFree(record); }
};
using Record = std::unique_ptr<VariantRecord, RecordRelease>;

// Only for codes whose variantGet result is a record's address passed as an integer, such as
// double and binary. For a long the result is the number itself and must not come here.
Record readRecord(uint32_t code, const char *text) {
    Record record(reinterpret_cast<VariantRecord *>(variantGet(code, text)));
    if (record == nullptr) {
        throw std::bad_alloc();
    }
    return record;
}

} // namespace

// Types are compared by identity, so subclasses are refused: bool, though derived from int, ends
// in the TypeError.
py::object readTyped(py::handle type, const char *text) {
    if (type.ptr() == reinterpret_cast<PyObject *>(&PyLong_Type)) {
        // The cast keeps the low 32 bits as a signed number: 0xFFFFFFFF is read as -1.
        return py::int_(static_cast<int32_t>(variantGet(VARIANT_TYPE_LONG, text)));
    }
    if (type.ptr() == reinterpret_cast<PyObject *>(&PyFloat_Type)) {
        // The temporary record lives until the full expression ends, so the double is read before
        // it is freed.
        return py::float_(readRecord(VARIANT_TYPE_DOUBLE, text)->doubleValue);
    }
    if (type.ptr() == reinterpret_cast<PyObject *>(&PyUnicode_Type)) {
        return decoded(text);
    }
    if (type.ptr() == reinterpret_cast<PyObject *>(&PyBytes_Type)) {
        Record record = readRecord(VARIANT_TYPE_BINARY, text);
        if (record->data == nullptr) {
            throw std::bad_alloc();
        }
        // The bytes object copies the data before the record is released on return.
        return py::bytes(reinterpret_cast<const char *>(record->data), record->size);
    }
    throw py::type_error("typed values are read as int, float, str or bytes, not " +
                         py::repr(type).cast<std::string>());
}

TypedValue::TypedValue(py::handle value) {
    if (py::isinstance<py::str>(value)) {
        isText_ = true;
        text_ = cString(value.cast<std::string>(), "a value");
    } else if (PyBool_Check(value.ptr())) {
        // Tested ahead of the int branch because bool is a subclass of int and would pass there as
        // 0 or 1.
        throw py::type_error("a bool is no typed value: pass str(value) or int(value)");
    } else if (PyLong_Check(value.ptr())) {
        int overflow = 0;
        const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
        // Up to 2147483647 the signed form is used; 2147483648 to 4294967295 goes unsigned;
        // 4294967296 and -2147483649 are refused. An int too big for long long returns -1, which
        // is in range, so overflow must be tested too.
        if (overflow == 0 && number >= std::numeric_limits<int32_t>::min() &&
            number <= std::numeric_limits<int32_t>::max()) {
            code_ = VARIANT_TYPE_LONG;
            signed_ = static_cast<int32_t>(number);
            size_ = sizeof signed_;
        } else if (overflow == 0 && number > 0 && number <= std::numeric_limits<uint32_t>::max()) {
            code_ = VARIANT_TYPE_ULONG;
            unsigned_ = static_cast<uint32_t>(number);
            size_ = sizeof unsigned_;
        } else {
            throw std::overflow_error("an int value must fit in 32 bits; pass str(value) for more");
        }
    } else if (PyFloat_Check(value.ptr())) {
        code_ = VARIANT_TYPE_DOUBLE;
        double_ = PyFloat_AsDouble(value.ptr());
        size_ = sizeof double_;
    } else if (PyObject_CheckBuffer(value.ptr())) {
        py::buffer_info info = py::reinterpret_borrow<py::buffer>(value).request();
        const auto bytes = static_cast<size_t>(info.size * info.itemsize);
        if (bytes > std::numeric_limits<uint32_t>::max()) {
            throw std::overflow_error("a binary value must be smaller than 4 GiB");
        }
        code_ = VARIANT_TYPE_BINARY;
        // Copied because the buffer is released when info leaves this branch.
        text_.assign(static_cast<const char *>(info.ptr), bytes);
        size_ = static_cast<uint32_t>(bytes);
    } else {
        throw py::type_error(std::string("values are str, int, float or bytes, not ") +
                             Py_TYPE(value.ptr())->tp_name);
    }
}

// The pointer leads into this object and dies with it. Text values never get here, since storeWith
// passes them on directly, so the default case serves binary ones.
const void *TypedValue::data() const noexcept {
    switch (code_) {
        case VARIANT_TYPE_LONG:
            return &signed_;
        case VARIANT_TYPE_ULONG:
            return &unsigned_;
        case VARIANT_TYPE_DOUBLE:
            return &double_;
        default:
            return text_.data();
    }
}

} // namespace torv::python
