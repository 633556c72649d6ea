// The stack of open elements as the HTML standard's tree construction would keep it, followed
// from the tokens alone: implied html, head and body; the end tags the standard implies (p, li,
// dd/dt, option, table parts, ruby parts); end tags that close the elements inside theirs; void
// elements; SVG and MathML content with its breakouts and integration points; and the switch of
// the tokenizer to raw text after script, style, title, textarea and the like.
//
// What a stream cannot follow is left as the tokens say: misnested formatting elements (the
// adoption agency reparents nodes: here an end tag that would need it changes nothing),
// content foster-parented out of a table (here it stays inside), attributes of later html and
// body tags (ignored), and head content after the head closed (here it goes into html).
#pragma once

#include "../html5_tokenizer/tokens.h"
#include "../selectors/growable.h"

#include <cstdint>
#include <string_view>

namespace torv::rewriter {

using html5::TagId;
using html5::TagToken;
using html5::TokenizerState;

struct OpenElement {
    TagId id;             // by the lowercased name, whatever the namespace
    uint8_t ns;           // DOM_NAMESPACE_HTML, _SVG or _MATHML
    bool implied;         // no start tag in the input opened it
    bool htmlIntegration; // start tags inside follow HTML's rules (foreignObject, ...)
    bool storedName;      // its names are in the name store (else the table's, by id)
    bool marked;          // the listener's own mark
    // Whether a p is open in button scope, and an a up to the first HTML scope boundary, seen
    // from this element: the searches the start tags of blocks and of a would make.
    bool paragraphInScope;
    bool anchorInScope;
    uint32_t nameOffset; // lowercased name in the nesting's name store
    uint32_t nameLength;
    uint32_t exactOffset; // the name a tree gives it (SVG names in mixed case)
    uint32_t exactLength;
};

// Told of every element that opens and closes, in order; either may return false to stop.
class NestingListener {
  public:
    // tag: the start tag that opened it, or null for an implied element.
    virtual bool elementOpened(OpenElement &element, const TagToken *tag) = 0;
    // byEndTag: the end tag being read is this element's own.
    virtual bool elementClosed(const OpenElement &element, bool byEndTag) = 0;

  protected:
    ~NestingListener() = default;
};

// Whether the element's text is raw text: script, style, xmp, iframe, noembed, noframes,
// plaintext, and noscript when scripting.
bool holdsRawText(const OpenElement &element, bool scripting);

class StreamNesting {
  public:
    StreamNesting(NestingListener &listener, bool scripting);

    // False when memory ran short or the listener stopped. opened: whether the tag opened an
    // element (an ignored tag, such as a second body, opens none); state: where the tokenizer
    // goes on (kData unless the element holds raw text).
    bool startTag(const TagToken &tag, bool &opened, TokenizerState &state);
    // closed: whether the tag closed an element of its own (else it changes nothing or closes
    // only elements implied to end).
    bool endTag(const TagToken &tag, bool &closed);
    // The same for a tag of a known name that only opens an HTML element in the current one,
    // or only closes the current one, and whose element is quiet: false (and nothing done)
    // for any other, which then goes to startTag or endTag.
    bool openQuietly(TagId id) {
        const uint8_t traits = traits_[static_cast<size_t>(id)];
        if ((traits & kQuiet) == 0 || phase_ != Phase::inBody || stack_.empty() || failed_) {
            return false;
        }
        const OpenElement &parent = stack_[stack_.size() - 1];
        if (parent.ns != 1 || !opensPlainly(id, traits, parent)) {
            return false;
        }
        if ((traits & kVoid) != 0) {
            return true; // opened and closed at once, and no one hears of it
        }
        OpenElement element;
        element.id = id;
        element.ns = 1;
        element.implied = false;
        element.htmlIntegration = false;
        element.storedName = false;
        element.marked = false;
        element.paragraphInScope =
            id == TagId::kP || (parent.paragraphInScope && (traits & kButtonScopeEnd) == 0);
        element.anchorInScope =
            id == TagId::kA || (parent.anchorInScope && (traits & kScopeEnd) == 0);
        element.nameOffset = element.exactOffset = static_cast<uint32_t>(names_.size());
        element.nameLength = element.exactLength =
            static_cast<uint32_t>(html5::kTagNames[static_cast<size_t>(id)].size());
        failed_ = !stack_.push(element);
        return true;
    }
    bool closeQuietly(TagId id) {
        const uint8_t traits = traits_[static_cast<size_t>(id)];
        if ((traits & (kQuiet | kEndsItself)) != (kQuiet | kEndsItself) || stack_.empty() ||
            failed_) {
            return false;
        }
        const OpenElement &top = stack_[stack_.size() - 1];
        if (top.ns != 1 || top.id != id) {
            return false;
        }
        stack_.truncate(stack_.size() - 1);
        return true;
    }
    // Text that is not all blanks before the body starts opens the body.
    bool characters(std::string_view text);
    // Whether text could still open the body (so its blanks and the rest go apart).
    bool beforeBody() const { return phase_ != Phase::inBody; }
    // Whether the text would open the body: it is not all blanks, and not inside an element of
    // the head (a title, a script, ...).
    bool opensBody(std::string_view text) const;
    // Closes every element.
    bool endOfFile();

    // Whether the adjusted current node is not an HTML element (CDATA sections are then real).
    bool inForeignContent() const;

    size_t depth() const { return stack_.size(); }
    const OpenElement &at(size_t index) const { return stack_[index]; }
    const OpenElement &current() const { return stack_[stack_.size() - 1]; }
    // Known names stay in the table of names; the others are kept here.
    std::string_view nameOf(const OpenElement &element) const {
        if (!element.storedName) {
            return html5::kTagNames[static_cast<size_t>(element.id)];
        }
        return {names_.data() + element.nameOffset, element.nameLength};
    }
    std::string_view exactNameOf(const OpenElement &element) const {
        if (!element.storedName) {
            return html5::kTagNames[static_cast<size_t>(element.id)];
        }
        return {names_.data() + element.exactOffset, element.exactLength};
    }
    bool failed() const { return failed_; }

    // Elements of these ids open and close without the listener hearing of it: it has nothing
    // to do for them. By TagId, kUnknown's bit for elements of unknown names.
    void setQuiet(const uint64_t quiet[4]);

  private:
    enum class Phase : uint8_t { beforeHtml, beforeHead, inHead, afterHead, inBody };

    bool push(TagId id, std::string_view name, uint8_t ns, const TagToken *tag);
    bool pop(bool byEndTag);
    bool popUntil(size_t index, bool byEndTag);
    bool pushImplied(TagId id, std::string_view name) { return push(id, name, 1, nullptr); }
    bool generateImpliedEndTags(TagId except);
    // The index of the nearest open HTML element with that id inside the scope, or -1.
    long inScope(TagId id, bool buttonScope, bool listScope) const;
    long inTableScope(TagId id) const;
    bool closeParagraph();
    bool ensureBody(TagId id);
    bool htmlStartTag(const TagToken &tag, bool &opened, TokenizerState &state);
    bool bodyStartTag(const TagToken &tag, bool &opened, TokenizerState &state);
    bool tableStartTag(const TagToken &tag, bool &opened, bool &handled);
    bool foreignStartTag(const TagToken &tag, bool &opened);
    bool htmlEndTag(const TagToken &tag, bool &closed);
    bool closeThrough(long index, bool &closed);
    bool followsHtmlRules(const TagToken &tag) const;
    bool isHtml(const OpenElement &element, TagId id) const {
        return element.ns == 1 && element.id == id;
    }
    // The scopes an element opened in the current one sees.
    void inheritScopes(OpenElement &element) const;

    // What the fast lanes read of each TagId, a bit each.
    enum Trait : uint8_t {
        kQuiet = 1,           // the listener has nothing to do for its elements
        kPlain = 2,           // a start tag in the body only opens it in the current element
        kAfterParagraph = 4,  // the same once no p is in button scope
        kItem = 8,            // li, dd, dt
        kVoid = 16,           //
        kButtonScopeEnd = 32, // as an HTML element, where "in button scope" stops
        kScopeEnd = 64,       // as an HTML element, where "in scope" stops
        kEndsItself = 128,    // its end tag only closes it when it is the current element
    };
    bool isQuiet(TagId id) const { return (traits_[static_cast<size_t>(id)] & kQuiet) != 0; }
    // Whether a start tag of that id only opens an HTML element in parent, the current one,
    // in the body.
    bool opensPlainly(TagId id, uint8_t traits, const OpenElement &parent) const {
        if ((traits & kPlain) != 0) {
            return true;
        }
        if ((traits & kAfterParagraph) != 0) {
            return !parent.paragraphInScope;
        }
        if (id == TagId::kA) {
            return !parent.anchorInScope;
        }
        return (traits & kItem) != 0 && itemOpensPlainly(parent);
    }
    bool itemOpensPlainly(const OpenElement &parent) const;

    NestingListener &listener_;
    selectors::Growable<OpenElement> stack_;
    selectors::Growable<char> names_;
    Phase phase_ = Phase::beforeHtml;
    bool scripting_;
    bool formOpen_ = false;
    bool failed_ = false;
    uint8_t traits_[html5::kTagIdCount];
};

} // namespace torv::rewriter
