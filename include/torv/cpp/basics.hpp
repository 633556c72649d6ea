/*
 * torv for C++, part of <torv/torv.hpp>: include that header, not this one.
 *
 * The C++ names for the C library's constants, strings for the C calls, typed-value
 * conversions and the iterator over sibling chains and result lists.
 */
#ifndef TORV_CPP_BASICS_HPP
#define TORV_CPP_BASICS_HPP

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
#include <torv/html5.h>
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
    /* Only in trees of the HTML standard's parser (torv/html5.h): the DOCTYPE, a child of the
     * document whose name is its name and whose attributes "publicId" and "systemId" hold its
     * identifiers; and a fragment, which holds a template's contents (Node::templateContent)
     * or the result of a fragment parse. */
    documentType = DOM_NODE_TYPE_DOCUMENT_TYPE,
    documentFragment = DOM_NODE_TYPE_DOCUMENT_FRAGMENT,
};

/* An element's or attribute's namespace in a tree of the HTML standard's parser; none in the
 * other trees, for attributes in no namespace and for nodes made by the create functions. */
enum class Namespace : uint8_t {
    none = DOM_NAMESPACE_NONE,
    html = DOM_NAMESPACE_HTML,
    svg = DOM_NAMESPACE_SVG,
    mathml = DOM_NAMESPACE_MATHML,
    xlink = DOM_NAMESPACE_XLINK,
    xml = DOM_NAMESPACE_XML,
    xmlns = DOM_NAMESPACE_XMLNS,
};

/* What a Parser builds. html5: the tree a browser builds, by the HTML standard's parsing
 * algorithm (torv/html5.h), the default for HTML. html: torv's forgiving HTML tree, with its few
 * repairs, options and allow-list, which keeps the markup as written. xml: an XML tree. events:
 * nothing, events only. */
enum class Mode { html, xml, events, html5 };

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

} // namespace torv

#endif /* TORV_CPP_BASICS_HPP */
