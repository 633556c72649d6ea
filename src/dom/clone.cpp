// A deep copy of a node, its attributes and its subtree. Every copy is a record of its own, as
// the constructors make them, so the copy is the caller's alone and outlives the tree, arena or
// parser the original came from.
#include "node_storage.h"

#include <torv/dom.h>

namespace {

// A copy of the node's fields but its links; null when memory is short.
DomNodeRecord *copyFields(const DomNodeRecord *node) {
    DomNodeRecord *copy = torv::dom::newNodeRecord(node->nodeType, node->nodeName, node->nodeValue);
    if (copy != nullptr) {
        copy->nodeNamespace = node->nodeNamespace;
        copy->nodeFlags = node->nodeFlags;
        copy->autoclose = node->autoclose;
        copy->closed = node->closed;
        copy->escaped = node->escaped;
    }
    return copy;
}

// Walks the original in pre-order (a node, then its attribute chain, then its children) with
// the copy growing in step, without a stack. Child lists climb back through parentNode in both
// trees. An attribute chain has no link back to its element, so while one is copied the copy
// holds the way back in fields it does not use yet: the element's copy has no children, and
// keeps the original element in lastChild; the copy of the attribute being worked on keeps the
// element's copy in parentNode. Both are cleared when the walk leaves the chain, and before the
// copy is destroyed when memory runs short.
class Cloner {
  public:
    explicit Cloner(const DomNodeRecord *root) : root_(root) {}

    DomNodeRecord *run() {
        DomNodeRecord *top = copyFields(root_);
        if (top == nullptr) {
            return nullptr;
        }
        source_ = root_;
        copy_ = top;
        Step step = Step::kAttributes;
        for (;;) {
            bool copied = true;
            switch (step) {
                case Step::kAttributes:
                    step = Step::kChildren;
                    if (source_->attributes != nullptr) {
                        copied = enterAttributes();
                        step = Step::kAttributes;
                    }
                    break;
                case Step::kChildren:
                    step = Step::kSibling;
                    if (source_->firstChild != nullptr) {
                        copied = enterChildren();
                        step = Step::kAttributes;
                    }
                    break;
                case Step::kSibling:
                    if (source_ == root_) {
                        return top;
                    }
                    if (source_->nextSibling != nullptr) {
                        copied = stepToSibling();
                        step = Step::kAttributes;
                    } else {
                        step = climb();
                    }
                    break;
            }
            if (!copied) {
                while (source_ != root_) {
                    climb();
                }
                domNodeDestroy(top);
                return nullptr;
            }
        }
    }

  private:
    // What is left to copy of the node the walk stands on.
    enum class Step { kAttributes, kChildren, kSibling };

    // Attributes have no parent; children always have one.
    bool inAttributeChain() const { return source_->parentNode == nullptr; }

    bool enterAttributes() {
        DomNodeRecord *first = copyFields(source_->attributes);
        if (first == nullptr) {
            return false;
        }
        copy_->attributes = first;
        copy_->lastChild = const_cast<DomNodeRecord *>(source_);
        first->parentNode = copy_;
        source_ = source_->attributes;
        copy_ = first;
        return true;
    }

    bool enterChildren() {
        DomNodeRecord *first = copyFields(source_->firstChild);
        if (first == nullptr) {
            return false;
        }
        torv::dom::linkAsLastChild(copy_, first);
        source_ = source_->firstChild;
        copy_ = first;
        return true;
    }

    bool stepToSibling() {
        DomNodeRecord *sibling = copyFields(source_->nextSibling);
        if (sibling == nullptr) {
            return false;
        }
        if (inAttributeChain()) {
            copy_->nextSibling = sibling;
            sibling->previousSibling = copy_;
            sibling->parentNode = copy_->parentNode;
            copy_->parentNode = nullptr;
        } else {
            torv::dom::linkAsLastChild(copy_->parentNode, sibling);
        }
        source_ = source_->nextSibling;
        copy_ = sibling;
        return true;
    }

    // Up from the last node of a list: to the parent, whose siblings come next, or from an
    // attribute chain to its element, whose children come next.
    Step climb() {
        if (!inAttributeChain()) {
            source_ = source_->parentNode;
            copy_ = copy_->parentNode;
            return Step::kSibling;
        }
        DomNodeRecord *element = copy_->parentNode;
        copy_->parentNode = nullptr;
        source_ = element->lastChild;
        element->lastChild = nullptr;
        copy_ = element;
        return Step::kChildren;
    }

    const DomNodeRecord *root_;
    const DomNodeRecord *source_ = nullptr;
    DomNodeRecord *copy_ = nullptr;
};

} // namespace

extern "C" DomNodeRecord *domNodeClone(const DomNodeRecord *node) {
    return node != nullptr ? Cloner(node).run() : nullptr;
}
