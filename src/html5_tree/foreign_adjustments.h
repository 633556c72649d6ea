// The names the HTML standard's tree construction adjusts for SVG and MathML ("adjust SVG
// attributes", "adjust MathML attributes", "adjust foreign attributes", and the SVG tag names
// of the rules for parsing tokens in foreign content): the tokenizer lowercases every name, and
// these tables give back the case the SVG and MathML vocabularies use.
#pragma once

#include <cstdint>
#include <string_view>

namespace torv::html5 {

// The SVG element name for a lowercase one ("clippath" gives "clipPath"); the name itself when
// it needs no adjustment.
std::string_view adjustSvgTagName(std::string_view name);
// The SVG attribute name for a lowercase one ("viewbox" gives "viewBox").
std::string_view adjustSvgAttributeName(std::string_view name);
// "definitionurl" gives "definitionURL".
std::string_view adjustMathmlAttributeName(std::string_view name);
// The namespace of a foreign element's attribute ("xlink:href" is in the XLink namespace);
// DOM_NAMESPACE_NONE for the others. The qualified name stays as written.
uint8_t foreignAttributeNamespace(std::string_view name);

} // namespace torv::html5
