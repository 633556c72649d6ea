// Nodes that go from one kind of tree to the other. The standard HTML tree holds characters and
// its writer escapes them; the forgiving and XML trees hold markup, written as it is. A subtree
// inserted into the other kind takes that kind's strings and marks, so it is written and read
// as it was before the move: torv.element("li", text="C & D") appended to a parsed page is
// written C &amp; D, not C &amp;amp; D.
#include "document.h"
#include "walk.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace torv::python {

namespace {

// Elements whose text both trees keep as it is: the HTML standard's raw text elements.
bool holdsRawText(const DomNodeRecord *element) {
    if (element == nullptr || element->nodeType != DOM_NODE_TYPE_ELEMENT ||
        element->nodeName == nullptr) {
        return false;
    }
    for (const char *name :
         {"script", "style", "xmp", "iframe", "noembed", "noframes", "plaintext"}) {
        if (strcasecmp(element->nodeName, name) == 0) {
            return true;
        }
    }
    return false;
}

// The string a text or attribute value becomes in the other kind of tree.
std::string converted(const char *value, bool toCharacters, bool attribute) {
    if (toCharacters) {
        if (std::strchr(value, '&') == nullptr) {
            return value;
        }
        return decodeReferences(value,
                                attribute ? ReferenceRules::htmlAttribute : ReferenceRules::html);
    }
    return attribute ? escapeAttribute(value) : escapeText(value);
}

void mark(DomNodeRecord *record, bool toCharacters) {
    if (toCharacters) {
        record->nodeFlags |= DOM_NODE_FLAG_STANDARD_TREE;
        if (record->nodeType == DOM_NODE_TYPE_ELEMENT && record->nodeNamespace == 0) {
            record->nodeNamespace = DOM_NAMESPACE_HTML;
        }
    } else {
        record->nodeFlags &= static_cast<uint8_t>(~DOM_NODE_FLAG_STANDARD_TREE);
        record->nodeNamespace = DOM_NAMESPACE_NONE;
    }
}

} // namespace

void matchTreeKind(const DomNodeRecord *parent, DomNodeRecord *top) {
    const bool toCharacters = holdsCharacters(parent);
    if (holdsCharacters(top) == toCharacters) {
        return;
    }
    // Every new string is made before any node changes, so that memory running short changes
    // nothing.
    std::vector<std::pair<DomNodeRecord *, std::string>> values;
    for (DomNodeRecord *record = top; record != nullptr;
         record = nextInDocumentOrder(top, record)) {
        if (record->nodeType == DOM_NODE_TYPE_TEXT && record->nodeValue != nullptr &&
            !holdsRawText(record->parentNode)) {
            values.emplace_back(record, converted(record->nodeValue, toCharacters, false));
        }
        for (DomNodeRecord *attribute = record->attributes; attribute != nullptr;
             attribute = attribute->nextSibling) {
            if (attribute->nodeValue != nullptr) {
                values.emplace_back(attribute, converted(attribute->nodeValue, toCharacters, true));
            }
        }
    }
    for (const auto &[record, value] : values) {
        domNodeSetValue(record, value.c_str());
    }
    for (DomNodeRecord *record = top; record != nullptr;
         record = nextInDocumentOrder(top, record)) {
        mark(record, toCharacters);
        for (DomNodeRecord *attribute = record->attributes; attribute != nullptr;
             attribute = attribute->nextSibling) {
            mark(attribute, toCharacters);
        }
    }
}

} // namespace torv::python
