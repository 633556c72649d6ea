// The HTML standard's tokenizer ("Tokenization"): UTF-8 bytes in, tokens (tokens.h) out to a
// consumer known at compile time. Input may be fed in pieces split at any byte; the tokens are
// those of one piece holding everything (runs of characters may be cut differently).
//
//   Tokenizer<Sink> tokenizer(sink);
//   tokenizer.feed(bytes, size); ... tokenizer.finish();
//
// Nothing recurses; memory grows with the longest token, never with the document. Allocation
// failure makes feed() or finish() return false, after which the tokenizer ignores its input.
#pragma once

#include "tokens.h"

namespace torv::html5 {

template <class Sink>
class Tokenizer;

// Public interface, implemented in tokenizer_impl.h:
//
//   explicit Tokenizer(Sink &sink);
//   void switchTo(TokenizerState state);          // for the next byte on
//   void setLastStartTag(std::string_view name);  // the "appropriate end tag" before any start tag
//   bool feed(const char *bytes, size_t length);  // false: out of memory
//   bool finish();                                // the end of the input: pending tokens, EOF

} // namespace torv::html5
