// Parse, serialize, parse again: the second tree must be the first wherever the HTML standard's
// serialization promises it. Shared by the round-trip fuzz target and the conformance test.
//
// Left out, each because the written markup reads back differently by the HTML standard's own
// rules (only the trees that hold such a node; everything else is compared):
// - a pre, listing or textarea whose first child is a text starting with a line feed: the parser
//   drops the line feed right after such a start tag, and the serializer does not add one;
// - a plaintext element: nothing ends it, so its end tag and all that follows read back as its
//   text;
// - a form inside a form (no template between them): the parser ignores a form start tag while
//   a form is open;
// - a script, style, xmp, iframe, noembed, noframes or (scripting on) noscript element whose text
//   followed by its end tag does not read back as that text alone: a script whose text leaves
//   the tokenizer inside "<!--<script>" swallows its end tag;
// - a DOCTYPE whose public or system identifier sets the document's mode: only its name is
//   written, so the mode of the second parse can differ (the identifiers themselves are not
//   compared);
// - fragments parsed in a context whose text the tokenizer reads raw (style, script, plaintext,
//   noscript with scripting on, ...): the parsed nodes come without their context element, so
//   their texts are written escaped, and the raw context reads the escapes as they are.
// Adjacent texts compare as their concatenation: markup cannot tell where one ended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace torv_test {

struct ParseSetup {
    const char *contextName = nullptr; // null: a document
    uint8_t contextNamespace = 0;      // DOM_NAMESPACE_* of the context
    bool scripting = false;
};

struct RoundTrip {
    enum class Outcome { kSame, kExcluded, kDifferent, kOutOfMemory };
    Outcome outcome = Outcome::kSame;
    std::string exclusion; // why it is left out (kExcluded)
    std::string markup;    // the first tree serialized
    std::string first;     // both trees, one line per node, when they were compared
    std::string second;
};

RoundTrip roundTrip(std::string_view input, const ParseSetup &setup);

} // namespace torv_test
