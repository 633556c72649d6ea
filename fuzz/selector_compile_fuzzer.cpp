// Compiling selector text: any bytes give either a selector or one line that names an offset
// inside the text, the same every time; nothing is read past the text, which lives in a heap
// block of exactly its length and its NUL. A selector that compiles is matched against a small
// tree of many shapes, where selecting twice gives the same elements and the first of them is
// what selecting the first gives.
//
// Input: the selector text (cut at its first NUL byte).
#include "fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <torv/parser.h>
#include <torv/select.h>
#include <vector>

namespace {

const char kTree[] = "<html lang=en><body class='a b'><div id=x><p>t<b>u</b></p><!--c-->"
                     "<p title='&amp;v'/><ul><li>1<li><a href=h>2</a><li></ul></div>"
                     "<form><fieldset disabled><legend><input></legend><input checked "
                     "type=checkbox></fieldset><select><option selected></select></form>"
                     "<span/><span></span>x<em lang=fr-CA><i/></em></body></html>";

struct Tree {
    Tree() {
        FUZZ_CHECK(torvParserInitialize(&parser, TORV_EXTENSION_HTML, nullptr, nullptr) == 1);
        torvParserParseString(&parser, kTree, sizeof kTree - 1);
        document = torvExtensionHtmlGetDocument(&parser);
        torv_test::walkInDocumentOrder(document, [&](const DomNodeRecord *node) {
            elements.push_back(const_cast<DomNodeRecord *>(node));
        });
    }
    TorvParserRecord parser;
    DomNodeRecord *document;
    std::vector<DomNodeRecord *> elements; // every node, the document and texts included
};

std::vector<DomNodeRecord *> listed(DomNodeListRecord *list) {
    FUZZ_CHECK(list != nullptr);
    std::vector<DomNodeRecord *> nodes;
    for (DomNodeListItem *item = list->firstItem; item != nullptr; item = item->next) {
        FUZZ_CHECK(item->node->nodeType == DOM_NODE_TYPE_ELEMENT);
        nodes.push_back(item->node);
    }
    FUZZ_CHECK(static_cast<int32_t>(nodes.size()) == list->numEntries);
    domNodeListDestroy(list);
    return nodes;
}

// The outcome of compiling: the message, or "" for a selector (then destroyed).
std::string compileOutcome(const char *text, size_t length, uint32_t options) {
    DomSelectorErrorRecord error;
    DomSelectorRecord *selector = domSelectorNew(text, options, &error);
    if (selector != nullptr) {
        FUZZ_CHECK(error.offset == -1 && error.message[0] == '\0');
        domSelectorDestroy(selector);
        return "";
    }
    const size_t messageLength = std::strlen(error.message);
    FUZZ_CHECK(messageLength > 0 && messageLength < sizeof error.message);
    FUZZ_CHECK(std::strchr(error.message, '\n') == nullptr);
    FUZZ_CHECK(error.offset >= 0 && static_cast<size_t>(error.offset) <= length);
    const std::string tail = " at offset " + std::to_string(error.offset);
    FUZZ_CHECK(messageLength > tail.size() &&
               std::strcmp(error.message + messageLength - tail.size(), tail.c_str()) == 0);
    return error.message;
}

void matchAgainstTree(const Tree &tree, const char *text, uint32_t options) {
    DomSelectorRecord *selector = domSelectorNew(text, options, nullptr);
    FUZZ_CHECK(selector != nullptr);
    const std::vector<DomNodeRecord *> all = listed(domNodeSelectAll(tree.document, selector));
    FUZZ_CHECK(listed(domNodeSelectAll(tree.document, selector)) == all);
    FUZZ_CHECK(domNodeSelectFirst(tree.document, selector) == (all.empty() ? nullptr : all[0]));
    for (DomNodeRecord *node : tree.elements) {
        const int32_t matched = domSelectorMatches(selector, node);
        FUZZ_CHECK(matched == 0 || (matched == 1 && node->nodeType == DOM_NODE_TYPE_ELEMENT));
        // Below every node as well; what is found lies below it.
        for (DomNodeRecord *found : listed(domNodeSelectAll(node, selector))) {
            const DomNodeRecord *up = found->parentNode;
            while (up != nullptr && up != node) {
                up = up->parentNode;
            }
            FUZZ_CHECK(up == node);
        }
    }
    domSelectorDestroy(selector);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const Tree tree;
    const void *nul = std::memchr(data, 0, size);
    const size_t length =
        nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t *>(nul) - data) : size;
    char *text = static_cast<char *>(std::malloc(length + 1));
    FUZZ_CHECK(text != nullptr);
    std::memcpy(text, data, length);
    text[length] = '\0';
    for (const uint32_t options : {DOM_SELECTOR_HTML, DOM_SELECTOR_XML}) {
        const std::string outcome = compileOutcome(text, length, options);
        FUZZ_CHECK(compileOutcome(text, length, options) == outcome);
        if (outcome.empty()) {
            matchAgainstTree(tree, text, options);
        }
    }
    std::free(text);
    return 0;
}
