// Real documents: both builders take every corpus file, and an XML tree written back out parses
// to the same tree.
#include "builder_fixture.h"
#include "corpus.h"
#include "document_order.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using torv_test::BuilderParser;
using torv_test::serialized;

void appendText(std::vector<std::string> &out, const char *value, bool mergeTexts) {
    std::string text = value != nullptr ? value : "";
    if (mergeTexts && !out.empty() && out.back().starts_with("text:")) {
        out.back() += text;
    } else if (!(mergeTexts && text.empty())) {
        out.push_back("text:" + text);
    }
}

std::string startTag(const DomNodeRecord *element) {
    std::string tag = std::string("<") + (element->nodeName != nullptr ? element->nodeName : "");
    for (const DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        tag += std::string(" ") + a->nodeName + "=" + (a->nodeValue != nullptr ? a->nodeValue : "");
    }
    return tag;
}

void appendOpening(std::vector<std::string> &out, const DomNodeRecord *node, bool mergeTexts) {
    switch (node->nodeType) {
        case DOM_NODE_TYPE_TEXT:
            appendText(out, node->nodeValue, mergeTexts);
            break;
        case DOM_NODE_TYPE_COMMENT:
            out.push_back(std::string("comment:") + (node->nodeValue ? node->nodeValue : ""));
            break;
        default:
            out.push_back(startTag(node));
    }
}

// The tree below the document as a flat sequence, walked without recursion (corpus trees can be
// deep). With mergeTexts, adjacent texts merge and empty texts vanish: markup cannot keep two
// texts apart once the declaration or processing instruction between them is gone.
std::vector<std::string> flatten(const DomNodeRecord *document, bool mergeTexts) {
    std::vector<std::string> out;
    torv_test::walkInDocumentOrder(
        document,
        [&](const DomNodeRecord *node) {
            if (node != document) {
                appendOpening(out, node, mergeTexts);
            }
        },
        [&](const DomNodeRecord *node) {
            if (node != document && node->firstChild != nullptr) {
                out.push_back(">");
            }
        });
    return out;
}

TEST(Corpus, EveryFileParsesWithBothBuilders) {
    auto files = torv_test::corpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << torv_test::corpusSkipReason();
    }
    for (const auto &file : files) {
        for (int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
            BuilderParser parser(type);
            ASSERT_EQ(torvParserParseFile(parser.record(), file.c_str()), 1) << file;
            DomNodeRecord *document = parser.document();
            ASSERT_NE(document, nullptr) << file;
            EXPECT_NE(domNodeFindNodeByName(document, "#text"), nullptr) << file;
            EXPECT_FALSE(serialized(document).empty()) << file;
        }
    }
}

TEST(Corpus, XmlTreesWrittenOutParseToTheSameTree) {
    auto files = torv_test::corpusFiles(".xml");
    if (files.empty()) {
        GTEST_SKIP() << torv_test::corpusSkipReason(".xml");
    }
    for (const auto &file : files) {
        BuilderParser first(TORV_EXTENSION_XML);
        ASSERT_EQ(torvParserParseFile(first.record(), file.c_str()), 1) << file;
        std::string markup = serialized(first.document());

        BuilderParser second(TORV_EXTENSION_XML);
        DomNodeRecord *reparsed = second.parse(markup);
        EXPECT_EQ(flatten(first.document(), true), flatten(reparsed, true)) << file;
        EXPECT_EQ(serialized(reparsed), markup) << file;

        // From the first written form on, the tree is reproduced exactly.
        BuilderParser third(TORV_EXTENSION_XML);
        EXPECT_EQ(flatten(reparsed, false), flatten(third.parse(markup), false)) << file;
    }
}

} // namespace
