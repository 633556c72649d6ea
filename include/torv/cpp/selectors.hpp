/*
 * torv for C++, part of <torv/torv.hpp>: include that header, not this one.
 *
 * CSS selectors: Selector, SelectorError, and Node::select, selectFirst and matches.
 */
#ifndef TORV_CPP_SELECTORS_HPP
#define TORV_CPP_SELECTORS_HPP

#include <torv/cpp/node.hpp>

namespace torv {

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
 * unless flagged i; the other modes use HTML's rules. On a tree of the HTML standard's parser
 * values compare as stored and SVG and MathML names as written, as in a browser. */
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

} // namespace torv

#endif /* TORV_CPP_SELECTORS_HPP */
