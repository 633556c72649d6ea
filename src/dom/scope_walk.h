// Pre-order walk over a search scope with no memory of its own: the start node's subtree and,
// when the start node heads a parentless chain, the subtrees of the nodes after it. It climbs
// back through parentNode and never above the chain node it is in, so depth costs no stack.
#pragma once

#include <torv/dom.h>

namespace torv::dom {

class ScopeWalk {
  public:
    explicit ScopeWalk(DomNodeRecord *start)
        : top_(start),
          coversChain_(start->parentNode == nullptr && start->previousSibling == nullptr) {}

    // The node after `node` in visit order, or null when the scope is done.
    DomNodeRecord *next(DomNodeRecord *node) {
        if (node->firstChild != nullptr) {
            return node->firstChild;
        }
        while (node != top_) {
            if (node->nextSibling != nullptr) {
                return node->nextSibling;
            }
            node = node->parentNode;
        }
        if (!coversChain_) {
            return nullptr;
        }
        top_ = top_->nextSibling;
        return top_;
    }

  private:
    DomNodeRecord *top_; // the chain node whose subtree is being walked
    bool coversChain_;
};

} // namespace torv::dom
