/*
 * torv for C++, part of <torv/torv.hpp>: include that header, not this one.
 *
 * Node, the borrowed handle to one node of a tree, and NodeList, an owned result list.
 */
#ifndef TORV_CPP_NODE_HPP
#define TORV_CPP_NODE_HPP

#include <torv/cpp/edit_support.hpp>

namespace torv {

class NodeList;
class OwnedNode;
enum class ReferenceRules : int32_t; // torv/cpp/text.hpp
class Selector;

/* A borrowed handle to one node of a tree; cheap to copy. A default Node is null: every query
 * on it gives an empty answer (NodeType::none, "", no children, nullopt) and every edit does
 * nothing. */
class Node {
  public:
    /* Iterates a sibling chain: a node's children or an element's attributes. */
    using Iterator = detail::ChainIterator<DomNodeRecord, Node>;

    /* The nodes of a sibling chain from its first node on, for range-for. */
    class Range {
      public:
        explicit Range(DomNodeRecord *first) noexcept : first_(first) {}
        Iterator begin() const noexcept { return Iterator(first_); }
        Iterator end() const noexcept { return Iterator(); }
        bool empty() const noexcept { return first_ == nullptr; }

      private:
        DomNodeRecord *first_;
    };

    Node() noexcept = default;
    explicit Node(DomNodeRecord *record) noexcept : record_(record) {}

    explicit operator bool() const noexcept { return record_ != nullptr; }
    /* The C record, for calls this header does not wrap; null for a null Node. */
    DomNodeRecord *raw() const noexcept { return record_; }
    friend bool operator==(Node a, Node b) noexcept { return a.record_ == b.record_; }
    friend bool operator!=(Node a, Node b) noexcept { return a.record_ != b.record_; }

    NodeType type() const noexcept {
        return record_ != nullptr ? static_cast<NodeType>(record_->nodeType) : NodeType::none;
    }
    /* The element's or attribute's namespace (Namespace::none outside the HTML standard's
     * trees): HTML, SVG or MathML for an element, XLink, XML or XMLNS for some attributes. */
    Namespace namespaceId() const noexcept {
        return record_ != nullptr ? static_cast<Namespace>(record_->nodeNamespace)
                                  : Namespace::none;
    }
    /* Whether the node was built by the HTML standard's parser (torv/html5.h): its texts and
     * values hold characters, decoded once by the parser, so that text() and attributeText()
     * take them as stored, and the serializer writes the tree by the HTML standard's rules. */
    bool standardTree() const noexcept {
        return record_ != nullptr && (record_->nodeFlags & DOM_NODE_FLAG_STANDARD_TREE) != 0;
    }
    /* A template element's contents: the fragment that is its child in the HTML standard's
     * trees (a null Node for any other node). Its children are the template's contents. */
    Node templateContent() const noexcept {
        DomNodeRecord *child = record_ != nullptr && record_->nodeType == DOM_NODE_TYPE_ELEMENT
                                   ? record_->firstChild
                                   : nullptr;
        const bool content = child != nullptr &&
                             child->nodeType == DOM_NODE_TYPE_DOCUMENT_FRAGMENT &&
                             (child->nodeFlags & DOM_NODE_FLAG_TEMPLATE_CONTENT) != 0;
        return Node(content ? child : nullptr);
    }
    /* A document's DOCTYPE in the HTML standard's trees: its child of NodeType::documentType,
     * whose name() is the DOCTYPE's name and whose attributes "publicId" and "systemId" hold its
     * identifiers ("" when it has none). A null Node for other nodes and documents without one. */
    Node doctype() const noexcept {
        if (record_ == nullptr || record_->nodeType != DOM_NODE_TYPE_DOCUMENT) {
            return Node();
        }
        DomNodeRecord *child = record_->firstChild;
        while (child != nullptr && child->nodeType != DOM_NODE_TYPE_DOCUMENT_TYPE) {
            child = child->nextSibling;
        }
        return Node(child);
    }
    /* The tag or attribute name, or "#document", "#text", "#comment"; "" when there is none. */
    std::string_view name() const noexcept { return detail::view(domNodeGetName(record_)); }
    /* The text, comment or attribute value; "" when there is none (see hasValue). */
    std::string_view value() const noexcept { return detail::view(domNodeGetValue(record_)); }
    bool hasValue() const noexcept { return domNodeGetValue(record_) != nullptr; }

    Node parent() const noexcept { return Node(record_ ? record_->parentNode : nullptr); }
    Node firstChild() const noexcept { return Node(domNodeGetFirstChild(record_)); }
    Node lastChild() const noexcept { return Node(record_ ? record_->lastChild : nullptr); }
    Node nextSibling() const noexcept { return Node(domNodeGetNextSibling(record_)); }
    Node previousSibling() const noexcept { return Node(domNodeGetPreviousSibling(record_)); }

    /* The HTML builder's marks: never written with an end tag; closed by a later end tag while
     * an inner element was open; refused by the allow-list, so its tags are written as text. */
    bool autoclose() const noexcept { return record_ != nullptr && record_->autoclose != 0; }
    bool closed() const noexcept { return record_ != nullptr && record_->closed != 0; }
    bool escaped() const noexcept { return record_ != nullptr && record_->escaped != 0; }

    Range children() const noexcept { return Range(domNodeGetFirstChild(record_)); }
    /* The element's attribute nodes in the order first set; name() and value() of each. */
    Range attributes() const noexcept { return Range(record_ ? record_->attributes : nullptr); }

    /* Views of the children for range-for: the elements only; every child but the empty texts
     * (the parser delivers a text, empty or not, before every tag). As with children(), the loop
     * body may remove or move the node it is given, but no other child. */
    using ElementRange = detail::FilteredRange<detail::KeepElements, Node>;
    using ContentRange = detail::FilteredRange<detail::KeepAllButEmptyText, Node>;
    ElementRange elements() const noexcept { return ElementRange(domNodeGetFirstChild(record_)); }
    ContentRange childrenWithoutEmptyText() const noexcept {
        return ContentRange(domNodeGetFirstChild(record_));
    }

    /* The attribute's value (name compared without regard to ASCII case), or nullopt. */
    std::optional<std::string_view> attribute(CString name) const noexcept {
        const char *value = domElementGetAttribute(record_, name.get());
        return value != nullptr ? std::optional<std::string_view>(value) : std::nullopt;
    }
    /* The attribute's value as characters: with its character references decoded by the rules
     * given (HTML attribute values' by default), or as stored in a tree of the HTML standard's
     * parser, whose values hold characters already; nullopt when there is no such attribute.
     * Throws std::bad_alloc when memory runs short. */
    std::optional<std::string> attributeText(CString name) const;
    std::optional<std::string> attributeText(CString name, ReferenceRules rules) const;

    /* The first node named so (without regard to ASCII case), this node included, in document
     * order below it; a null Node when there is none. */
    Node find(CString name) const noexcept {
        return Node(domNodeFindNodeByName(record_, name.get()));
    }
    /* Every such node, in document order. Throws std::bad_alloc when memory runs short. */
    NodeList findAll(CString name) const;

    /* The text of the text nodes below this one (itself included) in document order, comments
     * and attributes left out, with character references decoded: by HTML's rules, or by the
     * rules given (ReferenceRules::xml for an XML tree). rawText() keeps them as stored, and so
     * do all three on a tree of the HTML standard's parser, whose texts hold characters (see
     * standardTree()). "" for a null Node; any depth works. Throws std::bad_alloc when memory
     * runs short. */
    std::string text() const;
    std::string text(ReferenceRules rules) const;
    std::string rawText() const;
    /* The text a reader sees on the page below this node (torvTextVisible in torv/text.h says
     * the rules): no script, style, template or head, blanks collapsed as a browser lays out
     * text, a line of its own for each block (p, li, div, headings, table rows...) and a tab
     * between table cells; texts decoded as text() decodes them. Throws std::bad_alloc when
     * memory runs short. */
    std::string visibleText() const;
    std::string visibleText(ReferenceRules rules) const;

    /* The elements below this node (not the node itself) that a CSS selector matches, in
     * document order, and the first of them; see Selector. */
    NodeList select(const Selector &selector) const;
    NodeList select(std::string_view css) const;
    Node selectFirst(const Selector &selector) const;
    Node selectFirst(std::string_view css) const;
    /* Whether this node is an element the selector matches. */
    bool matches(const Selector &selector) const;
    bool matches(std::string_view css) const;

    /* The value read as T (int32_t, uint32_t, int16_t, uint16_t, float, double, char,
     * std::string, std::string_view borrowed from the node, or Bytes from base64); nullopt when
     * the node has no value. Numbers that do not parse read as 0, as the variant layer has it. */
    template <class T>
    std::optional<T> valueAs() const {
        const char *text = domNodeGetValue(record_);
        if (text == nullptr) {
            return std::nullopt;
        }
        return detail::readTyped<T>(text);
    }
    /* The named attribute read as T, as valueAs does; nullopt when there is no such attribute. */
    template <class T>
    std::optional<T> attributeAs(CString name) const {
        const char *text = domElementGetAttribute(record_, name.get());
        if (text == nullptr) {
            return std::nullopt;
        }
        return detail::readTyped<T>(text);
    }

    /* Stores a value: strings unchanged, numbers in decimal (floating point as "%f" when that
     * reads back exactly, else the shortest text that does), Bytes as base64. A C string
     * literal is stored as a string. */
    template <class T>
    void setValue(const T &value) const {
        if constexpr (std::is_convertible_v<const T &, const char *>) {
            domNodeSetValue(record_, static_cast<const char *>(value));
        } else {
            DomNodeRecord *node = record_;
            detail::writeTyped(
                value,
                [node](uint32_t code, const void *data, uint32_t size) {
                    domNodeSetValueVariant(node, code, data, size);
                },
                [node](const char *text) { domNodeSetValue(node, text); });
        }
    }
    /* Sets or replaces the named attribute from a typed value, as setValue does. */
    template <class T>
    void setAttribute(CString name, const T &value) const {
        if constexpr (std::is_convertible_v<const T &, const char *>) {
            domElementSetAttribute(record_, name.get(), static_cast<const char *>(value));
        } else {
            DomNodeRecord *node = record_;
            const char *key = name.get();
            detail::writeTyped(
                value,
                [node, key](uint32_t code, const void *data, uint32_t size) {
                    domElementSetAttributeVariant(node, key, code, data, size);
                },
                [node, key](const char *text) { domElementSetAttribute(node, key, text); });
        }
    }
    void removeAttribute(CString name) const noexcept {
        domElementUnsetAttribute(record_, name.get());
    }

    /* ---- Changing the tree (defined after OwnedNode). Elements, the document and fragments
     * (a template's contents) hold children: elements, texts and comments, and a document its
     * DOCTYPE too; a fragment goes nowhere. An insert takes the node from the OwnedNode, which
     * is empty afterwards, and returns it as a Node. An insert that cannot be made (into a null
     * Node, a text, comment or attribute; of a document or attribute node; into the node's own
     * subtree; beside a reference that is not a child of this node) changes nothing, returns a
     * null Node and leaves the node with the OwnedNode, which destroys it unless it goes
     * elsewhere. Do not change a parser's document while a piece-by-piece parse is open. */
    Node append(OwnedNode &&child) const noexcept;
    Node prepend(OwnedNode &&child) const noexcept;
    Node insertBefore(OwnedNode &&child, Node reference) const noexcept;
    Node insertAfter(OwnedNode &&child, Node reference) const noexcept;
    /* Takes this node and its subtree out of its parent and hands it over: insert it anywhere,
     * in this tree or another, or let the handle destroy it (node.remove(); alone deletes a
     * node). Empty for a node without a parent: a document, an OwnedNode's own node, an
     * attribute (removeAttribute removes those), a null Node. Node handles into the subtree stay
     * valid as long as it lives, also after its parser is gone. */
    OwnedNode remove() const noexcept;
    /* A deep copy of this node: its marks, attributes and whole subtree (not its following
     * siblings), free and owned by the handle, living on after this node's tree and parser are
     * gone. Empty for a null Node. Throws std::bad_alloc when memory is short. */
    OwnedNode clone() const;

    /* Renames an element (other nodes keep their names); its autoclose and escaped marks stay as
     * they are. */
    void setName(CString name) const noexcept {
        if (record_ != nullptr && record_->nodeType == DOM_NODE_TYPE_ELEMENT) {
            domNodeSetName(record_, name.get());
        }
    }
    /* An element's or the document's children become one text (none for ""); a text, comment
     * or attribute gets the text as its value. Nothing changes for a null text. Throws
     * std::bad_alloc, with the children still in place, when the new text cannot be made. */
    void setText(CString text) const;
    /* Sets the HTML marks on an element, for the serializer: autoclose writes no end tag,
     * escaped writes the element's tags as text (&lt;name&gt;). */
    void setAutoclose(bool on) const noexcept {
        if (record_ != nullptr && record_->nodeType == DOM_NODE_TYPE_ELEMENT) {
            record_->autoclose = on ? 1 : 0;
        }
    }
    void setEscaped(bool on) const noexcept {
        if (record_ != nullptr && record_->nodeType == DOM_NODE_TYPE_ELEMENT) {
            record_->escaped = on ? 1 : 0;
        }
    }

    /* This node and everything below it as markup (not its following siblings); "" for a null
     * Node. Throws std::bad_alloc when not even an empty string can be allocated; when memory
     * runs out later the markup ends after the last piece that fit. */
    std::string serialize() const {
        char *text = nullptr;
        const int32_t length = domNodeSerializeToString(record_, &text);
        if (text == nullptr) {
            throw std::bad_alloc();
        }
        std::string markup;
        try {
            markup.assign(text, static_cast<size_t>(length));
        } catch (...) {
            std::free(text);
            throw;
        }
        std::free(text);
        return markup;
    }
    /* Writes the same markup to an open stream, which is neither flushed nor closed; write
     * errors are the caller's to look at with ferror. */
    void serialize(std::FILE *stream) const noexcept { domNodeSerializeToFd(record_, stream); }
    /* Writes the same markup to an ostream, piece by piece (with glibc; elsewhere as one
     * string). Throws std::system_error (std::io_errc::stream) when the stream fails, and
     * passes on what the stream throws. */
    void serialize(std::ostream &out) const;
    /* Writes the same markup to a file, created or emptied. Throws std::system_error when it
     * cannot be opened or written ("cannot open 'PATH'", "cannot write 'PATH'"). */
    void save(const std::string &path) const;

  private:
    DomNodeRecord *record_ = nullptr;
};

/* The result of Node::findAll: owns the C list and its items (not the nodes); move-only. */
class NodeList {
  public:
    using Iterator = detail::ChainIterator<DomNodeListItem, Node>;

    NodeList() noexcept = default;
    /* Takes ownership of a list from the C search (null: an empty list). */
    explicit NodeList(DomNodeListRecord *list) noexcept : list_(list) {}
    NodeList(NodeList &&other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
    NodeList &operator=(NodeList &&other) noexcept {
        if (this != &other) {
            domNodeListDestroy(list_);
            list_ = std::exchange(other.list_, nullptr);
        }
        return *this;
    }
    NodeList(const NodeList &) = delete;
    NodeList &operator=(const NodeList &) = delete;
    ~NodeList() { domNodeListDestroy(list_); }

    Iterator begin() const noexcept { return Iterator(domNodeListGetFirstNode(list_)); }
    Iterator end() const noexcept { return Iterator(); }
    size_t size() const noexcept { return static_cast<size_t>(domNodeListGetNumEntries(list_)); }
    bool empty() const noexcept { return size() == 0; }
    DomNodeListRecord *raw() const noexcept { return list_; }

  private:
    DomNodeListRecord *list_ = nullptr;
};

inline NodeList Node::findAll(CString name) const {
    DomNodeListRecord *list = domNodeFindNodesByName(record_, name.get());
    // The search gives null both for no match and for no memory; only a match tells them apart.
    if (list == nullptr && domNodeFindNodeByName(record_, name.get()) != nullptr) {
        throw std::bad_alloc();
    }
    return NodeList(list);
}

} // namespace torv

#endif /* TORV_CPP_NODE_HPP */
