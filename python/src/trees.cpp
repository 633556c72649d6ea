// Nodes and the trees that own them: wrapping records, and the Nodes that follow a subtree from
// one tree to another.
#include "document.h"

#include <utility>

namespace torv::python {

namespace {

// Up to this many Nodes in a tree, each is asked whether it lies in the subtree (a walk up it
// that stops at the subtree's size); past it, the subtree is walked once and every record looked
// up, so a move never costs more than a few times its subtree.
constexpr size_t fewNodes = 16;

std::vector<Node *> nodesWithin(const Tree &tree, const DomNodeRecord *top) {
    std::vector<Node *> found;
    if (tree.nodes.size() <= fewNodes) {
        for (const auto &[record, node] : tree.nodes) {
            if (detail::isWithin(record, top)) {
                found.push_back(node);
            }
        }
        return found;
    }
    for (const DomNodeRecord *record = top; record != nullptr;
         record = detail::nextBelow(top, record)) {
        const auto entry = tree.nodes.find(const_cast<DomNodeRecord *>(record));
        if (entry != tree.nodes.end()) {
            found.push_back(entry->second);
        }
    }
    return found;
}

} // namespace

Node::Node(std::shared_ptr<Tree> owner, DomNodeRecord *node)
    : tree(std::move(owner)), record(node) {
    tree->nodes.emplace(record, this);
}

Node::~Node() {
    const auto entry = tree->nodes.find(record);
    if (entry != tree->nodes.end() && entry->second == this) {
        tree->nodes.erase(entry);
    }
}

py::object wrap(const std::shared_ptr<Tree> &tree, DomNodeRecord *record) {
    if (record == nullptr) {
        return py::none();
    }
    const auto entry = tree->nodes.find(record);
    if (entry != tree->nodes.end()) {
        Node *node = entry->second;
        if (node->self == nullptr) {
            // Made by Document's constructor: pybind11 knows the Python object that holds it.
            node->self = py::cast(node, py::return_value_policy::reference).ptr();
        }
        return py::reinterpret_borrow<py::object>(node->self);
    }
    py::object object;
    Node *node = nullptr;
    if (record->nodeType == DOM_NODE_TYPE_DOCUMENT) {
        auto made = std::make_unique<Document>(tree, record);
        node = made.get();
        object = py::cast(std::move(made));
    } else {
        auto made = std::make_unique<Node>(tree, record);
        node = made.get();
        object = py::cast(std::move(made));
    }
    node->self = object.ptr();
    return object;
}

NodeMove::NodeMove(std::shared_ptr<Tree> from, std::shared_ptr<Tree> to, const DomNodeRecord *top)
    : from_(std::move(from)), to_(std::move(to)) {
    if (from_ != to_) {
        moving_ = nodesWithin(*from_, top);
        // Room made now, so that commit allocates nothing.
        to_->nodes.reserve(to_->nodes.size() + moving_.size());
    }
}

void NodeMove::commit() noexcept {
    for (Node *node : moving_) {
        to_->nodes.insert(from_->nodes.extract(node->record));
        node->tree = to_;
    }
    moving_.clear();
}

std::shared_ptr<Tree> detach(std::shared_ptr<Tree> from, DomNodeRecord *record) {
    auto tree = std::make_shared<Tree>(from->mode, OwnedNode());
    NodeMove move(std::move(from), tree, record);
    tree->owned = torv::Node(record).remove();
    move.commit();
    return tree;
}

void discard(std::shared_ptr<Tree> tree, DomNodeRecord *record) {
    if (nodesWithin(*tree, record).empty()) {
        torv::Node(record).remove(); // the handle destroys it
        return;
    }
    detach(std::move(tree), record);
}

} // namespace torv::python
