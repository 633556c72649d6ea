/*
 * Creates the Python enum NodeType and translates the type codes of node records into its members.
 * defineNodeTypes fills a table indexed by code, and nodeTypeOf reads it; until the table is
 * filled, nodeTypeOf gives plain ints.
 */
#include "document.h"

#include <array>

namespace torv::python {

namespace {

// The members by type code, kept for the life of the process (an extension module is never
// unloaded): reading a node's type then costs no lookup.
std::array<PyObject *, DOM_NODE_TYPE_DOCUMENT_FRAGMENT + 1> members{};

} // namespace

void defineNodeTypes(py::module_ &module) {
    py::object intEnum = py::module_::import("enum").attr("IntEnum");
    py::list names;
    names.append(py::make_tuple("DOCUMENT", DOM_NODE_TYPE_DOCUMENT));
    names.append(py::make_tuple("ELEMENT", DOM_NODE_TYPE_ELEMENT));
    names.append(py::make_tuple("ATTRIBUTE", DOM_NODE_TYPE_ATTRIBUTE));
    names.append(py::make_tuple("TEXT", DOM_NODE_TYPE_TEXT));
    names.append(py::make_tuple("COMMENT", DOM_NODE_TYPE_COMMENT));
    names.append(py::make_tuple("DOCUMENT_TYPE", DOM_NODE_TYPE_DOCUMENT_TYPE));
    names.append(py::make_tuple("DOCUMENT_FRAGMENT", DOM_NODE_TYPE_DOCUMENT_FRAGMENT));
    py::object nodeType = intEnum("NodeType", names, py::arg("module") = "torv");
    nodeType.attr("__doc__") =
        "What a node is: DOCUMENT, ELEMENT, ATTRIBUTE, TEXT or COMMENT, and in the standard HTML "
        "tree also DOCUMENT_TYPE (the DOCTYPE) and DOCUMENT_FRAGMENT (a template's contents, or "
        "what parse_html_fragment parsed).";
    // inc_ref gives the table a reference of its own. The cast value is used as an index
    // unchecked, so DOM_NODE_TYPE_DOCUMENT_FRAGMENT, which sizes the table, must stay the highest
    // code listed above.
    for (py::handle member : nodeType) {
        members[member.cast<size_t>()] = member.inc_ref().ptr();
    }
    module.attr("NodeType") = nodeType;
}

py::object nodeTypeOf(int32_t type) {
    // A code between two members has a null entry and comes back as an int, like one out of range.
    if (type >= 0 && static_cast<size_t>(type) < members.size() &&
        members[static_cast<size_t>(type)] != nullptr) {
        return py::reinterpret_borrow<py::object>(members[static_cast<size_t>(type)]);
    }
    return py::int_(type);
}

} // namespace torv::python
