// Renders a document tree in a compact one-line notation, so a builder case is one line:
// ['', p{autoclose}(class=x)['a'], comment(c)]. A text node is its text between single quotes,
// a comment is comment(text), an element is its name, its set flags in braces, its attributes in
// parentheses (name=value, '' for an empty value) and its children in square brackets. In the
// trees of the HTML standard's algorithm an SVG or MathML element has "svg:" or "math:" before
// its name, a DOCTYPE is <!DOCTYPE name> and a fragment #content[...] (a template's contents) or
// #fragment[...], as standard_tree.h reads them.
#pragma once

#include <string>
#include <torv/dom.h>

namespace torv_test {

// The child list of a node (normally a document) in square brackets; "null" for a null node.
std::string treeNotation(const DomNodeRecord *document);

// One node in the same notation.
std::string nodeNotation(const DomNodeRecord *node);

} // namespace torv_test
