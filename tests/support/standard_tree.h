// Builds trees as the HTML standard's parser lays them out, from a compact notation, so that a
// case on such a tree is one line before that parser exists. Every node gets
// DOM_NODE_FLAG_STANDARD_TREE, elements and attributes their namespace:
//
//   [<!DOCTYPE html>, html[head, body[p(class=x id='a b')['a ', b['b']], comment(c)]]]
//
// A list of nodes is written in square brackets, separated by commas. A text is between single
// quotes (\' \\ \n \t \r and \xHH stand for those bytes), a comment is comment(TEXT) up to the
// first ")", a DOCTYPE is <!DOCTYPE NAME> or <!DOCTYPE NAME 'PUBLIC' 'SYSTEM'>. An element is its
// name, "svg:" or "math:" before it for those namespaces (HTML otherwise), then its attributes
// in parentheses, NAME or NAME=VALUE separated by blanks (VALUE bare or between single quotes; a
// prefix xlink:, xml: or xmlns: gives the attribute that namespace, as does the name xmlns),
// then its children in square brackets. #content[...] is the fragment that holds a template's
// contents (put it as the template's only child), #fragment[...] any other fragment.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <torv/dom.h>

namespace torv_test {

struct StandardTreeDeleter {
    void operator()(DomNodeRecord *node) const { domNodeDestroy(node); }
};
using StandardTree = std::unique_ptr<DomNodeRecord, StandardTreeDeleter>;

// A document holding the list of nodes given, with documentFlags (DOM_NODE_FLAG_SCRIPTING,
// DOM_NODE_FLAG_QUIRKS) besides DOM_NODE_FLAG_STANDARD_TREE. On a notation it cannot read it
// fails the running test and gives null.
StandardTree standardDocument(std::string_view children, uint8_t documentFlags = 0);

// One node in the same notation, without a document.
StandardTree standardNode(std::string_view node);

} // namespace torv_test
