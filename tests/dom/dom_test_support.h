// Helpers shared by the tree tests: owning handles, short tree builders, and the markup of a
// node through each of the serializer's three forms.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <torv/dom.h>

namespace dom_test {

struct TreeDeleter {
    void operator()(DomNodeRecord *node) const { domNodeDestroy(node); }
};
using Tree = std::unique_ptr<DomNodeRecord, TreeDeleter>;

struct ListDeleter {
    void operator()(DomNodeListRecord *list) const { domNodeListDestroy(list); }
};
using List = std::unique_ptr<DomNodeListRecord, ListDeleter>;

// Appends each child in order and returns the parent.
DomNodeRecord *withChildren(DomNodeRecord *parent, std::initializer_list<DomNodeRecord *> children);

// The markup through a stream, a file and a string.
std::string viaStream(DomNodeRecord *node);
std::string viaFile(DomNodeRecord *node);
std::string viaString(DomNodeRecord *node);

// A path inside the test's temporary directory, unique to this process.
std::string temporaryPath(const std::string &name);

// The whole content of a file; empty when it cannot be read.
std::string fileContent(const std::string &path);

} // namespace dom_test
