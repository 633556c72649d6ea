// The names SVG and MathML elements and attributes take in a tree: the tokenizer lowercases
// them, and the HTML standard's tree construction gives some SVG names their mixed case back
// ("adjust SVG attributes", and the table of SVG element names in "in foreign content").
#pragma once

#include <string_view>

namespace torv::rewriter {

// The SVG element name for a lowercased tag name (the name itself when it has no other case).
std::string_view svgElementName(std::string_view lowered);

// The name of an attribute on an SVG or MathML element for its lowercased name.
std::string_view foreignAttributeName(std::string_view lowered, bool svg);

} // namespace torv::rewriter
