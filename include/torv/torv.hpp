/*
 * torv for C++17 and later: a header over the C interface that adds ownership, ranges,
 * std::string_view and exceptions, and nothing that costs more than the C calls below it.
 *
 *   torv::Parser parser;                       // HTML; or Mode::xml, Mode::events
 *   torv::Node document = parser.parseFile("page.html");
 *   for (torv::Node link : document.findAll("a"))
 *       std::cout << link.attribute("href").value_or("") << '\n';
 *
 * Lifetimes follow the C library: a Parser owns its record, its builder and the document of its
 * latest parse; Node handles and the string_views they return borrow from that document and stay
 * valid until the next parse on that parser starts or the parser is destroyed (a value or name
 * view: until that value or name is set again). A NodeList owns its items, not the nodes.
 * Trees are built and changed through owners: a Document owns a tree made from nothing, an
 * OwnedNode a node that no tree holds (new, or taken out of a tree with Node::remove) until an
 * insert gives it to a tree. A node taken out of a parser's document outlives that document.
 *
 * Errors: std::bad_alloc when the library cannot get memory for a parser, a node, a result list,
 * a typed value or a serialized string; std::system_error when a file cannot be opened, read or
 * written, or an ostream fails. What the C library does silently when memory runs short inside
 * a parse, an edit or a serialization (text dropped, an edit not made, markup cut after its last
 * whole piece) is not turned into an exception.
 */
#ifndef TORV_TORV_HPP
#define TORV_TORV_HPP

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <torv/dom.h>
#include <torv/parser.h>
#include <torv/select.h>
#include <torv/text.h>
#include <torv/variant.h>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace torv {

enum class NodeType : int32_t {
    none = 0, // a null Node
    document = DOM_NODE_TYPE_DOCUMENT,
    element = DOM_NODE_TYPE_ELEMENT,
    attribute = DOM_NODE_TYPE_ATTRIBUTE,
    text = DOM_NODE_TYPE_TEXT,
    comment = DOM_NODE_TYPE_COMMENT,
};

/* What a Parser builds: an HTML tree (with repairs), an XML tree, or nothing (events only). */
enum class Mode { html, xml, events };

/* The HTML builder's option bits; combine them with |. */
enum class HtmlOptions : uint32_t {
    none = 0,
    ignoreElements = TORV_HTML_IGNORE_ELEMENTS,
    ignoreText = TORV_HTML_IGNORE_TEXT,
    ignoreComments = TORV_HTML_IGNORE_COMMENTS,
    ignoreBlankText = TORV_HTML_IGNORE_BLANK_TEXT,
    allowedOnly = TORV_HTML_ALLOWED_ONLY,
};

constexpr HtmlOptions operator|(HtmlOptions a, HtmlOptions b) noexcept {
    return static_cast<HtmlOptions>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr HtmlOptions operator&(HtmlOptions a, HtmlOptions b) noexcept {
    return static_cast<HtmlOptions>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr HtmlOptions operator~(HtmlOptions a) noexcept {
    return static_cast<HtmlOptions>(~static_cast<uint32_t>(a));
}

/* A NUL-terminated name for the C calls, taken from a C string or a std::string without a copy.
 * Only for arguments: it borrows the caller's string for the call. */
class CString {
  public:
    CString(const char *text) noexcept : text_(text) {}
    CString(const std::string &text) noexcept : text_(text.c_str()) {}
    const char *get() const noexcept { return text_; }

  private:
    const char *text_;
};

/* Binary values are stored as base64 text; this is their typed form. */
using Bytes = std::vector<unsigned char>;

namespace detail {

inline std::string_view view(const char *text) noexcept {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

template <class T>
struct AlwaysFalse : std::false_type {};

/* The variant code of each typed value; types without one are refused at compile time. */
template <class T>
struct VariantCode {
    static_assert(AlwaysFalse<T>::value,
                  "torv typed values: use int32_t, uint32_t, int16_t, uint16_t, float, double, "
                  "char, std::string, std::string_view or torv::Bytes");
};
template <>
struct VariantCode<int32_t> : std::integral_constant<uint32_t, VARIANT_TYPE_LONG> {};
template <>
struct VariantCode<uint32_t> : std::integral_constant<uint32_t, VARIANT_TYPE_ULONG> {};
template <>
struct VariantCode<int16_t> : std::integral_constant<uint32_t, VARIANT_TYPE_SHORT> {};
template <>
struct VariantCode<uint16_t> : std::integral_constant<uint32_t, VARIANT_TYPE_USHORT> {};
template <>
struct VariantCode<float> : std::integral_constant<uint32_t, VARIANT_TYPE_FLOAT> {};
template <>
struct VariantCode<double> : std::integral_constant<uint32_t, VARIANT_TYPE_DOUBLE> {};
template <>
struct VariantCode<char> : std::integral_constant<uint32_t, VARIANT_TYPE_CHAR> {};

template <class T>
constexpr bool isStringLike = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>;

/* Turns a text into T through the variant layer; text is not null. */
template <class T>
T readTyped(const char *text) {
    if constexpr (isStringLike<T>) {
        return T(text);
    } else if constexpr (std::is_same_v<T, Bytes>) {
        auto *record = reinterpret_cast<VariantRecord *>(variantGet(VARIANT_TYPE_BINARY, text));
        if (record == nullptr || record->data == nullptr) {
            variantFree(record);
            throw std::bad_alloc();
        }
        Bytes bytes(record->data, record->data + record->size);
        variantFree(record);
        return bytes;
    } else if constexpr (std::is_floating_point_v<T>) {
        auto *record = reinterpret_cast<VariantRecord *>(variantGet(VariantCode<T>::value, text));
        if (record == nullptr) {
            throw std::bad_alloc();
        }
        T value = std::is_same_v<T, float> ? static_cast<T>(record->floatValue)
                                           : static_cast<T>(record->doubleValue);
        variantFree(record);
        return value;
    } else {
        return static_cast<T>(variantGet(VariantCode<T>::value, text));
    }
}

/* Calls store(code, data, size) with the typed value's bytes for the variant layer, or
 * storeText(text) for strings, which go in unchanged. */
template <class T, class Store, class StoreText>
void writeTyped(const T &value, Store store, StoreText storeText) {
    if constexpr (std::is_same_v<T, std::string>) {
        storeText(value.c_str());
    } else if constexpr (std::is_same_v<T, std::string_view>) {
        storeText(std::string(value).c_str());
    } else if constexpr (std::is_same_v<T, Bytes>) {
        store(VARIANT_TYPE_BINARY, static_cast<const void *>(value.data()),
              static_cast<uint32_t>(value.size()));
    } else {
        store(VariantCode<T>::value, static_cast<const void *>(&value),
              static_cast<uint32_t>(sizeof value));
    }
}

// The links both chains of the library use: a node's siblings and a search result's items.
inline DomNodeRecord *nodeOf(DomNodeRecord *node) noexcept {
    return node;
}
inline DomNodeRecord *nodeOf(DomNodeListItem *item) noexcept {
    return item->node;
}
inline DomNodeRecord *nextOf(DomNodeRecord *node) noexcept {
    return node->nextSibling;
}
inline DomNodeListItem *nextOf(DomNodeListItem *item) noexcept {
    return item->next;
}

// Walks a chain of Link records forward, yielding the node each one holds. The next link is
// read on arrival, so the loop body may remove or move the node it was given.
template <class Link, class Value>
class ChainIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;

    ChainIterator() noexcept = default;
    explicit ChainIterator(Link *link) noexcept : link_(link), next_(nextAfter(link)) {}
    Value operator*() const noexcept { return Value(nodeOf(link_)); }
    ChainIterator &operator++() noexcept {
        link_ = next_;
        next_ = nextAfter(link_);
        return *this;
    }
    ChainIterator operator++(int) noexcept {
        ChainIterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(ChainIterator a, ChainIterator b) noexcept { return a.link_ == b.link_; }
    friend bool operator!=(ChainIterator a, ChainIterator b) noexcept { return a.link_ != b.link_; }

  private:
    static Link *nextAfter(Link *link) noexcept { return link != nullptr ? nextOf(link) : nullptr; }
    Link *link_ = nullptr;
    Link *next_ = nullptr;
};

} // namespace detail

/* ---- Editing support: filtered child views, link steps, the cycle check, writing to streams. */
namespace detail {

struct KeepElements {
    bool operator()(const DomNodeRecord *node) const noexcept {
        return node->nodeType == DOM_NODE_TYPE_ELEMENT;
    }
};
// The parser delivers a text, empty or not, before every tag; these views leave the empty ones out.
struct KeepAllButEmptyText {
    bool operator()(const DomNodeRecord *node) const noexcept {
        return node->nodeType != DOM_NODE_TYPE_TEXT ||
               (node->nodeValue != nullptr && node->nodeValue[0] != '\0');
    }
};

// Walks a sibling chain forward, yielding only the nodes Keep accepts. Like ChainIterator it
// finds the next one on arrival, so the loop body may remove or move the node it was given.
template <class Keep, class Value>
class FilteredIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;

    FilteredIterator() noexcept = default;
    explicit FilteredIterator(DomNodeRecord *node) noexcept
        : node_(skip(node)), next_(skipAfter(node_)) {}
    Value operator*() const noexcept { return Value(node_); }
    FilteredIterator &operator++() noexcept {
        node_ = next_;
        next_ = skipAfter(node_);
        return *this;
    }
    FilteredIterator operator++(int) noexcept {
        FilteredIterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(FilteredIterator a, FilteredIterator b) noexcept {
        return a.node_ == b.node_;
    }
    friend bool operator!=(FilteredIterator a, FilteredIterator b) noexcept {
        return a.node_ != b.node_;
    }

  private:
    static DomNodeRecord *skip(DomNodeRecord *node) noexcept {
        while (node != nullptr && !Keep()(node)) {
            node = node->nextSibling;
        }
        return node;
    }
    static DomNodeRecord *skipAfter(DomNodeRecord *node) noexcept {
        return node != nullptr ? skip(node->nextSibling) : nullptr;
    }
    DomNodeRecord *node_ = nullptr;
    DomNodeRecord *next_ = nullptr;
};

template <class Keep, class Value>
class FilteredRange {
  public:
    using Iterator = FilteredIterator<Keep, Value>;
    explicit FilteredRange(DomNodeRecord *first) noexcept : first_(first) {}
    Iterator begin() const noexcept { return Iterator(first_); }
    Iterator end() const noexcept { return Iterator(); }
    bool empty() const noexcept { return begin() == end(); }

  private:
    DomNodeRecord *first_;
};

inline bool holdsChildren(const DomNodeRecord *node) noexcept {
    return node->nodeType == DOM_NODE_TYPE_ELEMENT || node->nodeType == DOM_NODE_TYPE_DOCUMENT;
}
inline bool isChildKind(const DomNodeRecord *node) noexcept {
    return node->nodeType == DOM_NODE_TYPE_ELEMENT || node->nodeType == DOM_NODE_TYPE_TEXT ||
           node->nodeType == DOM_NODE_TYPE_COMMENT;
}

// The node after node in a pre-order walk of root's subtree, or null at its end.
inline const DomNodeRecord *nextBelow(const DomNodeRecord *root,
                                      const DomNodeRecord *node) noexcept {
    if (node->firstChild != nullptr) {
        return node->firstChild;
    }
    while (node != root && node->nextSibling == nullptr) {
        node = node->parentNode;
    }
    return node != root ? node->nextSibling : nullptr;
}

// Whether node is root or lies below it. The walk up from node and the walk through root's
// subtree take turns, so the check costs the shorter of the two: a fresh leaf goes into a deep
// tree, and a large subtree into a shallow one, at once.
inline bool isWithin(const DomNodeRecord *node, const DomNodeRecord *root) noexcept {
    const DomNodeRecord *up = node;
    const DomNodeRecord *down = root;
    for (;;) {
        if (up == root || down == node) {
            return true;
        }
        up = up->parentNode;
        down = nextBelow(root, down);
        if (up == nullptr || down == nullptr) {
            return false;
        }
    }
}

// Whether child, which no tree holds, may go below parent.
inline bool canAdopt(const DomNodeRecord *parent, const DomNodeRecord *child) noexcept {
    return parent != nullptr && child != nullptr && holdsChildren(parent) && isChildKind(child) &&
           !isWithin(parent, child);
}

// Links child, which no list holds, into parent's children just before reference, one of them.
inline void linkBefore(DomNodeRecord *parent, DomNodeRecord *child,
                       DomNodeRecord *reference) noexcept {
    DomNodeRecord *before = reference->previousSibling;
    child->parentNode = parent;
    child->previousSibling = before;
    child->nextSibling = reference;
    reference->previousSibling = child;
    if (before != nullptr) {
        before->nextSibling = child;
    } else {
        parent->firstChild = child;
    }
}

// The names the HTML builder marks autoclose, compared as it compares them.
inline bool isAutocloseName(const char *name) noexcept {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (const char *const *entry = autocloseElements; *entry != nullptr; ++entry) {
        const char *a = *entry;
        const char *b = name;
        while (*a != '\0' &&
               lower(static_cast<unsigned char>(*a)) == lower(static_cast<unsigned char>(*b))) {
            ++a;
            ++b;
        }
        if (*a == '\0' && *b == '\0') {
            return true;
        }
    }
    return false;
}

[[noreturn]] inline void throwStreamError() {
    throw std::system_error(std::make_error_code(std::io_errc::stream),
                            "torv: cannot write markup to the stream");
}

// The serializer writes to stdio streams. Where the C library can make one whose writes go to
// an ostream, the markup goes there piece by piece; writeThroughCookie returns false elsewhere
// (and when no such stream can be made), and the caller writes the markup as one string.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
struct OstreamSink {
    std::ostream *out;
    std::exception_ptr error;
};

inline ssize_t writeToOstream(void *cookie, const char *data, size_t size) noexcept {
    auto *sink = static_cast<OstreamSink *>(cookie);
    if (sink->error) {
        return 0;
    }
    try {
        sink->out->write(data, static_cast<std::streamsize>(size));
    } catch (...) {
        sink->error = std::current_exception();
        return 0;
    }
    return *sink->out ? static_cast<ssize_t>(size) : 0;
}

inline bool writeThroughCookie(DomNodeRecord *node, std::ostream &out) {
    OstreamSink sink{&out, nullptr};
    cookie_io_functions_t functions{};
    functions.write = &writeToOstream;
    std::FILE *stream = fopencookie(&sink, "w", functions);
    if (stream == nullptr) {
        return false;
    }
    std::setvbuf(stream, nullptr, _IOFBF, size_t{64} * 1024);
    domNodeSerializeToFd(node, stream);
    bool written = std::fflush(stream) == 0 && !std::ferror(stream);
    written = std::fclose(stream) == 0 && written;
    if (sink.error) {
        std::rethrow_exception(sink.error);
    }
    if (!written || !out) {
        throwStreamError();
    }
    return true;
}
#else
inline bool writeThroughCookie(DomNodeRecord *, std::ostream &) {
    return false;
}
#endif

} // namespace detail

class NodeList;
class OwnedNode;
enum class ReferenceRules : int32_t; // the text section below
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

    /* The first node named so (without regard to ASCII case), this node included, in document
     * order below it; a null Node when there is none. */
    Node find(CString name) const noexcept {
        return Node(domNodeFindNodeByName(record_, name.get()));
    }
    /* Every such node, in document order. Throws std::bad_alloc when memory runs short. */
    NodeList findAll(CString name) const;

    /* The text of the text nodes below this one (itself included) in document order, comments
     * and attributes left out, with character references decoded: by HTML's rules, or by the
     * rules given (ReferenceRules::xml for an XML tree). rawText() keeps them as stored. "" for
     * a null Node; any depth works. Throws std::bad_alloc when memory runs short. */
    std::string text() const;
    std::string text(ReferenceRules rules) const;
    std::string rawText() const;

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

    /* ---- Changing the tree (defined after OwnedNode). Elements and the document hold
     * children: elements, texts and comments. An insert takes the node from the OwnedNode, which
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

/* ---- Building trees: OwnedNode, the create functions, Document, and Node's edits. ---------- */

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
    detail::linkBefore(record_, node, before);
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

/* ---- Selectors ------------------------------------------------------------------------ */

/* Why a selector did not compile: what() is the one-line message ("unexpected ')' at offset
 * 7"), offset() the byte offset in the selector text where it went wrong. */
class SelectorError : public std::invalid_argument {
  public:
    SelectorError(const std::string &message, size_t offset)
        : std::invalid_argument(message), offset_(offset) {}
    size_t offset() const noexcept { return offset_; }

  private:
    size_t offset_;
};

/* A compiled CSS selector list (what it supports: torv/select.h); cheap to move, and usable
 * from several threads at once. Mode::xml decodes values by XML rules and compares them exactly
 * unless flagged i; the other modes use HTML's rules. */
class Selector {
  public:
    /* Throws SelectorError (a std::invalid_argument) for an invalid selector, a NUL byte
     * included, and std::bad_alloc when memory runs short. */
    explicit Selector(std::string_view css, Mode mode = Mode::html) {
        const size_t nul = css.find('\0');
        if (nul != std::string_view::npos) {
            throw SelectorError("unexpected byte 0x00 at offset " + std::to_string(nul), nul);
        }
        DomSelectorErrorRecord error;
        record_.reset(domSelectorNew(std::string(css).c_str(),
                                     mode == Mode::xml ? DOM_SELECTOR_XML : DOM_SELECTOR_HTML,
                                     &error));
        if (!record_) {
            if (error.offset < 0) {
                throw std::bad_alloc();
            }
            throw SelectorError(error.message, static_cast<size_t>(error.offset));
        }
    }

    /* Whether the node is an element that matches, looking at the whole tree around it. */
    bool matches(Node node) const noexcept {
        return domSelectorMatches(record_.get(), node.raw()) != 0;
    }
    /* The matching elements below start (not start itself) in document order; ancestors of
     * start count for combinators and :scope is start. Throws std::bad_alloc. */
    NodeList selectAll(Node start) const {
        if (!start) {
            return NodeList();
        }
        DomNodeListRecord *list = domNodeSelectAll(start.raw(), record_.get());
        if (list == nullptr) {
            throw std::bad_alloc();
        }
        return NodeList(list);
    }
    /* The first of them, or a null Node (also when memory runs short). */
    Node selectFirst(Node start) const noexcept {
        return Node(domNodeSelectFirst(start.raw(), record_.get()));
    }

    /* The C record, for calls this header does not wrap. */
    const DomSelectorRecord *raw() const noexcept { return record_.get(); }

  private:
    struct Destroy {
        void operator()(DomSelectorRecord *record) const noexcept { domSelectorDestroy(record); }
    };
    std::unique_ptr<DomSelectorRecord, Destroy> record_;
};

inline NodeList Node::select(const Selector &selector) const {
    return selector.selectAll(*this);
}
inline NodeList Node::select(std::string_view css) const {
    return Selector(css).selectAll(*this);
}
inline Node Node::selectFirst(const Selector &selector) const {
    return selector.selectFirst(*this);
}
inline Node Node::selectFirst(std::string_view css) const {
    return Selector(css).selectFirst(*this);
}
inline bool Node::matches(const Selector &selector) const {
    return selector.matches(*this);
}
inline bool Node::matches(std::string_view css) const {
    return Selector(css).matches(*this);
}

namespace detail {

/* Marks a handler slot of Events that holds nothing. */
struct NoHandler {};

template <class F>
constexpr bool isSet = !std::is_same_v<F, NoHandler>;

/* Which of the seven event members a handler object has. */
template <class H, class = void>
struct HasInitialize : std::false_type {};
template <class H>
struct HasInitialize<H, std::void_t<decltype(std::declval<H &>().initialize())>> : std::true_type {
};
template <class H, class = void>
struct HasDeinitialize : std::false_type {};
template <class H>
struct HasDeinitialize<H, std::void_t<decltype(std::declval<H &>().deinitialize())>>
    : std::true_type {};
template <class H, class = void>
struct HasElementBegin : std::false_type {};
template <class H>
struct HasElementBegin<H,
                       std::void_t<decltype(std::declval<H &>().elementBegin(std::string_view()))>>
    : std::true_type {};
template <class H, class = void>
struct HasElementEnd : std::false_type {};
template <class H>
struct HasElementEnd<H, std::void_t<decltype(std::declval<H &>().elementEnd(std::string_view()))>>
    : std::true_type {};
template <class H, class = void>
struct HasAttribute : std::false_type {};
template <class H>
struct HasAttribute<
    H, std::void_t<decltype(std::declval<H &>().attribute(std::string_view(), std::string_view()))>>
    : std::true_type {};
template <class H, class = void>
struct HasText : std::false_type {};
template <class H>
struct HasText<H, std::void_t<decltype(std::declval<H &>().text(std::string_view()))>>
    : std::true_type {};
template <class H, class = void>
struct HasComment : std::false_type {};
template <class H>
struct HasComment<H, std::void_t<decltype(std::declval<H &>().comment(std::string_view()))>>
    : std::true_type {};

template <class H>
constexpr bool handlesAnyEvent =
    HasInitialize<H>::value || HasDeinitialize<H>::value || HasElementBegin<H>::value ||
    HasElementEnd<H>::value || HasAttribute<H>::value || HasText<H>::value || HasComment<H>::value;

/* What the C handlers receive as userContext while an events parse runs. The first exception a
 * handler throws is kept here, later events are not delivered, and the parse call rethrows it:
 * exceptions never pass through the C library. */
struct EventContext {
    void *handler = nullptr;
    std::exception_ptr error;
};

template <class H>
struct Trampolines {
    template <class Call>
    static void deliver(void *context, Call call) noexcept {
        auto *events = static_cast<EventContext *>(context);
        if (events == nullptr || events->handler == nullptr || events->error) {
            return;
        }
        try {
            call(*static_cast<H *>(events->handler));
        } catch (...) {
            events->error = std::current_exception();
        }
    }
    static void initialize(TorvParserRecord *, void *context) {
        deliver(context, [](H &h) { h.initialize(); });
    }
    static void deinitialize(TorvParserRecord *, void *context) {
        deliver(context, [](H &h) { h.deinitialize(); });
    }
    static void elementBegin(TorvParserRecord *, void *context, const char *name) {
        deliver(context, [name](H &h) { h.elementBegin(std::string_view(name)); });
    }
    static void elementEnd(TorvParserRecord *, void *context, const char *name) {
        deliver(context, [name](H &h) { h.elementEnd(std::string_view(name)); });
    }
    static void attribute(TorvParserRecord *, void *context, const char *name, const char *value) {
        deliver(context, [name, value](H &h) {
            h.attribute(std::string_view(name), std::string_view(value));
        });
    }
    static void text(TorvParserRecord *, void *context, const char *text) {
        deliver(context, [text](H &h) { h.text(std::string_view(text)); });
    }
    static void comment(TorvParserRecord *, void *context, const char *text) {
        deliver(context, [text](H &h) { h.comment(std::string_view(text)); });
    }

    /* Only the members H has are installed; the others stay null and are not delivered. */
    static TorvHandlerSet handlerSet() noexcept {
        TorvHandlerSet set{};
        if constexpr (HasInitialize<H>::value) {
            set.initialize = &initialize;
        }
        if constexpr (HasDeinitialize<H>::value) {
            set.deinitialize = &deinitialize;
        }
        if constexpr (HasElementBegin<H>::value) {
            set.elementBegin = &elementBegin;
        }
        if constexpr (HasElementEnd<H>::value) {
            set.elementEnd = &elementEnd;
        }
        if constexpr (HasAttribute<H>::value) {
            set.attributeNew = &attribute;
        }
        if constexpr (HasText<H>::value) {
            set.textNew = &text;
        }
        if constexpr (HasComment<H>::value) {
            set.commentNew = &comment;
        }
        return set;
    }
};

} // namespace detail

/* Event handlers made of lambdas, one per event, each set by its on... member:
 *
 *   auto handlers = torv::Events()
 *       .onElementBegin([](std::string_view name) { ... })
 *       .onAttribute([](std::string_view name, std::string_view value) { ... });
 *
 * Unset events are not delivered. Each call returns a new Events holding the callables by value;
 * nothing is type-erased or allocated. */
template <class Initialize = detail::NoHandler, class Deinitialize = detail::NoHandler,
          class ElementBegin = detail::NoHandler, class ElementEnd = detail::NoHandler,
          class Attribute = detail::NoHandler, class Text = detail::NoHandler,
          class Comment = detail::NoHandler>
class Events {
  public:
    Events() = default;
    Events(Initialize a, Deinitialize b, ElementBegin c, ElementEnd d, Attribute e, Text f,
           Comment g)
        : slots_(std::move(a), std::move(b), std::move(c), std::move(d), std::move(e), std::move(f),
                 std::move(g)) {}

    template <class F>
    auto onInitialize(F f) && {
        return std::move(*this).template with<0>(std::move(f));
    }
    template <class F>
    auto onDeinitialize(F f) && {
        return std::move(*this).template with<1>(std::move(f));
    }
    template <class F>
    auto onElementBegin(F f) && {
        return std::move(*this).template with<2>(std::move(f));
    }
    template <class F>
    auto onElementEnd(F f) && {
        return std::move(*this).template with<3>(std::move(f));
    }
    template <class F>
    auto onAttribute(F f) && {
        return std::move(*this).template with<4>(std::move(f));
    }
    template <class F>
    auto onText(F f) && {
        return std::move(*this).template with<5>(std::move(f));
    }
    template <class F>
    auto onComment(F f) && {
        return std::move(*this).template with<6>(std::move(f));
    }

    /* The handler members the parser looks for; each exists only when its callable is set. */
    template <class F = Initialize, std::enable_if_t<detail::isSet<F>, int> = 0>
    void initialize() {
        std::get<0>(slots_)();
    }
    template <class F = Deinitialize, std::enable_if_t<detail::isSet<F>, int> = 0>
    void deinitialize() {
        std::get<1>(slots_)();
    }
    template <class F = ElementBegin, std::enable_if_t<detail::isSet<F>, int> = 0>
    void elementBegin(std::string_view name) {
        std::get<2>(slots_)(name);
    }
    template <class F = ElementEnd, std::enable_if_t<detail::isSet<F>, int> = 0>
    void elementEnd(std::string_view name) {
        std::get<3>(slots_)(name);
    }
    template <class F = Attribute, std::enable_if_t<detail::isSet<F>, int> = 0>
    void attribute(std::string_view name, std::string_view value) {
        std::get<4>(slots_)(name, value);
    }
    template <class F = Text, std::enable_if_t<detail::isSet<F>, int> = 0>
    void text(std::string_view text) {
        std::get<5>(slots_)(text);
    }
    template <class F = Comment, std::enable_if_t<detail::isSet<F>, int> = 0>
    void comment(std::string_view text) {
        std::get<6>(slots_)(text);
    }

  private:
    using Slots =
        std::tuple<Initialize, Deinitialize, ElementBegin, ElementEnd, Attribute, Text, Comment>;

    // This Events with the callable of event I replaced by f; the others move along.
    template <size_t I, class F>
    auto with(F f) && {
        return std::move(*this).template with<I>(std::move(f), std::make_index_sequence<7>());
    }
    template <size_t I, class F, size_t... J>
    auto with(F f, std::index_sequence<J...>) && {
        using Result = Events<std::conditional_t<J == I, F, std::tuple_element_t<J, Slots>>...>;
        return Result(slotOr<J, I>(f)...);
    }
    template <size_t J, size_t I, class F>
    decltype(auto) slotOr(F &f) {
        if constexpr (J == I) {
            return std::move(f);
        } else {
            return std::move(std::get<J>(slots_));
        }
    }

    Slots slots_;
};

/* A parser that owns its C record and destroys it; move-only.
 *
 * Tree modes (Mode::html, Mode::xml) build a document on every parse and return it. Events mode
 * builds nothing and delivers events to a handler passed to the parse call: any object with some
 * of the members initialize(), deinitialize(), elementBegin(std::string_view name),
 * elementEnd(std::string_view name), attribute(std::string_view name, std::string_view value),
 * text(std::string_view) and comment(std::string_view), or an Events made of lambdas. Handler
 * strings are valid only during the call. A handler's exception stops the delivery of further
 * events and is rethrown by the parse call once the parse is closed.
 *
 * Input of any size can be parsed: whole (parse, parseFile, parseStream) or piece by piece
 * (begin, feed any number of times, end). As in the C library a parse starts in the state where
 * the previous one on the same parser stopped, so input that ended inside a tag continues there.
 * A moved-from Parser can only be destroyed or assigned to. One thread at a time per parser.
 */
class Parser {
  public:
    /* Throws std::bad_alloc when the record or its builder cannot be allocated. */
    explicit Parser(Mode mode = Mode::html) : state_(std::make_unique<State>()) {
        state_->mode = mode;
        record_ = torvParserNew();
        if (record_ == nullptr) {
            throw std::bad_alloc();
        }
        if (torvParserInitialize(record_, extensionTypeOf(mode), nullptr, nullptr) == 0) {
            torvParserDestroy(record_, 1);
            record_ = nullptr;
            throw std::bad_alloc();
        }
    }
    Parser(Parser &&other) noexcept
        : record_(std::exchange(other.record_, nullptr)), state_(std::move(other.state_)) {}
    Parser &operator=(Parser &&other) noexcept {
        if (this != &other) {
            destroy();
            record_ = std::exchange(other.record_, nullptr);
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;
    ~Parser() { destroy(); }

    Mode mode() const noexcept { return state_->mode; }
    /* The C record, for calls this header does not wrap; null after a move. */
    TorvParserRecord *raw() const noexcept { return record_; }

    /* HTML only (the other modes ignore options): the builder's option bits for later parses. */
    void setOptions(HtmlOptions options) noexcept {
        torvParserExtensionSetParam(record_, TORV_HTML_PARAM_OPTIONS,
                                    static_cast<intptr_t>(options));
    }
    HtmlOptions options() const noexcept {
        intptr_t options = 0;
        torvParserExtensionGetParam(record_, TORV_HTML_PARAM_OPTIONS, &options);
        return static_cast<HtmlOptions>(options);
    }
    /* HTML only: keeps a copy of the names and sets HtmlOptions::allowedOnly, so elements with
     * other names are marked escaped. An empty list allows no element. Attributes are not
     * filtered: an allowed element keeps all of its attributes. */
    void setAllowedElements(std::vector<std::string> names) {
        auto list = std::make_unique<AllowList>();
        list->names = std::move(names);
        list->pointers.reserve(list->names.size() + 1);
        for (const std::string &name : list->names) {
            list->pointers.push_back(name.c_str());
        }
        list->pointers.push_back(nullptr);
        torvParserExtensionSetParam(record_, TORV_HTML_PARAM_ALLOWED_ELEMENTS,
                                    reinterpret_cast<intptr_t>(list->pointers.data()));
        state_->allowList = std::move(list);
        setOptions(options() | HtmlOptions::allowedOnly);
    }
    void setAllowedElements(std::initializer_list<std::string_view> names) {
        setAllowedElements(std::vector<std::string>(names.begin(), names.end()));
    }
    /* Forgets the allow-list and clears HtmlOptions::allowedOnly. */
    void clearAllowedElements() noexcept {
        setOptions(options() & ~HtmlOptions::allowedOnly);
        torvParserExtensionSetParam(record_, TORV_HTML_PARAM_ALLOWED_ELEMENTS, 0);
        state_->allowList.reset();
    }

    /* Parses a whole block and returns the document (a null Node in events mode). */
    Node parse(std::string_view markup) {
        begin();
        return feedAndEnd(markup);
    }
    template <class Handler>
    void parse(std::string_view markup, Handler &&handler) {
        begin(handler);
        feedAndEnd(markup);
    }
    /* Parses a file. Throws std::system_error when it cannot be opened or read. */
    Node parseFile(const std::string &path) {
        File file(path);
        begin();
        return readAndEnd(file.stream, path);
    }
    template <class Handler>
    void parseFile(const std::string &path, Handler &&handler) {
        File file(path);
        begin(handler);
        readAndEnd(file.stream, path);
    }
    /* Parses what remains of an open stream, which is not closed. Throws std::system_error on a
     * read error. */
    Node parseStream(std::FILE *stream) {
        begin();
        return readAndEnd(stream, "stream");
    }
    template <class Handler>
    void parseStream(std::FILE *stream, Handler &&handler) {
        begin(handler);
        readAndEnd(stream, "stream");
    }

    /* Starts a parse fed piece by piece: the builder starts a new document (the previous one is
     * destroyed). A parse still open is ended first. */
    void begin() {
        end();
        callInitialize();
        state_->open = true;
    }
    /* The same in events mode, delivering to handler, which must live until end(). Throws
     * std::logic_error in a tree mode, whose builder owns the handlers. */
    template <class Handler>
    void begin(Handler &handler) {
        if (state_->mode != Mode::events) {
            throw std::logic_error("torv::Parser: event handlers need Mode::events");
        }
        end();
        using H = std::remove_reference_t<Handler>;
        static_assert(detail::handlesAnyEvent<H>,
                      "torv::Parser: the handler has none of the event members (or they cannot "
                      "be called on it; a const handler needs const members)");
        state_->events = detail::EventContext{};
        state_->events.handler = const_cast<void *>(static_cast<const void *>(&handler));
        record_->handlers = detail::Trampolines<H>::handlerSet();
        record_->userContext = &state_->events;
        callInitialize();
        state_->open = true;
        rethrowHandlerError();
    }
    /* Scans one more piece of any size. Rethrows a handler's exception after ending the parse. */
    void feed(std::string_view piece) {
        if (!state_->open) {
            throw std::logic_error("torv::Parser: feed() without begin()");
        }
        // The C scanner counts in 32 bits; larger pieces go in several calls.
        constexpr size_t maxPiece = size_t{1} << 30;
        while (!piece.empty()) {
            const size_t count = piece.size() < maxPiece ? piece.size() : maxPiece;
            _torvParseChunk(record_, piece.data(), static_cast<uint32_t>(count));
            piece.remove_prefix(count);
            rethrowHandlerError();
        }
    }
    /* Ends the parse begun last (nothing when none is open) and returns the document: the text
     * after the last tag is delivered (or goes into the tree) as parse() delivers it, the parser
     * releases its saved names, and the deinitialize handler runs. */
    Node end() {
        if (state_->open) {
            state_->open = false;
            torvParserFinish(record_);
            if (record_->handlers.deinitialize != nullptr) {
                record_->handlers.deinitialize(record_, record_->userContext);
            }
            if (state_->mode == Mode::events) {
                record_->handlers = TorvHandlerSet{};
                record_->userContext = nullptr;
                std::exception_ptr error = std::exchange(state_->events.error, nullptr);
                if (error) {
                    std::rethrow_exception(error);
                }
            }
        }
        return document();
    }

    /* The document of the latest parse; a null Node before the first one and in events mode. */
    Node document() const noexcept {
        switch (state_->mode) {
            case Mode::html:
                return Node(torvExtensionHtmlGetDocument(record_));
            case Mode::xml:
                return Node(torvExtensionXmlGetDocument(record_));
            default:
                return Node();
        }
    }

  private:
    struct AllowList {
        std::vector<std::string> names;
        std::vector<const char *> pointers; // into names, then a null pointer
    };
    // Kept on the heap so that moving a Parser leaves every address the record holds valid.
    struct State {
        Mode mode = Mode::html;
        bool open = false;
        detail::EventContext events;
        std::unique_ptr<AllowList> allowList;
    };
    struct File {
        explicit File(const std::string &path) : stream(std::fopen(path.c_str(), "rb")) {
            if (stream == nullptr) {
                throw std::system_error(errno, std::generic_category(),
                                        "cannot open '" + path + "'");
            }
        }
        File(const File &) = delete;
        File &operator=(const File &) = delete;
        ~File() { std::fclose(stream); }
        std::FILE *stream;
    };

    static int32_t extensionTypeOf(Mode mode) noexcept {
        switch (mode) {
            case Mode::html:
                return TORV_EXTENSION_HTML;
            case Mode::xml:
                return TORV_EXTENSION_XML;
            default:
                return TORV_EXTENSION_NONE;
        }
    }

    void destroy() noexcept {
        if (record_ != nullptr) {
            if (state_->open) {
                // A parse left open delivers nothing more: its handler may be gone.
                state_->open = false;
                _torvParserResetBuffer(record_);
                torvParserFinish(record_);
            }
            torvParserDestroy(record_, 1);
            record_ = nullptr;
        }
    }

    void callInitialize() {
        if (record_->handlers.initialize != nullptr) {
            record_->handlers.initialize(record_, record_->userContext);
        }
    }

    void rethrowHandlerError() {
        if (state_->mode == Mode::events && state_->events.error) {
            end();
        }
    }

    Node feedAndEnd(std::string_view markup) {
        try {
            feed(markup);
        } catch (...) {
            end();
            throw;
        }
        return end();
    }

    Node readAndEnd(std::FILE *stream, const std::string &what) {
        try {
            std::vector<char> buffer(size_t{64} * 1024);
            size_t count;
            while ((count = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0) {
                feed(std::string_view(buffer.data(), count));
            }
            if (std::ferror(stream)) {
                const int error = errno;
                throw std::system_error(error, std::generic_category(),
                                        "cannot read '" + what + "'");
            }
        } catch (...) {
            end();
            throw;
        }
        return end();
    }

    TorvParserRecord *record_ = nullptr;
    std::unique_ptr<State> state_;
};

/* ---- Text and character references: decoding, escaping, Node::text. ----------------------- */

/* How character references are read (see torv/text.h): HTML text, HTML attribute values (where
 * "&copy=" and "&copyx" stay as they are), or XML's five names and numeric references. */
enum class ReferenceRules : int32_t {
    html = TORV_TEXT_HTML,
    htmlAttribute = TORV_TEXT_HTML_ATTRIBUTE,
    xml = TORV_TEXT_XML,
};

namespace detail {

/* A string from the text functions, freed once copied; null means memory ran short. */
inline std::string takeText(char *text, size_t length) {
    if (text == nullptr) {
        throw std::bad_alloc();
    }
    std::string copy;
    try {
        copy.assign(text, length);
    } catch (...) {
        std::free(text);
        throw;
    }
    std::free(text);
    return copy;
}

inline std::string textContent(DomNodeRecord *node, int32_t mode) {
    size_t length = 0;
    char *text = torvTextContent(node, mode, &length);
    return takeText(text, length);
}

} // namespace detail

/* The text with its character references decoded into UTF-8; anything that is no reference
 * stays as it is. Throws std::bad_alloc when memory runs short. */
inline std::string decodeReferences(std::string_view text,
                                    ReferenceRules rules = ReferenceRules::html) {
    size_t length = 0;
    char *decoded = torvTextDecode(text.data(), text.size(), static_cast<int32_t>(rules), &length);
    return detail::takeText(decoded, length);
}

/* Text of your own made safe for a text node ("&", "<" and ">" as references) or for an
 * attribute value (also '"'). The serializer writes values as they are, so store the escaped
 * form, and decodeReferences (with the matching rules) reads a parsed copy back as the original:
 *
 *   node.append(torv::createText(torv::escapeText("fish & chips")));
 *   element.setAttribute("title", torv::escapeAttribute("say \"hi\""));
 *
 * Throws std::bad_alloc when memory runs short. */
inline std::string escapeText(std::string_view text) {
    size_t length = 0;
    char *escaped = torvTextEscape(text.data(), text.size(), &length);
    return detail::takeText(escaped, length);
}
inline std::string escapeAttribute(std::string_view value) {
    size_t length = 0;
    char *escaped = torvTextEscapeAttribute(value.data(), value.size(), &length);
    return detail::takeText(escaped, length);
}

inline std::string Node::text() const {
    return detail::textContent(record_, TORV_TEXT_HTML);
}
inline std::string Node::text(ReferenceRules rules) const {
    return detail::textContent(record_, static_cast<int32_t>(rules));
}
inline std::string Node::rawText() const {
    return detail::textContent(record_, TORV_TEXT_RAW);
}

} // namespace torv

#endif /* TORV_TORV_HPP */
