// A file the C++ API could not open, read or write, raised as Python's OSError (its subclass for
// the errno: FileNotFoundError, PermissionError, ...) with the errno and the caller's path.
#pragma once

#include <cerrno>
#include <pybind11/pybind11.h>
#include <system_error>

namespace torv::python {

[[noreturn]] inline void raiseOSError(const std::system_error &error, pybind11::handle path) {
    errno = error.code().value();
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, path.ptr());
    throw pybind11::error_already_set();
}

} // namespace torv::python
