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
 *
 * Errors: std::bad_alloc when the library cannot get memory for a parser, a result list, a typed
 * value or a serialized string; std::system_error when a file cannot be opened or read. What the
 * C library does silently when memory runs short inside a parse, an edit or a serialization
 * (text dropped, an edit not made, markup cut after its last whole piece) is not turned into an
 * exception.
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
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <torv/dom.h>
#include <torv/parser.h>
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

// Walks a chain of Link records forward, yielding the node each one holds.
template <class Link, class Value>
class ChainIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;

    ChainIterator() noexcept = default;
    explicit ChainIterator(Link *link) noexcept : link_(link) {}
    Value operator*() const noexcept { return Value(nodeOf(link_)); }
    ChainIterator &operator++() noexcept {
        link_ = nextOf(link_);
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
    Link *link_ = nullptr;
};

} // namespace detail

class NodeList;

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

    /* Stores a value: strings unchanged, numbers in decimal ("%f" for floating point), Bytes as
     * base64. A C string literal is stored as a string. */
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
    /* Ends the parse begun last (nothing when none is open) and returns the document: the
     * deinitialize handler runs and the parser releases its saved names and the text collected
     * after the last tag, which is never delivered. */
    Node end() {
        if (state_->open) {
            state_->open = false;
            if (record_->handlers.deinitialize != nullptr) {
                record_->handlers.deinitialize(record_, record_->userContext);
            }
            releaseParseStrings();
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
                state_->open = false;
                releaseParseStrings();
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

    // The library's own driver releases the strings it allocated: an empty parse with the two
    // framing handlers set aside does exactly that and nothing else.
    void releaseParseStrings() noexcept {
        const TorvInitializeHandler initialize = record_->handlers.initialize;
        const TorvDeinitializeHandler deinitialize = record_->handlers.deinitialize;
        record_->handlers.initialize = nullptr;
        record_->handlers.deinitialize = nullptr;
        torvParserParseString(record_, "", 0);
        record_->handlers.initialize = initialize;
        record_->handlers.deinitialize = deinitialize;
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

} // namespace torv

#endif /* TORV_TORV_HPP */
