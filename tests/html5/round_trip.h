// Parse, serialize, parse again: the second tree must be the first wherever the HTML standard's
// serialization promises it. Shared by the round-trip fuzz target and the conformance test.
//
// Left out, each because the written markup reads back differently by the HTML standard's own
// rules (only the trees that hold such a node; everything else is compared):
// - a pre, listing or textarea whose first child is a text starting with a line feed: the parser
//   drops the line feed right after such a start tag, and the serializer does not add one;
// - a plaintext element: nothing ends it, so its end tag and all that follows read back as its
//   text;
// - an element nested where its own start tag closes an open element or is ignored, read with
//   its ancestors as the stack of open elements ("in body": p in p within button scope, a in a
//   after the last marker, li in li, headings in headings, nested forms, select in select, ...):
//   foster parenting and the adoption agency nest elements so, and the markup reads back as
//   siblings;
// - an element below a foreign element that is no HTML integration point (or at the top of a
//   fragment in a foreign context) whose start tag reads there in another namespace: foster
//   parenting puts HTML elements and svg there;
// - a script, style, xmp, iframe, noembed, noframes or (scripting on) noscript element whose text
//   followed by its end tag does not read back as that text alone: a script whose text leaves
//   the tokenizer inside "<!--<script>" swallows its end tag;
// - an element other than noframes after a frameset in the html element: reconstructing the
//   active formatting elements after the frameset's end tag puts one there, and the modes after
//   a frameset ignore its start tag;
// - a selectedcontent element that does not hold a copy of the option its select shows: the
//   parser copies that option's contents as the option closes, again for the written markup;
// - a text or attribute value holding a carriage return (only a character reference makes one):
//   it is written as it is, and the input stream reads it as a line feed;
// - a DOCTYPE whose public or system identifier or whose errors set the document's mode: only its
//   name is written, so the mode of the second parse can differ (the identifiers themselves are
//   not compared);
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
    // Both trees, one line per node, also when the tree is left out: a rule that leaves out
    // trees that read back the same is broader than it needs to be.
    std::string first;
    std::string second;
};

RoundTrip roundTrip(std::string_view input, const ParseSetup &setup);

} // namespace torv_test
