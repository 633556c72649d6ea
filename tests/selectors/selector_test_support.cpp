/*
 * Turns markup into a tree that tests can query, and turns selections and compile results into
 * plain strings they can compare. A ParsedDocument runs its parser in a fixed order, initialize,
 * parse, then fetch the document, and holds it until destruction. Selections pass from the node
 * list through labelsOf and labelOf, and a failed compile comes back as text in place of the
 * labels.
 */
#include "selector_test_support.h"

#include "document_order.h"

#include <gtest/gtest.h>

namespace selector_test {

ParsedDocument::ParsedDocument(const std::string &markup, int32_t extensionType) {
    // These are EXPECT checks because the fatal ASSERT forms return from the function, which a
    // constructor does not allow.
    EXPECT_EQ(torvParserInitialize(&parser_, extensionType, nullptr, nullptr), 1);
    EXPECT_EQ(torvParserParseString(&parser_, markup.data(), static_cast<uint32_t>(markup.size())),
              1);
    document_ = extensionType == TORV_EXTENSION_XML ? torvExtensionXmlGetDocument(&parser_)
                                                    : torvExtensionHtmlGetDocument(&parser_);
}

ParsedDocument::~ParsedDocument() {
    // The document gets no destroy call of its own here; use its nodes only while this object
    // lives.
    torvParserDestroy(&parser_, 0);
}

DomNodeRecord *ParsedDocument::byId(const std::string &id) const {
    DomNodeRecord *found = nullptr;
    torv_test::walkInDocumentOrder(document_, [&](const DomNodeRecord *node) {
        const char *value = domElementGetAttribute(const_cast<DomNodeRecord *>(node), "id");
        // The walk goes on after a hit, so the null check on found is what keeps the first of
        // several equal ids.
        if (found == nullptr && node->nodeType == DOM_NODE_TYPE_ELEMENT && value != nullptr &&
            id == value) {
            found = const_cast<DomNodeRecord *>(node);
        }
    });
    return found;
}

std::string labelOf(const DomNodeRecord *element) {
    const char *id = domElementGetAttribute(const_cast<DomNodeRecord *>(element), "id");
    if (id != nullptr) {
        return id;
    }
    return element->nodeName != nullptr ? element->nodeName : "(nameless)";
}

std::string labelsOf(const DomNodeListRecord *list) {
    std::string labels;
    for (const DomNodeListItem *item = list->firstItem; item != nullptr; item = item->next) {
        // The blank goes in front of a label once there is text before it: "x" and "b" give "x b",
        // and an empty list gives "".
        labels += (labels.empty() ? "" : " ") + labelOf(item->node);
    }
    return labels;
}

std::string selectLabels(DomNodeRecord *start, const std::string &selector, uint32_t options) {
    DomSelectorErrorRecord error;
    DomNodeListRecord *list = domNodeQuerySelectorAll(start, selector.c_str(), options, &error);
    // Null means the selector failed and error holds the message; a valid selector without matches
    // gives an empty string instead.
    if (list == nullptr) {
        return std::string("error: ") + error.message;
    }
    std::string labels = labelsOf(list);
    domNodeListDestroy(list);
    return labels;
}

std::string compileMessage(const std::string &selector, uint32_t options) {
    DomSelectorErrorRecord error;
    DomSelectorRecord *compiled = domSelectorNew(selector.c_str(), options, &error);
    if (compiled == nullptr) {
        return error.message;
    }
    domSelectorDestroy(compiled);
    return "compiles";
}

} // namespace selector_test
