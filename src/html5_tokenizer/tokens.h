// The tokens of the HTML standard's tokenizer ("Tokenization"), as the tokenizer hands them to
// its consumer: the tree construction, the conformance test, and later a streaming rewriter.
//
// Every string is UTF-8 and valid: the input was decoded as UTF-8 (ill-formed sequences became
// U+FFFD), CR and CR LF became LF, and character references are resolved. Strings point into the
// tokenizer's buffers or into the piece of input being fed, and live only for the call that
// hands them over.
//
// A consumer (the Sink of Tokenizer<Sink>, tokenizer.h) provides:
//
//   void startTag(TagToken &tag);              // may call switchTo() on the tokenizer
//   void endTag(TagToken &tag);
//   void characters(std::string_view text, SourceSpan source);
//       // a run of characters; adjacent runs are not merged (a consumer merges them). Never
//       // holds U+0000: in the data and CDATA section states a NUL comes as nullCharacter(),
//       // and in the other states the tokenizer has already replaced it with U+FFFD.
//   void nullCharacter(SourceSpan source);     // U+0000 in the data or CDATA section state
//   void comment(const CommentToken &comment);
//   void doctype(const DoctypeToken &doctype);
//   void endOfFile();
//   bool inForeignContent();
//       // asked at "<![CDATA[": whether the adjusted current node is an element outside the
//       // HTML namespace, which makes it a CDATA section instead of a bogus comment
#pragma once

#include "tag_names.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace torv::html5 {

// Where a token lay in the input stream: byte offsets from the first byte fed (a byte order mark
// counts), end exclusive.
struct SourceSpan {
    uint64_t begin;
    uint64_t end;
};

struct Attribute {
    std::string_view name;  // ASCII letters lowercased
    std::string_view value; // character references resolved
    SourceSpan source;      // from the name's first byte to the value's last (or the name's)
};

struct TagToken {
    TagId id;              // TagId::kUnknown for a name outside tag_names.h
    std::string_view name; // ASCII letters lowercased
    bool selfClosing;      // the tag ended in "/>"
    // In source order, each name once: a repeated attribute is dropped, as the standard says.
    const Attribute *attributes;
    size_t attributeCount;
    SourceSpan source; // "<" through ">"
};

struct CommentToken {
    std::string_view text;
    SourceSpan source;
};

struct DoctypeToken {
    std::string_view name; // ASCII letters lowercased
    std::string_view publicId;
    std::string_view systemId;
    bool hasName;     // "missing" in the standard's words when false
    bool hasPublicId;
    bool hasSystemId;
    bool forceQuirks;
    SourceSpan source;
};

// The states a consumer may switch the tokenizer to: the tree construction after a start tag
// (title, textarea, style, script, plaintext, ...), the fragment algorithm for its context, and
// the tokenizer tests for their initial states.
enum class TokenizerState : uint8_t {
    kData,
    kRcdata,
    kRawtext,
    kScriptData,
    kPlaintext,
    kCdataSection,
};

} // namespace torv::html5
