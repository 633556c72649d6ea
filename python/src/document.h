// Who owns what: a Tree owns the parser that built it, and so the document; every Python Node
// holds a shared reference to its Tree, so no Node can outlive the memory it points into,
// whatever order Python releases objects in.
#pragma once

#include <memory>
#include <pybind11/pybind11.h>
#include <torv/dom.h>
#include <torv/torv.hpp>

namespace torv::python {

namespace py = pybind11;

struct Tree {
    explicit Tree(Mode mode) : parser(mode) {}
    Parser parser;
};

// One node of a tree, as Python sees it: the record and the tree that keeps it alive.
struct Node {
    std::shared_ptr<Tree> tree;
    DomNodeRecord *record = nullptr;
};

// The document node of a tree; a Node with a few extras in Python.
struct Document : Node {};

// The Python object for a record of tree: a Document for the document node, a Node otherwise,
// None for null.
py::object wrap(const std::shared_ptr<Tree> &tree, DomNodeRecord *record);

// The node types as a Python IntEnum, made once when the module loads.
void defineNodeTypes(py::module_ &module);
py::object nodeTypeOf(int32_t type);

// The text below node, decoded as its document's kind reads character references.
py::str textOf(const Node &node);

void bindParsing(py::module_ &module);
void bindNodes(py::module_ &module);
void bindEvents(py::module_ &module);
void bindText(py::module_ &module);
void bindSelectors(py::module_ &module);

} // namespace torv::python
