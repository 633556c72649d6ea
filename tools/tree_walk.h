// Visits a tree in document order without recursion, so any depth costs no stack.
#pragma once

#include <cstddef>
#include <torv/torv.hpp>

namespace torv_tool {

// Calls visit(node, depth) for root (depth 0) and every node below it, parents before children.
// The root's own siblings are not visited.
template <class Visit>
void walkTree(torv::Node root, Visit &&visit) {
    if (!root) {
        return;
    }
    torv::Node node = root;
    size_t depth = 0;
    for (;;) {
        visit(node, depth);
        if (torv::Node child = node.firstChild()) {
            node = child;
            ++depth;
            continue;
        }
        while (node != root && !node.nextSibling()) {
            node = node.parent();
            --depth;
        }
        if (node == root) {
            return;
        }
        node = node.nextSibling();
    }
}

// The node after node in document order, without leaving root's subtree: a null Node after
// the last one. With enterChildren false the node's own subtree is passed over.
inline torv::Node nextInDocumentOrder(torv::Node root, torv::Node node, bool enterChildren = true) {
    if (enterChildren) {
        if (torv::Node child = node.firstChild()) {
            return child;
        }
    }
    while (node != root && !node.nextSibling()) {
        node = node.parent();
    }
    return node == root ? torv::Node() : node.nextSibling();
}

} // namespace torv_tool
