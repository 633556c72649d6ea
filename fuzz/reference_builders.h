// Plain re-statements of the two tree builders, as handlers and a divert hook on a parser without
// extension, building with the tree functions one node at a time. The fuzz targets compare the
// library's builders, which carve their nodes from shared blocks and take short cuts, with these.
#pragma once

#include "fuzz_support.h"

#include <string>
#include <torv/parser.h>

namespace torv_fuzz {

// Only the ASCII letters fold: 'A' (0x41) | 0x20 gives 'a' (0x61), while bytes from 0x80 up pass
// unchanged, whatever the locale.
inline unsigned char folded(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c;
}

// A null name equals nothing, not even another null. One end test is enough: once the folded bytes
// agree, a NUL in one string is a NUL in the other.
inline bool sameFoldedName(const char *a, const char *b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    for (;; ++a, ++b) {
        if (folded(static_cast<unsigned char>(*a)) != folded(static_cast<unsigned char>(*b))) {
            return false;
        }
        if (*a == '\0') {
            return true;
        }
    }
}

// The list itself must not be null and must end with a null pointer. A list with no names holds
// nothing, so under TORV_HTML_ALLOWED_ONLY it marks each element as escaped.
inline bool namesListHolds(const char *const *names, const char *name) {
    for (; *names != nullptr; ++names) {
        if (sameFoldedName(*names, name)) {
            return true;
        }
    }
    return false;
}

class ReferenceBuilder {
  public:
    ReferenceBuilder(int32_t type, uint32_t options, const char *const *allowList)
        : html_(type == TORV_EXTENSION_HTML), options_(options), allowList_(allowList) {
        // No handler is given for the end of a parse, so the tree stays alive for the caller to
        // compare.
        const TorvHandlerSet handlers = {onInitialize, nullptr, onBegin,  onEnd,
                                         onAttribute,  onText,  onComment};
        torvParserInitialize(&parser_, TORV_EXTENSION_NONE, &handlers, this);
        if (html_) {
            parser_.onDivert = onDivert;
        }
    }
    ~ReferenceBuilder() {
        torvParserDestroy(&parser_, 0);
        domDocumentDestroy(document_);
    }
    // The parser keeps this object's address as its context, and the destructor destroys the
    // document, so a copy would share both.
    ReferenceBuilder(const ReferenceBuilder &) = delete;
    ReferenceBuilder &operator=(const ReferenceBuilder &) = delete;

    // The tree belongs to the builder and lasts until the next parse or the destructor. The parser
    // is not initialized again between calls, so a second parse starts from the state the first
    // one left.
    DomNodeRecord *parse(std::string_view markup) {
        torvParserParseString(&parser_, markup.data(), static_cast<uint32_t>(markup.size()));
        return document_;
    }

  private:
    static ReferenceBuilder &of(void *context) { return *static_cast<ReferenceBuilder *>(context); }

    bool has(uint32_t option) const { return (options_ & option) != 0; }

    // With no current element the node goes directly below the document. Appending does not move
    // current_; only onBegin makes a new node current.
    void append(DomNodeRecord *node) {
        FUZZ_CHECK(node != nullptr);
        domNodeAppendChild(current_ != nullptr ? current_ : document_, node);
    }

    static DomNodeRecord *skipClosed(DomNodeRecord *node) {
        while (node != nullptr && node->closed) {
            node = node->parentNode;
        }
        return node;
    }

    // Called by the dispatcher through onAttribute and early by onDivert. The target is whatever
    // current_ points at, which after an end tag can be the parent or the document node itself.
    void receiveAttribute(const char *name, const char *value) {
        if (html_ ? has(TORV_HTML_IGNORE_ELEMENTS) : inInstruction_) {
            return;
        }
        if (skipNextAttribute_) {
            skipNextAttribute_ = false;
            return;
        }
        if (current_ != nullptr) {
            domElementSetAttribute(current_, name, value);
        }
    }

    static void onInitialize(TorvParserRecord *, void *context) {
        ReferenceBuilder &b = of(context);
        domDocumentDestroy(b.document_);
        b.document_ = domDocumentNew();
        // The old position points into the tree just destroyed, so it must go with it.
        b.current_ = nullptr;
        b.skipNextAttribute_ = false;
        b.inInstruction_ = false;
    }

    static void onBegin(TorvParserRecord *, void *context, const char *name) {
        ReferenceBuilder &b = of(context);
        // In XML a "?" name makes no element, and the attributes of its tag go nowhere.
        b.inInstruction_ = !b.html_ && name[0] == '?';
        if (b.html_ ? b.has(TORV_HTML_IGNORE_ELEMENTS) : b.inInstruction_) {
            return;
        }
        DomNodeRecord *element = domElementNew(name);
        b.append(element);
        if (b.html_) {
            // Without an allow-list nothing is refused. A refused element is only marked and still
            // takes its place in the tree.
            element->escaped = b.has(TORV_HTML_ALLOWED_ONLY) && b.allowList_ != nullptr &&
                               !namesListHolds(b.allowList_, name);
            element->autoclose = namesListHolds(autocloseElements, name);
        }
        // Even an autoclose element becomes current, so that its attributes can reach it; onDivert
        // is what leaves it.
        b.current_ = element;
    }

    static void onEnd(TorvParserRecord *, void *context, const char *name) {
        ReferenceBuilder &b = of(context);
        b.inInstruction_ = false;
        if (b.current_ == nullptr) {
            return;
        }
        if (!b.html_) {
            // XML end tags close the current element without comparing names. Climbing past the
            // document makes current_ null, and append then falls back to document_.
            if (name[0] != '?') {
                b.current_ = b.current_->parentNode;
            }
            return;
        }
        // The document node is no open element, whatever name an end tag spells.
        if (b.has(TORV_HTML_IGNORE_ELEMENTS) || b.current_->nodeType == DOM_NODE_TYPE_DOCUMENT) {
            return;
        }
        // Ending the innermost element also leaves the ancestors whose end tags came earlier.
        if (sameFoldedName(b.current_->nodeName, name)) {
            b.current_ = skipClosed(b.current_->parentNode);
            return;
        }
        // An end tag for an outer element only marks the nearest one of that name; current_ stays
        // inside. In "<a><b></a>t</b>u", "</a>" marks a, t still goes into b, and "</b>" skips the
        // closed a, so u lands below the document.
        for (DomNodeRecord *node = b.current_->parentNode;
             node != nullptr && node->nodeType != DOM_NODE_TYPE_DOCUMENT; node = node->parentNode) {
            if (sameFoldedName(node->nodeName, name)) {
                node->closed = 1;
                node->autoclose = 0;
                return;
            }
        }
    }

    static void onAttribute(TorvParserRecord *, void *context, const char *name,
                            const char *value) {
        of(context).receiveAttribute(name, value);
    }

    static void onText(TorvParserRecord *, void *context, const char *text) {
        ReferenceBuilder &b = of(context);
        b.inInstruction_ = false;
        // An empty text counts as blank too, since strspn gives 0 and text[0] is the NUL.
        const bool blank = text[std::strspn(text, "\t\n\r ")] == '\0';
        if (b.html_ &&
            (b.has(TORV_HTML_IGNORE_TEXT) || (b.has(TORV_HTML_IGNORE_BLANK_TEXT) && blank))) {
            return;
        }
        b.append(domTextNew(text));
    }

    static void onComment(TorvParserRecord *, void *context, const char *text) {
        ReferenceBuilder &b = of(context);
        b.inInstruction_ = false;
        if (b.html_ && b.has(TORV_HTML_IGNORE_COMMENTS)) {
            return;
        }
        b.append(domCommentNew(text));
    }

    // At the ">" that ends a tag, the attribute still pending is set before the element may be
    // left, and its second delivery by the dispatcher is dropped.
    static void onDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                         uint32_t newFlags, char *text, uint32_t length) {
        ReferenceBuilder &b = of(parser->userContext);
        // Only the step from markup to content needs the extra work; other transitions go straight
        // to the default hook.
        if ((oldFlags & TORV_FLAG_MARKUP) == 0 || (newFlags & TORV_FLAG_CONTENT) == 0) {
            _torvOnDivert(parser, nextState, oldFlags, newFlags, text, length);
            return;
        }
        bool settled = false;
        if ((oldFlags & TORV_FLAG_ATTR_NAME) != 0) {
            std::string name = text != nullptr ? text : "";
            if ((oldFlags & TORV_FLAG_SLASH) != 0 && !name.empty() && name.back() == '/') {
                name.pop_back(); // the slash of "/>" is no part of the name
            }
            // A lone "/" leaves an empty name and sets nothing, yet the attribute still counts as
            // settled.
            if (text != nullptr && !name.empty()) {
                b.receiveAttribute(name.c_str(), "");
            }
            settled = true;
        } else if ((oldFlags & (TORV_FLAG_ATTR_VALUE | TORV_FLAG_QUOTED)) != 0) {
            const char *name = parser->lastAttributeName ? parser->lastAttributeName : "";
            b.receiveAttribute(name, text != nullptr ? text : "");
            settled = true;
        }
        if (settled) {
            b.skipNextAttribute_ = true;
        }
        // In "<br class=x>" class is set on br first and then current_ moves to the parent.
        // Without the skip flag, the dispatcher's own delivery would put class on the parent.
        if (b.current_ != nullptr && (b.current_->autoclose || b.current_->closed)) {
            b.current_ = skipClosed(b.current_->parentNode);
        }
        _torvOnDivert(parser, nextState, oldFlags, newFlags, text, length);
        // If the dispatcher delivered no attribute the flag is still set, and would swallow the
        // first one of the next tag.
        b.skipNextAttribute_ = false;
    }

    bool html_;
    uint32_t options_;
    // Borrowed from the caller, and read at each begin tag, so it must outlive the parses.
    const char *const *allowList_;
    TorvParserRecord parser_{};
    DomNodeRecord *document_ = nullptr;
    // Points into document_ and owns nothing; null until an element is begun.
    DomNodeRecord *current_ = nullptr;
    bool skipNextAttribute_ = false;
    bool inInstruction_ = false;
};

// Flags print in the order autoclose, closed, escaped, so "010" is a closed element. Attributes
// print in list order, so a different order counts as a difference.
inline std::string describe(const DomNodeRecord *node) {
    std::string text = std::to_string(node->nodeType) + " " +
                       (node->nodeName ? node->nodeName : "(null)") + " \"" +
                       (node->nodeValue ? node->nodeValue : "(null)") + "\" flags " +
                       std::to_string(node->autoclose) + std::to_string(node->closed) +
                       std::to_string(node->escaped);
    for (const DomNodeRecord *a = node->attributes; a != nullptr; a = a->nextSibling) {
        text += std::string(" ") + (a->nodeName ? a->nodeName : "(null)") + "=" +
                (a->nodeValue ? a->nodeValue : "(null)");
    }
    return text;
}

// Walks both trees together and aborts at the first node that differs.
inline void checkSameTree(const DomNodeRecord *actual, const DomNodeRecord *expected) {
    const DomNodeRecord *a = actual;
    const DomNodeRecord *e = expected;
    while (a != nullptr && e != nullptr) {
        checkSame(describe(a), describe(e), "node");
        checkSame(a->firstChild ? "children" : "leaf", e->firstChild ? "children" : "leaf",
                  describe(a).c_str());
        // The check above has shown that both nodes have children or neither has, so both can step
        // down together.
        if (a->firstChild != nullptr) {
            a = a->firstChild;
            e = e->firstChild;
            continue;
        }
        // Climbs by parent links instead of recursion, so deep trees cost no stack. Each level
        // left must be the last sibling in both trees.
        while (a != actual && a->nextSibling == nullptr) {
            checkSame(e->nextSibling ? "sibling" : "last", "last", describe(a).c_str());
            a = a->parentNode;
            e = e->parentNode;
        }
        // Back at the starting node the walk is over; siblings of the two roots are not compared.
        if (a == actual) {
            return;
        }
        checkSame("sibling", e->nextSibling ? "sibling" : "last", describe(a).c_str());
        a = a->nextSibling;
        e = e->nextSibling;
    }
    // Reached when a root is null: two nulls are equal, one alone is a failure.
    FUZZ_CHECK(a == nullptr && e == nullptr);
}

} // namespace torv_fuzz
