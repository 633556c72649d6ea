// The XML builder nests elements as tags arrive and repairs nothing.
#include "builder_fixture.h"

#include <gtest/gtest.h>
#include <string_view>
#include <vector>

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
    // The text after the last tag, or the whole input when it has none, ends the document.
    {"no markup at all", "['no markup at all']"},
    {"<a>x</a>y", "['', a['x'], 'y']"},
};

TEST(XmlBuilder, BuildsTreesAsTagsArrive) {
    for (const auto &c : xmlCases) {
        BuilderParser parser(TORV_EXTENSION_XML);
        EXPECT_EQ(parser.tree(c.input), c.tree) << c.input;
    }
}

// With TORV_XML_IGNORE_EMPTY_TEXT the texts of length 0 make no node, and nothing else changes:
// blank texts, the text after the last tag and comments stay.
const TreeCase ignoreEmptyTextCases[] = {
    {"<a><b/></a>", "[a[b]]"},
    {"<a>x</a>", "[a['x']]"},
    {"<?xml version=\"1.0\"?><root/>", "[root]"},
    {"<a> <b/>\n</a>", "[a[' ', b, '\n']]"},
    {"<a><!----><!-- c --></a>", "[a[comment(), comment( c )]]"},
    {"<a>x</b>y</c>z</d>w<e>", "[a['x'], 'y', 'z', 'w', e]"},
    {"<r><?pi a=\"1\"?><s b='2'/></r>", "[r[s(b=2)]]"},
    {"<a/>y", "[a, 'y']"},
    {"no markup at all", "['no markup at all']"},
};

TEST(XmlBuilder, IgnoringEmptyTextMakesNoNodeForThem) {
    for (const auto &c : ignoreEmptyTextCases) {
        BuilderParser parser(TORV_EXTENSION_XML);
        parser.setXmlOptions(TORV_XML_IGNORE_EMPTY_TEXT);
        EXPECT_EQ(parser.tree(c.input), c.tree) << c.input;
        // Through the handlers, in pieces of one byte.
        std::vector<size_t> everyByte;
        for (size_t cut = 1; cut < std::string_view(c.input).size(); ++cut) {
            everyByte.push_back(cut);
        }
        EXPECT_EQ(torv_test::treeNotation(parser.parseInChunks(c.input, everyByte)), c.tree)
            << c.input;
    }
}

TEST(XmlBuilder, OptionsAreKeptForEveryParseAndReadBack) {
    BuilderParser parser(TORV_EXTENSION_XML);
    intptr_t slot = 77;
    torvParserExtensionGetParam(parser.record(), TORV_XML_PARAM_OPTIONS, &slot);
    EXPECT_EQ(slot, 0);
    parser.setXmlOptions(TORV_XML_IGNORE_EMPTY_TEXT);
    torvParserExtensionGetParam(parser.record(), TORV_XML_PARAM_OPTIONS, &slot);
    EXPECT_EQ(slot, static_cast<intptr_t>(TORV_XML_IGNORE_EMPTY_TEXT));
    EXPECT_EQ(parser.tree("<a><b/></a>"), "[a[b]]");
    EXPECT_EQ(parser.tree("<c><d/></c>"), "[c[d]]");
    parser.setXmlOptions(0);
    EXPECT_EQ(parser.tree("<a><b/></a>"), "['', a['', b, '']]");
    // The HTML builder's parameter numbers are not the XML builder's.
    slot = 77;
    torvParserExtensionGetParam(parser.record(), TORV_HTML_PARAM_ALLOWED_ELEMENTS, &slot);
    EXPECT_EQ(slot, 77);
}

TEST(XmlBuilder, CurrentNodeEndsAtTheDocumentAfterTheOutermostEndTag) {
    BuilderParser parser(TORV_EXTENSION_XML);
    DomNodeRecord *document = parser.parse("<a>x</a>");
    auto *record = static_cast<XmlBuilderRecord *>(parser.record()->extension);
    EXPECT_EQ(record->current, document);
}

// The words of a declaration or processing instruction arrive as attributes of its tag, which
// makes no element: they are set on nothing, neither on the element around the instruction nor
// on the document node once the outermost element has closed, and the next element still gets
// its own.
const TreeCase instructionCases[] = {
    {"<r><?include a.xml?></r>", "['', r['', '']]"},
    {"<r><?pi a=\"1\"?><s/></r>", "['', r['', '', s, '']]"},
    {"<r><?pi a=\"1\"?><s b='2'/></r>", "['', r['', '', s(b=2), '']]"},
    {"<r/><?pi x=\"1\"?>", "['', r, '']"},
    {"<a></a><?pi x=\"1\"?>", "['', a[''], '']"},
    {"<?xml version=\"1.0\"?><root a=\"1\"><?pi b?><c d='2'/></root>",
     "['', '', root(a=1)['', '', c(d=2), '']]"},
    // Valueless words, unquoted values, and an instruction closed by "/>".
    {"<r><?pi one two=3 four?>x</r>", "['', r['', 'x']]"},
    {"<r><?pi x/></r>", "['', r['', '']]"},
    {"<r><?pi x?><!--c--><s t=u>", "['', r['', '', comment(c), '', s(t=u)]]"},
    // A declaration that does not begin with "?" is an element and keeps its words.
    {"<r><!x y>", "['', r['', !x(y='')]]"},
};

TEST(XmlBuilder, InstructionWordsAreSetOnNoNode) {
    for (const auto &c : instructionCases) {
        BuilderParser parser(TORV_EXTENSION_XML);
        DomNodeRecord *document = parser.parse(c.input);
        EXPECT_EQ(torv_test::treeNotation(document), c.tree) << c.input;
        EXPECT_EQ(document->attributes, nullptr) << c.input;
    }
}

// The builder remembers that a tag is an instruction between events, so it holds however the
// input is cut, on both scanners.
TEST(XmlBuilder, InstructionWordsAreSetOnNoNodeAtEveryCut) {
    for (const auto &c : instructionCases) {
        const std::string_view input = c.input;
        std::vector<size_t> everyByte;
        for (size_t at = 1; at < input.size(); ++at) {
            everyByte.push_back(at);
        }
        for (const bool interpreter : {false, true}) {
            for (size_t cut = 0; cut <= input.size(); ++cut) {
                BuilderParser parser(TORV_EXTENSION_XML);
                if (interpreter) {
                    parser.useRuleInterpreter();
                }
                DomNodeRecord *document = parser.parseInChunks(input, {cut});
                EXPECT_EQ(torv_test::treeNotation(document), c.tree)
                    << c.input << " cut at " << cut << (interpreter ? ", interpreted" : "");
                EXPECT_EQ(document->attributes, nullptr) << c.input << " cut at " << cut;
            }
            BuilderParser parser(TORV_EXTENSION_XML);
            if (interpreter) {
                parser.useRuleInterpreter();
            }
            EXPECT_EQ(torv_test::treeNotation(parser.parseInChunks(input, everyByte)), c.tree)
                << c.input << " byte by byte" << (interpreter ? ", interpreted" : "");
        }
    }
}

TEST(XmlBuilder, TheDocumentNodeIsCurrentAfterTheLastEndTag) {
    BuilderParser parser(TORV_EXTENSION_XML);
    DomNodeRecord *document = parser.parse("<a></a><?pi x=\"1\"?>");
    auto *record = static_cast<XmlBuilderRecord *>(parser.record()->extension);
    EXPECT_EQ(record->current, document);
    EXPECT_EQ(domElementGetAttribute(document, "x"), nullptr);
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
