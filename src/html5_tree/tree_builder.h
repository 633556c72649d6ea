// The HTML standard's tree construction ("Tree construction"): the consumer of the tokenizer's
// tokens (tokens.h) that builds a tree of DomNodeRecord nodes carved from a node arena. One
// object per document; the insertion modes live in the mode_*.cpp files beside this one, the
// stack of open elements in open_elements.*, the active formatting elements with the adoption
// agency in formatting_elements.cpp, node creation and insertion in node_insertion.cpp.
//
// Every handler of an insertion mode returns whether the token is to be reprocessed in the
// (possibly new) current mode, so that "reprocess the token" is a loop, not a call chain.
// Allocation failure sets failed_: the token being processed finishes without the nodes that
// could not be made, and every later token is ignored.
#pragma once

#include "../dom/node_arena.h"
#include "../html5_tokenizer/tokens.h"
#include "../selectors/growable.h"
#include "open_elements.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <torv/dom.h>

namespace torv::html5 {

enum class InsertionMode : uint8_t {
    kInitial,
    kBeforeHtml,
    kBeforeHead,
    kInHead,
    kInHeadNoscript,
    kAfterHead,
    kInBody,
    kText,
    kInTable,
    kInTableText,
    kInCaption,
    kInColumnGroup,
    kInTableBody,
    kInRow,
    kInCell,
    kInTemplate,
    kAfterBody,
    kInFrameset,
    kAfterFrameset,
    kAfterAfterBody,
    kAfterAfterFrameset,
};

enum class TokenKind : uint8_t { kStartTag, kEndTag, kCharacters, kComment, kDoctype, kEndOfFile };

// A token as the insertion modes see it. Characters come as runs; U+0000 in the data state is a
// run of its one NUL byte (no other run holds one).
struct Token {
    TokenKind kind;
    TagToken *tag;         // start and end tags
    std::string_view text; // characters and comments
    const DoctypeToken *doctype;

    bool isStart(TagId id) const { return kind == TokenKind::kStartTag && tag->id == id; }
    bool isEnd(TagId id) const { return kind == TokenKind::kEndTag && tag->id == id; }
};

// Where a node goes: under parent, before `before` (null: as the last child).
struct InsertionLocation {
    DomNodeRecord *parent;
    DomNodeRecord *before;
};

// The list of active formatting elements holds at most this many elements after its last marker:
// a formatting element pushed beyond it drops the earliest, as the Noah's Ark clause drops the
// earliest of four identical ones. It bounds what one token can reopen (a million formatting
// elements left open would otherwise be copied again for every paragraph after them).
constexpr size_t kMaxFormattingElements = 100;

// The adoption agency reaches at most this many elements down the stack of open elements: the
// end tag of a formatting element that lies deeper is ignored. The standard's algorithm walks
// and rearranges the stack down to the formatting element, so without a reach a formatting
// element left open under many others makes each of its end tags cost the whole depth.
constexpr size_t kAdoptionAgencyReach = 256;

// A FormattingEntry's signature not made yet.
constexpr uint32_t kNoSignature = 0;

struct FormattingEntry {
    DomNodeRecord *node; // null: a marker
    TagId id;
    // formattingSignature(node), or kNoSignature until an entry of the same element needs it:
    // entries that differ in it are not identical.
    uint32_t signature;
};

// A hash of an element's name and attributes that does not depend on their order; never
// kNoSignature.
uint32_t formattingSignature(const DomNodeRecord *element);

enum class QuirksMode : uint8_t { kNoQuirks, kQuirks, kLimitedQuirks };

// Lets the tree switch the tokenizer's state without knowing its type.
struct TokenizerControl {
    void *tokenizer;
    void (*switchTo)(void *tokenizer, TokenizerState state);
};

class TreeBuilder {
  public:
    // A builder for a whole document (context null), or for a fragment whose context element is
    // named contextName in contextNamespace. The arena outlives the builder.
    TreeBuilder(dom::NodeArena *arena, bool scripting);
    TreeBuilder(const TreeBuilder &) = delete;
    TreeBuilder &operator=(const TreeBuilder &) = delete;

    // Makes the document (or fragment) node and the starting state; false when memory is short.
    bool start(TokenizerControl control, const char *contextName, uint8_t contextNamespace);
    // The document, complete after endOfFile; the builder lets go of it.
    DomNodeRecord *document() const { return document_; }
    // Nodes the tree construction removed from the tree (a body replaced by a frameset, the old
    // contents of a selectedcontent, a text whose long string was merged into a new node), kept
    // so that the document's release frees them too: the caller links it under the document just
    // before releasing it. Null when there are none.
    DomNodeRecord *discarded() const { return discarded_; }
    bool failed() const { return failed_; }
    // Ends the tree as the end of the input does, for a parse the tokenizer stopped early (out
    // of memory): every element leaves the stack. Nothing happens after endOfFile.
    void finishTree() { stopParsing(); }

    // The tokenizer's consumer (tokens.h).
    void startTag(TagToken &tag);
    void endTag(TagToken &tag);
    // Inline so that the tokenizer drops the span it would compute for nothing.
    void characters(std::string_view text, SourceSpan) { characterRun(text); }
    void nullCharacter(SourceSpan source);
    void comment(const CommentToken &comment);
    void doctype(const DoctypeToken &doctype);
    void endOfFile();
    bool inForeignContent() const;

  private:
    // ---- Dispatch (tree_builder.cpp)
    void characterRun(std::string_view text);
    void dispatch(Token &token);
    bool inBodyOfHtml() const;
    // Processes the token in the current mode, again while the mode's handler asks for it.
    void reprocess(Token &token);
    bool processIn(InsertionMode mode, Token &token);
    bool useForeignContentRules(const Token &token) const;
    const OpenElement &adjustedCurrentNode() const;
    void switchTokenizer(TokenizerState state) { tokenizer_.switchTo(tokenizer_.tokenizer, state); }
    void resetInsertionMode();
    void stopParsing();

    // ---- Insertion modes (mode_*.cpp)
    bool initial(Token &token);
    bool beforeHtml(Token &token);
    bool beforeHead(Token &token);
    bool inHead(Token &token);
    bool inHeadNoscript(Token &token);
    bool afterHead(Token &token);
    bool inBody(Token &token);
    inline void inBodyCharacters(std::string_view text); // a run without U+0000
    bool inBodyStartTag(Token &token);
    bool inBodyEndTag(Token &token);
    bool inBodyOtherEndTag(const TagToken &tag);
    bool text(Token &token);
    bool inTable(Token &token);
    bool inTableText(Token &token);
    bool inCaption(Token &token);
    bool inColumnGroup(Token &token);
    bool inTableBody(Token &token);
    bool inRow(Token &token);
    bool inCell(Token &token);
    bool inTemplate(Token &token);
    bool afterBody(Token &token);
    bool inFrameset(Token &token);
    bool afterFrameset(Token &token);
    bool afterAfterBody(Token &token);
    bool afterAfterFrameset(Token &token);
    bool foreignContent(Token &token);

    // Shared steps of the modes. The two for characters handle the run's leading whitespace
    // and return true when nothing else is left: the first inserts it, the second processes it
    // by the in body rules.
    bool insertLeadingWhitespace(Token &token);
    bool leadingWhitespaceInBody(Token &token);
    void insertHeadOnly(); // "insert an HTML element for a start tag named head"
    void startRawText(TagToken &tag, TokenizerState state);
    bool inTableAnythingElse(Token &token);
    void flushTableText();
    void closeCell();
    void clearStackBackToTableContext();
    void clearStackBackToTableBodyContext();
    void clearStackBackToTableRowContext();
    void closePElement();
    // "If the stack of open elements has a p element in button scope, then close a p element",
    // the first step of many start tags in body.
    void closeParagraphInButtonScope() {
        if (open_.hasInScope(TagId::kP, Scope::kButton)) {
            closePElement();
        }
    }
    void popUntilHtml(TagId id);
    void popUntilHtmlOneOf(uint16_t set);
    void generateImpliedEndTags(TagId except = TagId::kUnknown);
    void generateImpliedEndTagsThoroughly();
    void mergeAttributes(DomNodeRecord *element, const TagToken &tag);
    void doctypeQuirks(const DoctypeToken &doctype);
    void pushTemplateMode(InsertionMode mode);
    void popTemplateMode();

    // ---- Stack (tree_builder.cpp): every pop goes through here, for selectedcontent.
    void popCurrent();
    void popped(const OpenElement &element);
    bool pushOpen(OpenElement element);
    const OpenElement &current() const { return open_.top(); }

    // ---- Nodes (node_insertion.cpp)
    DomNodeRecord *createElement(const TagToken &tag, uint8_t ns);
    DomNodeRecord *carveElement(std::string_view name, uint8_t ns);
    bool addAttribute(DomNodeRecord *element, DomNodeRecord **last, std::string_view name,
                      std::string_view value, uint8_t ns);
    InsertionLocation appropriateLocation(const OpenElement *overrideTarget = nullptr) const;
    InsertionLocation locationInside(DomNodeRecord *parent) const;
    // Inserts an element for the token at the appropriate place and pushes it; the entry, or
    // null when memory ran short.
    const OpenElement *insertElement(const TagToken &tag, uint8_t ns);
    const OpenElement *insertHtmlElement(const TagToken &tag) {
        return insertElement(tag, DOM_NAMESPACE_HTML);
    }
    // An element that takes no children (a void one, a col, a frame) is popped as soon as it is
    // inserted.
    void insertHtmlElementAndPop(const TagToken &tag) {
        if (insertHtmlElement(tag) != nullptr) {
            popCurrent();
        }
    }
    const OpenElement *insertForeignElement(TagToken &tag, uint8_t ns);
    void insertAt(const InsertionLocation &location, DomNodeRecord *node);
    void insertCharacters(std::string_view text);
    void insertComment(std::string_view text, const InsertionLocation &location);
    void insertComment(std::string_view text) { insertComment(text, appropriateLocation()); }
    // Makes the pending characters a node (most calls find none pending).
    void flushText() {
        if (!text_.empty()) {
            flushPendingText();
        }
    }
    void flushPendingText();
    // Room for a new string of node's, `bytes` long with its NUL, kept with the document: in
    // node's slab when it has room, else in a block of its own. Null when memory is short.
    char *carveStringFor(const DomNodeRecord *node, size_t bytes);
    void unlink(DomNodeRecord *node);
    void appendChild(DomNodeRecord *parent, DomNodeRecord *node);
    void discard(DomNodeRecord *node);
    DomNodeRecord *cloneElement(const DomNodeRecord *element);
    void markFailed() { failed_ = true; }
    void maybeCloneOptionIntoSelectedContent(DomNodeRecord *option);

    // ---- Active formatting elements (formatting_elements.cpp)
    void pushFormatting(DomNodeRecord *node, TagId id);
    void insertMarker();
    void clearFormattingToLastMarker();
    void reconstructFormatting();
    ptrdiff_t formattingIndexOf(const DomNodeRecord *node) const;
    void removeFormattingAt(size_t index);
    // The adoption agency algorithm; false when the token is to be handled as "any other end
    // tag" instead.
    bool adoptionAgency(const TagToken &tag);
    // The last formatting element named id after the last marker, or -1.
    ptrdiff_t formattingAfterMarker(TagId id) const;

    dom::NodeArena *arena_;
    DomNodeRecord *document_ = nullptr;
    DomNodeRecord *discarded_ = nullptr;
    TokenizerControl tokenizer_{};

    OpenElements open_;
    selectors::Growable<FormattingEntry> formatting_;
    selectors::Growable<InsertionMode> templateModes_;
    InsertionMode mode_ = InsertionMode::kInitial;
    InsertionMode originalMode_ = InsertionMode::kInitial;
    DomNodeRecord *head_ = nullptr;
    DomNodeRecord *form_ = nullptr;
    OpenElement context_{nullptr, TagId::kUnknown, 0};
    bool fragment_ = false;
    bool contextIsForm_ = false;
    bool scripting_;
    bool framesetOk_ = true;
    bool fosterParenting_ = false;
    bool ignoreLinefeed_ = false;
    bool sawSelectedContent_ = false;
    bool failed_ = false;
    QuirksMode quirks_ = QuirksMode::kNoQuirks;

    // Characters not yet made into a node: they go at textLocation_, into textMergeInto_ (a
    // text node already there) when it is set.
    selectors::Growable<char> text_;
    InsertionLocation textLocation_{nullptr, nullptr};
    DomNodeRecord *textMergeInto_ = nullptr;

    // What maybeCloneOptionIntoSelectedContent knows of the select it last met.
    struct SelectState {
        DomNodeRecord *select;
        const DomNodeRecord *firstOption;
        const DomNodeRecord *lastSelected;
        DomNodeRecord *selectedContent;
    };
    SelectState selectState_{};

    // "Pending table character tokens" of the in table text mode.
    selectors::Growable<char> tableText_;
    bool tableTextHasNonSpace_ = false;
};

inline bool isAsciiWhitespace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
}

// The length of the run's leading whitespace.
inline size_t leadingWhitespace(std::string_view text) {
    size_t length = 0;
    while (length < text.size() && isAsciiWhitespace(text[length])) {
        ++length;
    }
    return length;
}

// Inline: the entry for text calls it for most runs of a document.
inline void TreeBuilder::inBodyCharacters(std::string_view text) {
    reconstructFormatting();
    insertCharacters(text);
    if (framesetOk_ && leadingWhitespace(text) != text.size()) {
        framesetOk_ = false;
    }
}

} // namespace torv::html5
