// Checks on whole trees for the reliability tests: consistent links, the strings a tree holds by
// role, and the serializer's three forms as std::strings. All walks are loops, so a tree of any
// depth is fine.
#pragma once

#include <set>
#include <string>
#include <torv/dom.h>

namespace torv_reliability {

// "" when every child points back to its parent, siblings to each other, lastChild is the last
// child and attribute chains are parentless; otherwise what is wrong, first found.
std::string linkProblem(const DomNodeRecord *root);

// The number of nodes under root, root included, attributes not counted.
size_t countNodes(const DomNodeRecord *root);

// Every name, value, text and comment of the elements, attributes, texts and comments under
// root.
std::set<std::string> stringsOf(const DomNodeRecord *root);

// "" when each of `strings` is empty or part of one of `pieces`; otherwise the first that is
// not. A parse that loses the text collected before a failed allocation keeps only the end of
// that piece of input, or nothing of it, and names are cut before a "/".
std::string strangerString(const std::set<std::string> &strings,
                           const std::set<std::string> &pieces);

// The serializer's forms. The string form returns the empty string for a null result.
std::string viaString(DomNodeRecord *node);
std::string viaStream(DomNodeRecord *node);
std::string viaFile(DomNodeRecord *node, const std::string &path);

// The contents of a file ("" when it does not exist).
std::string fileContents(const std::string &path);

// A path for scratch files of this test process, unique per name.
std::string scratchPath(const std::string &name);

} // namespace torv_reliability
