// The tree in the format of the html5lib tree-construction tests: one "| " line per node,
// indented two spaces per level, attributes sorted by name below their element, a template's
// contents under a "content" line. For `torv tree --html5lib-format` and the conformance test.
#pragma once

#include <string>
#include <torv/dom.h>

namespace torv::tools {

// The lines of every child of root (a document or fragment), each ended by "\n".
std::string html5libTreeFormat(const DomNodeRecord *root);

} // namespace torv::tools
