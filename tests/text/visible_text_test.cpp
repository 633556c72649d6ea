// The text a reader sees: what a browser does not show left out, blanks collapsed, blocks on
// lines of their own, cells apart by tabs; on standard trees mostly, on the builders' too.
#include "standard_tree.h"
#include "text_test_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>
#include <torv/parser.h>
#include <torv/text.h>

namespace {

using text_test::taken;
using torv_test::standardDocument;
using torv_test::StandardTree;

std::string visibleText(const DomNodeRecord *node, int32_t mode = TORV_TEXT_HTML) {
    size_t length = 0;
    char *text = torvTextVisible(node, mode, &length);
    return taken(text, length);
}

struct Case {
    const char *tree; // the document's children (standard_tree.h)
    const char *text;
    uint8_t documentFlags = 0;
};

const Case kCases[] = {
    // Inline elements flow; blanks collapse across them, none at the ends of a line.
    {"[p['a ', b['b'], ' c']]", "a b c"},
    {"[p['  a', b[' '], ' ', i[' b '], '\\n\\t c  ']]", "a b c"},
    {"[div['  a \\n\\t b  '], div[' \\n '], div['c']]", "a b\nc"},
    {"[p['a\\xC2\\xA0\\xC2\\xA0b']]", "a\xC2\xA0\xC2\xA0"
                                      "b"},
    // Blocks stand on lines of their own, p with an empty line around it; where blocks meet
    // the most breaks any asks for are written once, none at the start or the end.
    {"[html[head[title['T'], style['s'], script['j']], body[h1['Title'], p['One'], p['Two'], "
     "ul[li['a'], li['b ', ol[li['c']]]], div['x'], 'tail']]]",
     "Title\n\nOne\n\nTwo\n\na\nb\nc\nx\ntail"},
    {"[div[div[p['x']]], ' ', section[article[h2['y']]]]", "x\n\ny"},
    {"[span['a', div['b'], 'c']]", "a\nb\nc"},
    {"[dl[dt['term'], dd['definition']], blockquote['q'], hr, address['at']]",
     "term\ndefinition\nq\nat"},
    // A line break is a string of its own: it adds to the breaks of blocks.
    {"[p['a ', br, ' b', br, br, 'c']]", "a\nb\n\nc"},
    {"[p['a', br], p['b']]", "a\n\n\nb"},
    // Pre-formatted texts keep their blanks; textarea flows inline.
    {"[p['x'], pre['  a\\n  b '], p['y']]", "x\n\n  a\n  b \n\ny"},
    {"[pre['a ', b[' b '], '\\n']]", "a  b \n"},
    {"[p['a ', textarea[' x  y '], ' b']]", "a  x  y  b"},
    {"[listing['\\tl'], xmp['<x>  '], plaintext[' p']]", "\tl\n<x>  \n p"},
    // Table cells apart by a tab, rows on lines of their own.
    {"[table[caption['Cap'], tbody[tr[td['a'], th[' b ']], tr[td['c'], td, td['d']]]], 'after']",
     "Cap\na\tb\nc\t\td\nafter"},
    {"[table[tbody[tr[td['a'], td[table[tbody[tr[td['x'], td['y']]]]], td['b']]]]]",
     "a\t\nx\ty\n\tb"},
    // What a browser does not show.
    {"[p['a', span(hidden)['x'], 'b'], dialog['d'], dialog(open)['e'], "
     "details[summary['s'], p['closed']], details(open)[summary['s2'], 'shown']]",
     "ab\n\ne\ns\ns2\nshown"},
    {"[p['a'], template[#content[p['b']]], iframe['<p>c</p>'], noembed['d'], noframes['e'], "
     "audio['f'], video['g'], select[option['A'], optgroup[option['B']]], datalist[option['h']]]",
     "a\n\nA\nB"},
    {"[p['a ', ruby['漢', rp['('], rt['kan'], rp[')']], ' b']]", "a 漢kan b"},
    {"[noscript['x']]", "x"},
    {"[noscript['x']]", "", DOM_NODE_FLAG_SCRIPTING},
    // SVG and MathML flow inline; their scripts, styles, titles and annotations are not drawn.
    {"[p['a ', svg:svg[svg:title['t'], svg:desc['d'], svg:style['s'], svg:text['b']], ' c']]",
     "a b c"},
    {"[math:math[math:semantics[math:mi['x'], math:annotation['TeX x']]], div['y']]", "x\ny"},
    // The characters as stored: the parser decoded them once.
    {"[p['&amp; &lt;x&gt;']]", "&amp; &lt;x&gt;"},
    {"[comment(c), <!DOCTYPE html>, '  ']", ""},
};

TEST(VisibleText, ShowsWhatAReaderSees) {
    for (const Case &c : kCases) {
        const StandardTree document = standardDocument(c.tree, c.documentFlags);
        ASSERT_NE(document, nullptr) << c.tree;
        EXPECT_EQ(visibleText(document.get()), c.text) << c.tree;
    }
}

// The node given counts as any other: hidden, it shows nothing; inside a pre, its blanks stay.
// A template's contents show when asked for themselves.
TEST(VisibleText, TheNodeGivenAndWhatIsAroundIt) {
    const StandardTree document = standardDocument(
        "[html[body[pre[code['  a  b']], script['x'], template[#content[p['  c ']]]]]]");
    ASSERT_NE(document, nullptr);
    DomNodeRecord *pre = document->firstChild->firstChild->firstChild;
    DomNodeRecord *script = pre->nextSibling;
    DomNodeRecord *content = script->nextSibling->firstChild;
    EXPECT_EQ(visibleText(pre->firstChild), "  a  b");
    EXPECT_EQ(visibleText(pre->firstChild->firstChild), "  a  b");
    EXPECT_EQ(visibleText(script), "");
    EXPECT_EQ(visibleText(script->nextSibling), "");
    EXPECT_EQ(visibleText(content), "c");
    EXPECT_EQ(visibleText(nullptr), "");
    EXPECT_EQ(visibleText(document.get()), "  a  b");
}

// On the builders' trees names compare in any case and texts are decoded by the mode.
TEST(VisibleText, TheBuildersTreesTooWithTheirTextsDecoded) {
    struct BuiltCase {
        const char *markup;
        int32_t builder;
        int32_t mode;
        const char *text;
    };
    const BuiltCase cases[] = {
        {"<P>Fish &amp; chips</P><p>b &lt;3</p><SCRIPT>if (a<b) x()</SCRIPT><Title>t</Title>",
         TORV_EXTENSION_HTML, TORV_TEXT_HTML, "Fish & chips\n\nb <3"},
        {"<ul><li>One<li>Two</ul><PRE>  x  </PRE>", TORV_EXTENSION_HTML, TORV_TEXT_HTML,
         "One\nTwo\n  x  "},
        {"<p>a &amp;amp; b</p>", TORV_EXTENSION_HTML, TORV_TEXT_RAW, "a &amp;amp; b"},
        {"<r><div>x &amp; &eacute;</div><div>y</div></r>", TORV_EXTENSION_XML, TORV_TEXT_XML,
         "x & &eacute;\ny"},
    };
    for (const BuiltCase &c : cases) {
        TorvParserRecord parser;
        ASSERT_EQ(torvParserInitialize(&parser, c.builder, nullptr, nullptr), 1);
        torvParserParseString(&parser, c.markup, static_cast<uint32_t>(std::strlen(c.markup)));
        DomNodeRecord *document = c.builder == TORV_EXTENSION_XML
                                      ? torvExtensionXmlGetDocument(&parser)
                                      : torvExtensionHtmlGetDocument(&parser);
        EXPECT_EQ(visibleText(document, c.mode), c.text) << c.markup;
        torvParserDestroy(&parser, 0);
    }
}

// A million levels, with a word at each: the walk must not recurse.
TEST(VisibleText, AMillionNestedElements) {
    constexpr int kDepth = 1000000;
    const StandardTree document = standardDocument("[]");
    ASSERT_NE(document, nullptr);
    DomNodeRecord *parent = document.get();
    for (int level = 0; level < kDepth; ++level) {
        DomNodeRecord *element = domElementNew(level % 2 == 0 ? "div" : "span");
        DomNodeRecord *text = domTextNew("w ");
        element->nodeFlags = text->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
        element->nodeNamespace = DOM_NAMESPACE_HTML;
        domNodeAppendChild(parent, text);
        domNodeAppendChild(parent, element);
        parent = element;
    }
    const std::string text = visibleText(document.get());
    // "w " under a div starts a line; under a span it follows the one before: "w\nw w\nw w...".
    EXPECT_EQ(text.size(), static_cast<size_t>(2 * kDepth - 1));
    EXPECT_EQ(text.substr(0, 8), "w\nw w\nw ");
}

} // namespace
