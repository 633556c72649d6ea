/*
 * torv for C++, part of <torv/torv.hpp>: include that header, not this one.
 *
 * Building and changing trees: OwnedNode, the create functions, Document, and Node's edits.
 */
#ifndef TORV_CPP_BUILDING_HPP
#define TORV_CPP_BUILDING_HPP

#include <torv/cpp/node.hpp>

namespace torv {

/* A node, with its subtree, that no tree holds, owned by this handle and destroyed with it;
 * move-only, like std::unique_ptr. The create functions make one; Node::remove takes one out of
 * a tree. An insert (Node::append, prepend, insertBefore, insertAfter) gives the node to a tree
 * and leaves the handle empty. Reach the node through -> or * on a named handle (not on a
 * temporary, which would destroy it at once): the Node you get is a view, valid as long as the
 * node lives, in the handle or in the tree it went into. */
class OwnedNode {
  public:
    OwnedNode() noexcept = default;
    /* Takes over a node of the C library that no tree holds (no parent, no siblings), or null. */
    explicit OwnedNode(DomNodeRecord *node) noexcept : node_(node) {}
    OwnedNode(OwnedNode &&other) noexcept : node_(std::exchange(other.node_, Node())) {}
    OwnedNode &operator=(OwnedNode &&other) noexcept {
        if (this != &other) {
            reset();
            node_ = std::exchange(other.node_, Node());
        }
        return *this;
    }
    OwnedNode(const OwnedNode &) = delete;
    OwnedNode &operator=(const OwnedNode &) = delete;
    ~OwnedNode() { reset(); }

    explicit operator bool() const noexcept { return static_cast<bool>(node_); }
    const Node &operator*() const &noexcept { return node_; }
    const Node *operator->() const &noexcept { return &node_; }
    Node get() const &noexcept { return node_; }
    const Node &operator*() const && = delete;
    const Node *operator->() const && = delete;
    Node get() const && = delete;
    DomNodeRecord *raw() const noexcept { return node_.raw(); }

    /* Gives the node to the caller, who links it into a tree or destroys it with
     * domNodeDestroy; the handle is empty afterwards. */
    DomNodeRecord *release() noexcept { return std::exchange(node_, Node()).raw(); }
    /* Destroys the node now; the handle is empty afterwards. */
    void reset() noexcept { domNodeDestroy(release()); }

  private:
    Node node_;
};

namespace detail {

inline OwnedNode owned(DomNodeRecord *node) {
    if (node == nullptr) {
        throw std::bad_alloc();
    }
    return OwnedNode(node);
}

} // namespace detail

/* A new element for any tree. In Mode::html an element whose name is one of autocloseElements
 * (br, p, li...) is marked autoclose, as the HTML builder marks the ones it parses, so it is
 * written the same way: without an end tag. Throws std::invalid_argument for a null name and
 * std::bad_alloc when memory is short. */
inline OwnedNode createElement(CString name, Mode mode) {
    if (name.get() == nullptr) {
        throw std::invalid_argument("torv::createElement: null name");
    }
    OwnedNode element = detail::owned(domElementNew(name.get()));
    element->setAutoclose(mode == Mode::html && detail::isAutocloseName(name.get()));
    return element;
}
/* A new text or comment holding a copy of the text (null: no value). Throws std::bad_alloc. */
inline OwnedNode createText(CString text) {
    return detail::owned(domTextNew(text.get()));
}
inline OwnedNode createComment(CString text) {
    return detail::owned(domCommentNew(text.get()));
}

/* A document the caller builds and owns, tied to no parser; move-only. Its mode, Mode::html or
 * Mode::xml, decides how its createElement marks elements. The tree lives until the Document is
 * destroyed or assigned to; reach the document node through -> or * (on a named Document), and
 * write it out with ->serialize(...) or ->save(path). A moved-from Document holds a null Node.
 *
 *   torv::Document page(torv::Mode::html);
 *   torv::Node list = page->append(page.createElement("ul"));
 *   torv::OwnedNode item = page.createElement("li");
 *   item->append(page.createText("One"));
 *   list.append(std::move(item));
 *   page->save("list.html");                  // <ul><li>One</ul>
 */
class Document {
  public:
    /* Throws std::invalid_argument for Mode::events and std::bad_alloc when memory is short. */
    explicit Document(Mode mode) : mode_(mode) {
        if (mode != Mode::html && mode != Mode::xml) {
            throw std::invalid_argument("torv::Document: Mode::html or Mode::xml");
        }
        root_ = detail::owned(domDocumentNew());
    }

    Mode mode() const noexcept { return mode_; }
    const Node &operator*() const &noexcept { return *root_; }
    const Node *operator->() const &noexcept { return root_.operator->(); }
    Node root() const &noexcept { return root_.get(); }
    const Node &operator*() const && = delete;
    const Node *operator->() const && = delete;
    Node root() const && = delete;
    DomNodeRecord *raw() const noexcept { return root_.raw(); }

    /* The create functions with this document's mode. */
    OwnedNode createElement(CString name) const { return torv::createElement(name, mode_); }
    OwnedNode createText(CString text) const { return torv::createText(text); }
    OwnedNode createComment(CString text) const { return torv::createComment(text); }

  private:
    Mode mode_;
    OwnedNode root_;
};

// Every edit links through the C functions, which tell a parser that its document changed.
inline Node Node::append(OwnedNode &&child) const noexcept {
    if (!detail::canAdopt(record_, child.raw())) {
        return Node();
    }
    DomNodeRecord *node = child.release();
    domNodeAppendChild(record_, node);
    return Node(node);
}

inline Node Node::prepend(OwnedNode &&child) const noexcept {
    if (record_ == nullptr || record_->firstChild == nullptr) {
        return append(std::move(child));
    }
    return insertBefore(std::move(child), Node(record_->firstChild));
}

inline Node Node::insertBefore(OwnedNode &&child, Node reference) const noexcept {
    DomNodeRecord *before = reference.raw();
    if (before == nullptr || before->parentNode != record_ ||
        !detail::canAdopt(record_, child.raw())) {
        return Node();
    }
    DomNodeRecord *node = child.release();
    domNodeInsertBefore(record_, node, before);
    return Node(node);
}

inline Node Node::insertAfter(OwnedNode &&child, Node reference) const noexcept {
    DomNodeRecord *after = reference.raw();
    if (after == nullptr || after->parentNode != record_) {
        return Node();
    }
    if (after->nextSibling == nullptr) {
        return append(std::move(child));
    }
    return insertBefore(std::move(child), Node(after->nextSibling));
}

inline OwnedNode Node::remove() const noexcept {
    if (record_ == nullptr || record_->parentNode == nullptr) {
        return OwnedNode();
    }
    domNodeRemoveChild(record_->parentNode, record_);
    return OwnedNode(record_);
}

inline OwnedNode Node::clone() const {
    return record_ != nullptr ? detail::owned(domNodeClone(record_)) : OwnedNode();
}

inline void Node::setText(CString text) const {
    if (record_ == nullptr || text.get() == nullptr) {
        return;
    }
    if (!detail::holdsChildren(record_)) {
        domNodeSetValue(record_, text.get());
        return;
    }
    OwnedNode content = text.get()[0] != '\0' ? createText(text) : OwnedNode();
    while (record_->firstChild != nullptr) {
        domNodeDestroy(record_->firstChild);
    }
    append(std::move(content));
}

inline void Node::serialize(std::ostream &out) const {
    if (detail::writeThroughCookie(record_, out)) {
        return;
    }
    const std::string markup = serialize();
    out.write(markup.data(), static_cast<std::streamsize>(markup.size()));
    if (!out) {
        detail::throwStreamError();
    }
}

inline void Node::save(const std::string &path) const {
    std::FILE *stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) {
        throw std::system_error(errno, std::generic_category(), "cannot open '" + path + "'");
    }
    domNodeSerializeToFd(record_, stream);
    errno = 0;
    bool written = std::fflush(stream) == 0 && !std::ferror(stream);
    int error = errno;
    if (std::fclose(stream) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        throw std::system_error(error != 0 ? error : EIO, std::generic_category(),
                                "cannot write '" + path + "'");
    }
}

} // namespace torv

#endif /* TORV_CPP_BUILDING_HPP */
