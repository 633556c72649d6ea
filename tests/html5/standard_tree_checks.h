// Invariants of every tree the HTML standard's algorithm builds, for the tests and the fuzz
// targets: consistent links, every node (attributes included) flagged as such a tree, valid
// namespaces, no child inside a void element, template contents only as a template's only child.
// All walks are loops: any depth is fine.
#pragma once

#include <string>
#include <torv/dom.h>

namespace torv_test {

// "" when the tree under root (a document or fragment) keeps every invariant; otherwise the
// first problem found.
std::string standardTreeProblem(const DomNodeRecord *root);

} // namespace torv_test
