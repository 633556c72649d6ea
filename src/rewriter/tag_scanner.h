// A scanner that finds what the HTML standard's tokenizer would make of the input without
// making the tokens: where each tag, comment, DOCTYPE and CDATA section begins and ends, and
// each tag's name. It follows the same states (tags with their quoted attribute values, the
// comment and markup declaration states, RCDATA, RAWTEXT, script data with its escapes,
// PLAINTEXT), but reads no attribute, decodes no text and copies nothing. The rewriter uses it
// while only element handlers are set: a tag whose attributes matter is tokenized on its own
// bytes then.
//
// It reads a contiguous range at a time and stops before a token the range ends in, so the
// caller hands that token's bytes back with more after them; the state at a token's start is
// all it keeps between ranges.
#pragma once

#include "../html5_tokenizer/tokens.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace torv::rewriter {

// What the scanner finds, in order.
struct ScannedTag {
    uint64_t begin;           // "<"
    uint64_t end;             // after ">"
    std::string_view rawName; // as written: the bytes after "<" or "</"
    size_t readable;          // bytes that may be read from rawName.data() on: more than its size
    bool endTag;
    bool selfClosing;
    // A byte the tokenizer would change is in the tag (NUL, CR, non-ASCII): only the tokenizer
    // gives its name and attributes.
    bool unusual;
};

class ScanListener {
  public:
    // Bytes that are text in the current state; blank tells whether they hold only blanks
    // (references that stand for blanks included), for the text that opens a body.
    virtual void scannedText(uint64_t begin, uint64_t end, const char *bytes) = 0;
    virtual void scannedTag(const ScannedTag &tag) = 0;
    // A comment, DOCTYPE, CDATA section or bogus comment: nothing a tree's elements see.
    virtual void scannedOther(uint64_t begin, uint64_t end) = 0;
    // Asked at "<![CDATA[": whether it opens a CDATA section (in SVG or MathML content).
    virtual bool scannedInForeignContent() = 0;

  protected:
    ~ScanListener() = default;
};

class TagScanner {
  public:
    explicit TagScanner(ScanListener &listener) : listener_(listener) {}

    // After a start tag: the state the tokenizer would go on in (set by the caller from the
    // nesting), with the tag's lowercased name for the end tag that ends raw text.
    void switchTo(html5::TokenizerState state, std::string_view name);

    // Scans bytes[0, length), which start at stream offset base; returns how many were settled
    // (the rest begin a token that goes on past them, unless final).
    size_t scan(const char *bytes, size_t length, uint64_t base, bool final);
    // Scanning stops after the token being read (a failure).
    void stop() { stopped_ = true; }
    // Whether the listener hears of text: it may stop wanting it.
    void reportText(bool wanted) { textWanted_ = wanted; }

  private:
    enum class Mode : uint8_t {
        data,
        rcdata,
        rawtext,
        script,
        scriptEscaped,
        scriptDoubleEscaped,
        plaintext
    };

    // Each returns where scanning goes on, or null when the token runs past the end.
    const char *tagAt(const char *at, bool endTag);
    const char *markupDeclarationAt(const char *at);
    const char *rawTextAt(const char *at);
    const char *scriptAt(const char *at);
    bool appropriateEndTagAt(const char *at) const;
    const char *tagFound(const char *at, const char *end, const char *nameStart,
                         const char *nameEnd, bool endTag, bool selfClosing, bool unusual);
    void text(const char *from, const char *to) {
        if (textWanted_) {
            listener_.scannedText(base_ + static_cast<uint64_t>(from - begin_),
                                  base_ + static_cast<uint64_t>(to - begin_), from);
        }
    }

    ScanListener &listener_;
    Mode mode_ = Mode::data;
    char lastStartTag_[16] = {}; // script, style, textarea, title, ... fit
    size_t lastStartTagLength_ = 0;

    // The range being scanned.
    const char *begin_ = nullptr;
    const char *end_ = nullptr;
    uint64_t base_ = 0;
    bool final_ = false;
    const char *pending_ = nullptr; // where the token that the range ends in starts
    bool stopped_ = false;
    bool textWanted_ = true;
};

} // namespace torv::rewriter
