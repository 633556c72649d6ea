// A million nested start tags, under the default stack: both builders parse them, and the tree is
// written in every form, searched and destroyed. Nothing may recurse per tree level.
#include "repeated_text.h"
#include "tree_checks.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <torv/parser.h>

namespace {

using torv_reliability::countNodes;
using torv_reliability::linkProblem;

constexpr size_t kDepth = 1000000;

using torv_test::repeated;

DomNodeRecord *documentOf(TorvParserRecord *parser, int32_t type) {
    return type == TORV_EXTENSION_XML ? torvExtensionXmlGetDocument(parser)
                                      : torvExtensionHtmlGetDocument(parser);
}

// Every level holds the empty text delivered before the next tag, then the next level.
TEST(DeepNesting, AMillionStartTagsParseWriteSearchAndDestroyWithBothBuilders) {
    const std::string input = repeated("<e id=x>", kDepth) + "<bottom/>";
    // Compared as booleans: a mismatch would print megabytes.
    const std::string expected =
        repeated("<e id=\"x\">", kDepth) + "<bottom/>" + repeated("</e>", kDepth);
    for (const int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
        TorvParserRecord parser;
        ASSERT_EQ(torvParserInitialize(&parser, type, nullptr, nullptr), 1);
        ASSERT_EQ(torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size())),
                  1);
        DomNodeRecord *document = documentOf(&parser, type);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(linkProblem(document), "") << type;
        // The document, every e with the empty text before it, bottom with its own.
        EXPECT_EQ(countNodes(document), 2 * kDepth + 3) << type;

        EXPECT_TRUE(torv_reliability::viaString(document) == expected) << type;
        EXPECT_TRUE(torv_reliability::viaStream(document) == expected) << type;
        EXPECT_TRUE(torv_reliability::viaFile(document, torv_reliability::scratchPath("deep")) ==
                    expected)
            << type;

        DomNodeRecord *bottom = domNodeFindNodeByName(document, "BOTTOM");
        ASSERT_NE(bottom, nullptr);
        EXPECT_EQ(bottom->firstChild, nullptr);
        DomNodeListRecord *levels = domNodeFindNodesByName(document, "e");
        ASSERT_NE(levels, nullptr);
        EXPECT_EQ(levels->numEntries, static_cast<int32_t>(kDepth));
        EXPECT_EQ(levels->lastItem->node, bottom->parentNode);
        domNodeListDestroy(levels);
        EXPECT_EQ(domNodeFindNodeByName(document, "absent"), nullptr);

        // Destroying an inner level takes everything below it and leaves the rest linked.
        DomNodeRecord *middle = document->firstChild->nextSibling;
        for (size_t level = 1; level < kDepth / 2; ++level) {
            middle = middle->lastChild;
        }
        DomNodeRecord *above = middle->parentNode;
        domNodeDestroy(middle);
        EXPECT_EQ(above->lastChild->nodeType, DOM_NODE_TYPE_TEXT);
        EXPECT_EQ(linkProblem(document), "") << type;
        EXPECT_EQ(domNodeFindNodeByName(document, "bottom"), nullptr);

        // Destroying the top level alone takes the half million levels still below it.
        domNodeDestroySpecific(document->firstChild->nextSibling);
        EXPECT_EQ(document->firstChild, document->lastChild);
        EXPECT_EQ(linkProblem(document), "") << type;

        torvParserDestroy(&parser, 0); // destroys the rest of the tree
    }
}

// End tags that close every level again, and a second parse that replaces the deep tree.
TEST(DeepNesting, ClosedLevelsAndASecondParse) {
    const std::string input = repeated("<e>", kDepth) + repeated("</e>", kDepth) + "<after>";
    for (const int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
        TorvParserRecord parser;
        ASSERT_EQ(torvParserInitialize(&parser, type, nullptr, nullptr), 1);
        torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
        DomNodeRecord *document = documentOf(&parser, type);
        ASSERT_NE(document, nullptr);
        DomNodeRecord *after = domNodeFindNodeByName(document, "after");
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->parentNode, document) << type;
        EXPECT_EQ(linkProblem(document), "") << type;

        torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
        EXPECT_NE(documentOf(&parser, type), nullptr);
        torvParserDestroy(&parser, 0);
    }
}

// Events mode keeps nothing per level.
TEST(DeepNesting, EventsModeCountsEveryLevel) {
    const std::string input = repeated("<e>", kDepth) + repeated("</e>", kDepth) + "<x>";
    struct Counts {
        size_t begins = 0;
        size_t ends = 0;
    } counts;
    TorvHandlerSet handlers{};
    handlers.elementBegin = [](TorvParserRecord *, void *c, const char *) {
        ++static_cast<Counts *>(c)->begins;
    };
    handlers.elementEnd = [](TorvParserRecord *, void *c, const char *) {
        ++static_cast<Counts *>(c)->ends;
    };
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, &handlers, &counts);
    torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
    torvParserDestroy(&parser, 0);
    EXPECT_EQ(counts.begins, kDepth + 1);
    EXPECT_EQ(counts.ends, kDepth);
}

} // namespace
