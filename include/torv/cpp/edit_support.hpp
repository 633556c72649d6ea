/*
 * torv for C++, part of <torv/torv.hpp>: include that header, not this one.
 *
 * What the editing API builds on: filtered child views, the check that keeps a node out of its
 * own subtree, and writing to a std::ostream.
 */
#ifndef TORV_CPP_EDIT_SUPPORT_HPP
#define TORV_CPP_EDIT_SUPPORT_HPP

#include <torv/cpp/basics.hpp>

namespace torv {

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

// Elements, documents and fragments (a template's contents) hold children.
inline bool holdsChildren(const DomNodeRecord *node) noexcept {
    return node->nodeType == DOM_NODE_TYPE_ELEMENT || node->nodeType == DOM_NODE_TYPE_DOCUMENT ||
           node->nodeType == DOM_NODE_TYPE_DOCUMENT_FRAGMENT;
}
// Elements, texts and comments are children anywhere, a DOCTYPE only of a document; documents,
// fragments and attributes never.
inline bool isChildKind(const DomNodeRecord *node) noexcept {
    return node->nodeType == DOM_NODE_TYPE_ELEMENT || node->nodeType == DOM_NODE_TYPE_TEXT ||
           node->nodeType == DOM_NODE_TYPE_COMMENT || node->nodeType == DOM_NODE_TYPE_DOCUMENT_TYPE;
}
inline bool mayHold(const DomNodeRecord *parent, const DomNodeRecord *child) noexcept {
    return holdsChildren(parent) && isChildKind(child) &&
           (child->nodeType != DOM_NODE_TYPE_DOCUMENT_TYPE ||
            parent->nodeType == DOM_NODE_TYPE_DOCUMENT);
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
    return parent != nullptr && child != nullptr && mayHold(parent, child) &&
           !isWithin(parent, child);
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

} // namespace torv

#endif /* TORV_CPP_EDIT_SUPPORT_HPP */
