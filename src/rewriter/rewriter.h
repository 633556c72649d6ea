// The streaming rewriter behind torv/rewrite.h: the HTML standard's tokenizer reads the pieces,
// StreamNesting follows the open elements, a StreamMatcher per selector decides matches at each
// start tag, and the output is the input's own bytes (found by each token's source span) except
// where a handler changed something.
//
// Bytes of the input from `written_` on are not decided yet: those of earlier pieces are kept in
// `held_`, those of the piece being read are read where they are. Everything before a token's
// start is decided when the token comes, so held_ holds the token the tokenizer is in the middle
// of, or a text a text handler has not seen yet.
#pragma once

#include "../html5_tokenizer/tokenizer_impl.h"
#include "../selectors/growable.h"
#include "stream_matcher.h"
#include "stream_nesting.h"
#include "stream_selector.h"
#include "tag_scanner.h"

#include <cstdint>
#include <string_view>
#include <torv/rewrite.h>

namespace torv::rewriter {

using selectors::Growable;

// A string in one of the rewriter's arenas.
struct Piece {
    uint32_t offset;
    uint32_t length;
};

// One attribute of the start tag being handled, as handlers have left it.
struct EditedAttribute {
    Piece name;        // in edits_
    Piece value;       // in edits_
    uint64_t rawBegin; // its bytes in the input while unchanged
    uint64_t rawEnd;
    bool changed;
    bool removed;
    bool keepsRawName; // set on an attribute of the tag: its name stays as written
};

// Where the content that replaces an element's content goes, beside TORV_REWRITER_BEFORE ...
constexpr int32_t kReplacedContent = 4;

// What goes where around an element, kept until its end.
struct Insertion {
    uint32_t frame; // the depth of the element it belongs to
    int32_t where;
    Piece content; // in inserts_, as markup
};

struct EndTagHandlerEntry {
    uint32_t frame;
    TorvRewriterEndTagHandler handler;
    void *context;
};

class Rewriter;

// The sink of the tokenizer that reads one tag on its own (rewrite_scanning.cpp).
struct TagCapture {
    Rewriter *rewriter;
    void startTag(html5::TagToken &tag);
    void endTag(html5::TagToken &tag) { startTag(tag); }
    void characters(std::string_view, html5::SourceSpan) {}
    void nullCharacter(html5::SourceSpan) {}
    void comment(const html5::CommentToken &) {}
    void doctype(const html5::DoctypeToken &) {}
    void endOfFile() {}
    bool inForeignContent() { return false; }
};

} // namespace torv::rewriter

struct TorvRewriterElement {
    torv::rewriter::Rewriter *rewriter;
};
struct TorvRewriterEndTag {
    torv::rewriter::Rewriter *rewriter;
};
struct TorvRewriterText {
    torv::rewriter::Rewriter *rewriter;
};
struct TorvRewriterComment {
    torv::rewriter::Rewriter *rewriter;
};
struct TorvRewriterDoctype {
    torv::rewriter::Rewriter *rewriter;
};
struct TorvRewriterDocumentEnd {
    torv::rewriter::Rewriter *rewriter;
};

namespace torv::rewriter {

class Rewriter final : public NestingListener, private ScanListener {
  public:
    Rewriter(TorvRewriterOutputFunction output, void *context, uint32_t options);
    Rewriter(const Rewriter &) = delete;
    Rewriter &operator=(const Rewriter &) = delete;
    ~Rewriter();

    // ----- set up (rewrite_input.cpp) -----
    bool addElementHandler(const char *selector, TorvRewriterElementHandler handler, void *context,
                           DomSelectorErrorRecord *error);
    bool addTextHandler(const char *selector, TorvRewriterTextHandler handler, void *context,
                        DomSelectorErrorRecord *error);
    bool addCommentHandler(const char *selector, TorvRewriterCommentHandler handler, void *context,
                           DomSelectorErrorRecord *error);
    bool addDoctypeHandler(TorvRewriterDoctypeHandler handler, void *context);
    bool addEndHandler(TorvRewriterEndHandler handler, void *context);

    // ----- input (rewrite_input.cpp) -----
    bool feed(const char *bytes, size_t length);
    bool finish();
    int32_t status() const { return status_; }
    const char *message() const { return message_; }
    size_t largestHeld() const { return largestHeld_; }

    // ----- the tokenizer's sink (rewrite_tokens.cpp) -----
    void startTag(html5::TagToken &tag);
    void endTag(html5::TagToken &tag);
    void characters(std::string_view text, html5::SourceSpan source);
    void nullCharacter(html5::SourceSpan source);
    void comment(const html5::CommentToken &comment);
    void doctype(const html5::DoctypeToken &doctype);
    void endOfFile();
    bool inForeignContent() { return nesting_.inForeignContent(); }

    // ----- the scanner's listener, while only element handlers are set (rewrite_scanning.cpp)
    void scannedText(uint64_t begin, uint64_t end, const char *bytes) override;
    void scannedTag(const ScannedTag &tag) override;
    void scannedOther(uint64_t begin, uint64_t end) override;
    bool scannedInForeignContent() override { return nesting_.inForeignContent(); }
    void captureTag(const html5::TagToken &tag);
    void tagAsToken(const ScannedTag &scanned, html5::TagId id);

    // ----- the nesting's listener (rewrite_elements.cpp) -----
    bool elementOpened(OpenElement &element, const html5::TagToken *tag) override;
    bool elementClosed(const OpenElement &element, bool byEndTag) override;

    // ----- what handlers ask and do (rewrite_edits.cpp) -----
    std::string_view elementName() const;
    uint8_t elementNamespace() const { return element_->ns; }
    bool elementSelfClosing() const { return tag_->selfClosing; }
    bool elementCanHaveContent() const { return canHaveContent_; }
    html5::SourceSpan elementSource() const { return tag_->source; }
    size_t attributeCount();
    bool attributeAt(size_t index, std::string_view &name, std::string_view &value);
    const char *attributeRaw(size_t index, size_t &length);
    bool findAttribute(const char *name, std::string_view &value);
    bool setAttribute(const char *name, const char *value, size_t length);
    bool removeAttribute(const char *name);
    bool renameAttribute(const char *name, const char *newName);
    bool setElementName(const char *name);
    bool insertAtElement(int32_t where, const char *content, size_t length, int32_t kind);
    bool setElementContent(const char *content, size_t length, int32_t kind);
    bool removeElement(bool keepContent);
    bool elementRemoved() const;
    bool onEndTag(TorvRewriterEndTagHandler handler, void *context);

    std::string_view endTagName() const;
    bool endTagImplied() const { return closingTag_ == nullptr; }
    html5::SourceSpan endTagSource() const;
    bool setEndTagName(const char *name);
    bool insertAtEndTag(int32_t where, const char *content, size_t length, int32_t kind);
    bool removeEndTag();

    std::string_view textChunk() const { return {text_.data(), text_.size()}; }
    bool textLast() const { return textLast_; }
    bool textRaw() const { return textRaw_; }
    bool replaceText(const char *content, size_t length, int32_t kind);
    bool removeText();
    bool insertAtText(int32_t where, const char *content, size_t length, int32_t kind);

    std::string_view commentText() const { return comment_->text; }
    bool replaceComment(const char *content, size_t length, int32_t kind);
    bool removeComment();
    bool insertAtComment(int32_t where, const char *content, size_t length, int32_t kind);

    // 0 the name, 1 the public and 2 the system identifier, NUL-terminated; null when missing.
    const char *doctypeString(int which);
    bool removeDoctype();
    bool appendAtEnd(const char *content, size_t length, int32_t kind);

  private:
    struct Selector {
        StreamSelector compiled;
        StreamMatcher *matcher; // made when the first piece comes
    };
    struct ElementHandlerEntry {
        uint32_t selector;
        TorvRewriterElementHandler handler;
        void *context;
    };
    struct ContentHandlerEntry { // text and comments
        uint32_t selector;       // UINT32_MAX: everywhere
        void *handler;
        void *context;
    };
    // What the rewriter keeps per open element that a handler or a text or comment handler's
    // selector matched (the element is marked then); the others share their ancestor's.
    struct Frame {
        uint64_t textHandlers;    // bit i: text handler i applies inside
        uint64_t commentHandlers; // bit i: comment handler i applies inside
        uint32_t insertionBase;   // its insertions in insertions_ from here on
        uint32_t endTagHandlerBase;
        uint32_t insertsBase; // inserts_ from here on: its insertions' bytes, its new name
        Piece newName;
        bool renamed;
        bool removeTags;    // removed or unwrapped
        bool removeContent; // removed, or its content replaced
        bool removed;
        bool rawText; // its text is raw text (script, style, ...)
    };
    // The pending decisions on the text chunk, the comment or DOCTYPE being handled.
    struct TokenEdit {
        bool removed;
        bool replaced;
        Piece replacement; // in scratch_
        uint32_t beforeBase;
        uint32_t afterBase;
    };

    bool compileInto(const char *selector, DomSelectorErrorRecord *error, uint32_t &index);
    bool addContentHandler(Growable<ContentHandlerEntry> &list, const char *selector, void *handler,
                           void *context, DomSelectorErrorRecord *error);
    bool makeMatchers();

    // Scanning (rewrite_scanning.cpp).
    bool prepareScanning();
    void scanPiece(const char *bytes, size_t length);
    void finishScan();
    // The tag at [begin, end) tokenized on its own into full; false when memory ran short.
    bool tokenizeTag(uint64_t begin, uint64_t end, html5::TagToken &full);
    bool readPlainTag(const char *bytes, size_t length, uint64_t begin);
    static constexpr size_t kPlainAttributes = 32; // more go to the tokenizer
    bool attributesMatter(html5::TagId id, std::string_view name) const;
    void switchState(html5::TokenizerState state, std::string_view name);

    // Edits (rewrite_edits.cpp).
    bool editAttributes();
    size_t liveAttribute(size_t index) const;
    const char *attributeBytes(size_t at, size_t &length);
    size_t findAttributeIndex(const char *name) const;
    bool appendLowered(const char *name, Piece &piece);
    bool storeName(const char *name, Piece &piece);
    bool addInsertion(Growable<Insertion> &list, Growable<char> &arena, Insertion insertion,
                      const char *content, size_t length, int32_t kind, bool rawText);
    bool tokenInsertion(int32_t where, const char *content, size_t length, int32_t kind,
                        bool rawText);
    bool tokenReplacement(const char *content, size_t length, int32_t kind, bool rawText);

    // Output (rewrite_output.cpp).
    void emitInput(uint64_t from, uint64_t to);
    void emitBytes(const char *bytes, size_t length);
    void emitMarkup(const char *bytes, size_t length, int32_t kind, bool rawText);
    bool appendMarkup(Growable<char> &arena, const char *bytes, size_t length, int32_t kind,
                      bool rawText, Piece &piece);
    void flushOutput();
    void catchUp(uint64_t to);
    void skipTo(uint64_t to) { written_ = to > written_ ? to : written_; }
    const char *inputAt(uint64_t offset) const;
    bool contiguousInput(uint64_t from, uint64_t to, const char *&bytes);
    void keepUndecided();
    bool removing() const { return removing_ != 0; }

    // Tokens.
    void flushText(bool last);
    bool followBeforeBody(std::string_view text, uint64_t at);
    bool reachTag(const html5::TagToken &tag);
    void writeStartTag(const html5::TagToken &tag);
    bool onlyAdded(const html5::TagToken &tag, const char *bytes, size_t length) const;
    void writeStartTagEnd(Frame &frame, uint32_t depth);
    void writeEndTag(const Frame &frame, const OpenElement &element);
    void emitInsertions(uint32_t frame, int32_t where, bool reverse);
    uint64_t currentTextMask() const;
    uint64_t currentCommentMask() const;
    bool runContentHandlers(const Growable<ContentHandlerEntry> &list, uint64_t mask, int kind);
    void clearTokenEdit();
    void emitTokenEdits(uint64_t begin, uint64_t end);

    // Failure: nothing is written after it.
    void fail(int32_t status, const char *message);
    // The failure for memory running short.
    void outOfMemory();
    bool ok() const { return status_ == TORV_REWRITER_OK; }
    bool hasHandlers() const;

    TorvRewriterOutputFunction output_;
    void *outputContext_;
    uint32_t options_;
    int32_t status_ = TORV_REWRITER_OK;
    char message_[160] = "";
    bool started_ = false;
    bool finished_ = false;
    bool passThrough_ = false; // no handler at all: the input is the output

    html5::Tokenizer<Rewriter> tokenizer_;
    // While only element handlers are set: the scanner, and a tokenizer for single tags.
    bool scanning_ = false;
    TagScanner scanner_;
    TagCapture capture_{this};
    html5::Tokenizer<TagCapture> tagTokenizer_;
    uint64_t scanFrom_ = 0; // where the token the last piece ended in starts
    Growable<char> join_;   // that token's bytes with the first of the next piece
    Growable<char> scannedName_;
    uint64_t captureBase_ = 0; // the stream offset of the tag being tokenized on its own
    bool captured_ = false;
    html5::TagToken capturedTag_{};
    Growable<char> capturedStrings_;
    Growable<html5::Attribute> capturedAttributes_;
    bool attributesOmitted_ = false; // the tag being opened was read without its attributes
    // Lowercased names whose attributes some selector reads (all of them when anyAttributes_).
    bool anyAttributes_ = false;
    uint64_t attributeIds_[4] = {}; // by TagId
    Growable<char> attributeNames_; // the other names, each NUL-terminated
    StreamNesting nesting_;

    Growable<Selector *> selectors_;
    Growable<ElementHandlerEntry> elementHandlers_;
    Growable<ContentHandlerEntry> textHandlers_;
    Growable<ContentHandlerEntry> commentHandlers_;
    Growable<ContentHandlerEntry> doctypeHandlers_;
    Growable<ContentHandlerEntry> endHandlers_;
    Growable<uint8_t> matched_; // per selector, for the element being opened
    bool anyMatcher_ = false;
    uint64_t documentTextMask_ = 0;    // text handlers without a selector
    uint64_t documentCommentMask_ = 0; // comment handlers without a selector

    // Input not yet decided.
    const char *piece_ = nullptr;
    uint64_t pieceBase_ = 0;
    uint64_t pieceEnd_ = 0;
    Growable<char> held_;
    uint64_t heldBase_ = 0;
    uint64_t written_ = 0;
    size_t largestHeld_ = 0;
    // Where an element that ends now without its end tag ends: before the token being read,
    // after the blanks of a text that opens the body, or at the end of the input. While the
    // scanner reads, written_ lags behind the tokens: bytes no handler changes go out when
    // something else must, or at the end of the piece.
    uint64_t impliedAt_ = 0;

    // Output not yet handed over: bytes of the piece from pendingFrom_ to pendingTo_, or bytes
    // in out_ (never both).
    uint64_t pendingFrom_ = 0;
    uint64_t pendingTo_ = 0;
    Growable<char> out_;

    uint32_t removing_ = 0; // open elements whose content is dropped
    Growable<Frame> frames_;
    Growable<Insertion> insertions_;
    Growable<char> inserts_;
    Growable<EndTagHandlerEntry> endTagHandlers_;

    // The element a handler is looking at.
    const html5::TagToken *tag_ = nullptr;
    const OpenElement *element_ = nullptr;
    bool canHaveContent_ = false;
    bool attributesEdited_ = false;
    Growable<EditedAttribute> attributes_;
    Growable<char> edits_;  // names and values of edited attributes, new names
    Growable<char> tagRaw_; // the start tag's bytes when they lie across pieces
    uint64_t tagRawBegin_ = 0;
    const char *tagBytes_ = nullptr;
    Growable<char> rawScratch_; // an attribute's raw form as the rewriter writes it
    Growable<char> nameScratch_;

    // The end tag being read, and the one a handler is looking at.
    const html5::TagToken *currentEndTag_ = nullptr;
    const html5::TagToken *closingTag_ = nullptr;
    uint64_t closingAt_ = 0;
    uint32_t closingFrame_ = 0;
    const OpenElement *closingElement_ = nullptr;
    bool endTagRemoved_ = false;
    bool endTagRenamed_ = false;
    Piece endTagName_{};
    Growable<Insertion> endTagInsertions_;

    // Text being gathered for text handlers.
    Growable<char> text_;
    bool textActive_ = false;
    bool textHandled_ = false;
    bool textHeldOver_ = false; // a piece ended in it: the next piece says whether it goes on
    bool textLast_ = false;
    bool textRaw_ = false;
    uint64_t textBegin_ = 0;
    uint64_t textEnd_ = 0;
    uint64_t textMask_ = 0;

    // The token a text, comment or DOCTYPE handler is looking at.
    TokenEdit edit_{};
    Growable<char> scratch_;
    Growable<Insertion> tokenInsertions_;
    const html5::CommentToken *comment_ = nullptr;
    const html5::DoctypeToken *doctype_ = nullptr;
    Growable<char> doctypeStrings_;
};

} // namespace torv::rewriter
