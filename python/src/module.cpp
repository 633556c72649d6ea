#include "document.h"

PYBIND11_MODULE(_torv, module) {
    // Every docstring starts with its own signature line, which inspect.signature reads.
    pybind11::options options;
    options.disable_function_signatures();
    module.doc() = "The torv library's extension module; use it through the torv package.";
    torv::python::defineNodeTypes(module);
    torv::python::bindNodes(module);
    torv::python::bindEditing(module);
    torv::python::bindParsing(module);
    torv::python::bindEvents(module);
    torv::python::bindText(module);
    torv::python::bindSelectors(module);
    torv::python::bindRewriter(module);
}
