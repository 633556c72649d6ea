// The XML builder nests elements as tags arrive and repairs nothing.
#include "builder_fixture.h"

#include <gtest/gtest.h>

namespace {

using torv_test::BuilderParser;

struct TreeCase {
    const char *input;
    const char *tree;
};

const TreeCase xmlCases[] = {
    {"<a>x</a>", "['', a['x']]"},
    // A self-closing tag opens and closes at once; empty texts between adjacent tags stay.
    {"<a><b/></a>", "['', a['', b, '']]"},
    // The declaration makes no element; its attributes find no current node.
    {"<?xml version=\"1.0\"?><root/>", "['', '', root]"},
    {"<a></a><?pi x=\"1\"?>", "['', a[''], '']"},
    // Every end tag closes the innermost element, whatever its name; extra ones do nothing.
    {"<a>x</b>y</c>z</d>w<e>", "['', a['x'], 'y', 'z', 'w', e]"},
    // No element is treated as empty.
    {"<img src=a.png>t<q>", "['', img(src=a.png)['t', q]]"},
    // A declaration not starting with "?" is an ordinary element that stays open.
    {"<!DOCTYPE x><root></root><n>", "['', !DOCTYPE(x='')['', root[''], '', n]]"},
    {"<>x<a>", "['', ['x', a]]"},
    {"<a b/>", "['', a(b='')]"},
    {"<a>x<!-- c -->y</a>", "['', a['x', comment( c ), 'y']]"},
    {"no markup at all", "[]"},
};

TEST(XmlBuilder, BuildsTreesAsTagsArrive) {
    for (const auto &c : xmlCases) {
        BuilderParser parser(TORV_EXTENSION_XML);
        EXPECT_EQ(parser.tree(c.input), c.tree) << c.input;
    }
}

TEST(XmlBuilder, CurrentNodeEndsAtTheDocumentAfterTheOutermostEndTag) {
    BuilderParser parser(TORV_EXTENSION_XML);
    DomNodeRecord *document = parser.parse("<a>x</a>");
    auto *record = static_cast<XmlBuilderRecord *>(parser.record()->extension);
    EXPECT_EQ(record->current, document);
}

TEST(XmlBuilder, AttributesAfterTheLastEndTagLandOnTheDocument) {
    BuilderParser parser(TORV_EXTENSION_XML);
    DomNodeRecord *document = parser.parse("<a></a><?pi x=\"1\"?>");
    EXPECT_STREQ(domElementGetAttribute(document, "x"), "1");
    EXPECT_STREQ(domElementGetAttribute(document, "?"), "");
}

TEST(XmlBuilder, ASecondParseReplacesTheFirstTree) {
    BuilderParser parser(TORV_EXTENSION_XML);
    parser.parse("<a>x</a>");
    EXPECT_EQ(parser.tree("<b>y</b>"), "['', b['y']]");
}

TEST(XmlBuilder, NoDocumentBeforeTheFirstParseAndNoParameters) {
    BuilderParser parser(TORV_EXTENSION_XML);
    EXPECT_EQ(parser.document(), nullptr);
    intptr_t slot = 77;
    torvParserExtensionGetParam(parser.record(), TORV_HTML_PARAM_OPTIONS, &slot);
    EXPECT_EQ(slot, 77);
    torvParserExtensionSetParam(parser.record(), TORV_HTML_PARAM_OPTIONS, 0x1f);
    EXPECT_EQ(parser.tree("<a>x</a>"), "['', a['x']]");
}

TEST(XmlBuilder, InitializationInstallsTheBuilderButKeepsTheCallersContext) {
    TorvHandlerSet mine{};
    mine.textNew = [](TorvParserRecord *, void *, const char *) {};
    int context = 0;
    TorvParserRecord parser{};
    ASSERT_EQ(torvParserInitialize(&parser, TORV_EXTENSION_XML, &mine, &context), 1);
    EXPECT_EQ(parser.handlers.textNew, torvExtensionXmlTextNew);
    EXPECT_EQ(parser.handlers.initialize, torvExtensionXmlInitialize);
    EXPECT_EQ(parser.handlers.commentNew, torvExtensionXmlCommentNew);
    EXPECT_EQ(parser.userContext, &context);
    EXPECT_EQ(parser.onDivert, _torvOnDivert);
    EXPECT_EQ(parser.setParam, torvExtensionXmlSetParam);
    EXPECT_NE(parser.extension, nullptr);
    torvParserDestroy(&parser, 0);
}

// A caller feeding chunks straight to the scanner never triggers initialize; the events still
// build a tree.
TEST(XmlBuilder, EventsBeforeAnyParseStartADocument) {
    BuilderParser parser(TORV_EXTENSION_XML);
    const char chunk[] = "<a>x</a><b>";
    _torvParseChunk(parser.record(), chunk, sizeof chunk - 1);
    EXPECT_EQ(torv_test::treeNotation(parser.document()), "['', a['x'], '', b]");
    _torvParserResetBuffer(parser.record());
    free(parser.record()->lastElementName);
    parser.record()->lastElementName = nullptr;
}

} // namespace
