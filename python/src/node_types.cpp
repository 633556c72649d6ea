#include "document.h"

#include <array>

namespace torv::python {

namespace {

// The five members, kept for the life of the process (an extension module is never unloaded):
// reading a node's type then costs no lookup.
std::array<PyObject *, 6> members{};

} // namespace

void defineNodeTypes(py::module_ &module) {
    py::object intEnum = py::module_::import("enum").attr("IntEnum");
    py::list names;
    names.append(py::make_tuple("DOCUMENT", DOM_NODE_TYPE_DOCUMENT));
    names.append(py::make_tuple("ELEMENT", DOM_NODE_TYPE_ELEMENT));
    names.append(py::make_tuple("ATTRIBUTE", DOM_NODE_TYPE_ATTRIBUTE));
    names.append(py::make_tuple("TEXT", DOM_NODE_TYPE_TEXT));
    names.append(py::make_tuple("COMMENT", DOM_NODE_TYPE_COMMENT));
    py::object nodeType = intEnum("NodeType", names, py::arg("module") = "torv");
    nodeType.attr("__doc__") = "What a node is: DOCUMENT, ELEMENT, ATTRIBUTE, TEXT or COMMENT.";
    for (int type = DOM_NODE_TYPE_DOCUMENT; type <= DOM_NODE_TYPE_COMMENT; ++type) {
        members[static_cast<size_t>(type)] = nodeType(type).release().ptr();
    }
    module.attr("NodeType") = nodeType;
}

py::object nodeTypeOf(int32_t type) {
    if (type >= DOM_NODE_TYPE_DOCUMENT && type <= DOM_NODE_TYPE_COMMENT) {
        return py::reinterpret_borrow<py::object>(members[static_cast<size_t>(type)]);
    }
    return py::int_(type);
}

} // namespace torv::python
