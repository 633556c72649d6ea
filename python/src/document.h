// Who owns what. A Tree owns one tree: through the parser that built it, or as the tree's top
// node (a Document made from nothing, or a node made, copied or taken out of a tree). Every
// Python Node holds a shared reference to the Tree its record lies in, so no Node can outlive
// the memory it points into, whatever order Python releases objects in. A record has at most
// one Python Node, which its Tree lists; when a subtree goes to another tree (an insert, a
// removal), the Nodes inside it go along (NodeMove) and hold that tree from then on. Every call
// holds the GIL, so a tree is never read and changed at once.
#pragma once

#include <memory>
#include <optional>
#include <pybind11/pybind11.h>
#include <string>
#include <torv/dom.h>
#include <torv/torv.hpp>
#include <unordered_map>
#include <vector>

namespace torv::python {

namespace py = pybind11;

struct Node;

struct Tree {
    // A tree for a parser of the mode to build.
    explicit Tree(Mode mode) : mode(mode), parser(std::in_place, mode) {}
    // A tree that owns its top node (null: none yet).
    Tree(Mode mode, OwnedNode top) : mode(mode), owned(std::move(top)) {}
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;

    // The node every record of the tree lies below.
    DomNodeRecord *top() const noexcept { return parser ? parser->document().raw() : owned.raw(); }

    // How texts and values are read, selectors compiled and new elements marked.
    Mode mode;
    std::optional<Parser> parser;
    OwnedNode owned; // the top node, when no parser holds the tree
    // The Python Node of each record that has one.
    std::unordered_map<DomNodeRecord *, Node *> nodes;
};

// One node as Python sees it: the record and the tree that keeps it alive. Made only by wrap
// (or Document's constructor), never copied, and listed in its tree while it lives.
struct Node {
    Node(std::shared_ptr<Tree> owner, DomNodeRecord *node);
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;
    // Virtual so that pybind11 finds a Document's Python object from a Node pointer.
    virtual ~Node();

    std::shared_ptr<Tree> tree;
    DomNodeRecord *record;
    // The Python object that holds this Node, once wrap has seen it (it lives exactly as long).
    PyObject *self = nullptr;
};

// The document node of a tree; a Node with a few extras in Python.
struct Document : Node {
    using Node::Node;
};

// The Python object for a record of tree: its Node if it has one, else a new Document for a
// document node and a new Node otherwise; None for null.
py::object wrap(const std::shared_ptr<Tree> &tree, DomNodeRecord *record);

// The Nodes inside a subtree about to go from one tree to another. Made before the subtree
// moves, since it may throw (std::bad_alloc); commit, once it has moved, cannot.
class NodeMove {
  public:
    NodeMove(std::shared_ptr<Tree> from, std::shared_ptr<Tree> to, const DomNodeRecord *top);
    bool empty() const noexcept { return moving_.empty(); }
    void commit() noexcept;

  private:
    std::shared_ptr<Tree> from_; // held: the last of its Nodes may leave it
    std::shared_ptr<Tree> to_;
    std::vector<Node *> moving_;
};

// Takes the record, which has a parent in tree `from`, out of it into a tree of its own (which
// the Nodes inside it then hold) and returns that tree.
std::shared_ptr<Tree> detach(std::shared_ptr<Tree> from, DomNodeRecord *record);

// Takes the record, which has a parent in the tree, out of it: into a tree of its own when
// Nodes lie inside it, else destroyed.
void discard(std::shared_ptr<Tree> tree, DomNodeRecord *record);

// Whether the node's strings hold characters rather than markup: trees made by the HTML
// standard's algorithm, whose serializer escapes what it writes.
inline bool holdsCharacters(const DomNodeRecord *record) {
    return (record->nodeFlags & DOM_NODE_FLAG_STANDARD_TREE) != 0;
}

// The text to store in a node of the tree that `where` belongs to so that it reads back as
// given: escaped for text content (or, with attribute, for an attribute value), or as it is
// where the tree holds characters.
inline std::string storedText(const DomNodeRecord *where, const std::string &text, bool attribute) {
    if (holdsCharacters(where)) {
        return text;
    }
    return attribute ? escapeAttribute(text) : escapeText(text);
}

// Makes the subtree at top, about to go under parent, hold what parent's kind of tree holds:
// characters in the standard HTML tree, markup in the others (texts and attribute values
// decoded or escaped, the standard tree's flag and namespaces set or cleared). Nothing changes
// when both are of one kind. Throws std::bad_alloc, with nothing changed.
void matchTreeKind(const DomNodeRecord *parent, DomNodeRecord *top);

// The node types as a Python IntEnum, made once when the module loads.
void defineNodeTypes(py::module_ &module);
py::object nodeTypeOf(int32_t type);

// The text below node, decoded as its document's kind reads character references.
py::str textOf(const Node &node);
// The text a reader sees below node (torvTextVisible).
py::str visibleTextOf(const Node &node);
// Sets or replaces an element's attribute from a typed value, a str stored as the tree needs.
void setAttribute(const Node &node, py::handle name, py::handle value);
// Node.text = text: the children of an element or document become one text, or a text node
// gets the text as its value, stored as the tree needs.
void setText(const Node &node, py::handle text);

void bindParsing(py::module_ &module);
void bindNodes(py::module_ &module);
void bindEditing(py::module_ &module);
void bindEvents(py::module_ &module);
void bindText(py::module_ &module);
void bindSelectors(py::module_ &module);
void bindRewriter(py::module_ &module);

} // namespace torv::python
