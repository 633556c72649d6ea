// Trees of the HTML standard's algorithm are written by its serialization rules, through all
// three forms alike; the other trees stay as they were.
#include "dom_test_support.h"
#include "standard_tree.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>

namespace {

using dom_test::viaFile;
using dom_test::viaStream;
using dom_test::viaString;
using torv_test::standardDocument;
using torv_test::StandardTree;

struct MarkupCase {
    const char *tree; // the document's children (standard_tree.h)
    const char *markup;
    uint8_t documentFlags = 0;
};

const MarkupCase kCases[] = {
    // Escaping: in text & < > and U+00A0, in values also the double quote; values always quoted.
    {"[p['a&b<c>d\\xC2\\xA0e\"f\\'g']]", "<p>a&amp;b&lt;c&gt;d&nbsp;e\"f'g</p>"},
    {"[p(title='a&b<c>\"d\\'\\xC2\\xA0')]", "<p title=\"a&amp;b&lt;c&gt;&quot;d'&nbsp;\"></p>"},
    {"[input(disabled value='')]", "<input disabled=\"\" value=\"\">"},
    {"[p['\\xC2\\xA9 caf\\xC3\\xA9 \\xC2']]", "<p>\xC2\xA9 caf\xC3\xA9 \xC2</p>"},
    {"[p['&amp;lt;']]", "<p>&amp;amp;lt;</p>"},
    // Void elements have no end tag, and nothing of what they hold is written.
    {"[area, base, basefont, bgsound, br, col, embed, frame, hr, img(src=a.png), input, keygen, "
     "link, meta, param, source, track, wbr]",
     "<area><base><basefont><bgsound><br><col><embed><frame><hr><img src=\"a.png\"><input>"
     "<keygen><link><meta><param><source><track><wbr>"},
    {"[br['lost', b]]", "<br>"},
    // Every other element has one, empty or not, foreign ones too.
    {"[p, div[span], svg:svg[svg:path(d='M0 0')]]",
     "<p></p><div><span></span></div><svg><path d=\"M0 0\"></path></svg>"},
    // Raw text elements write their texts as they are.
    {"[script['if (a < b && c > d) {}'], style['a > b { content: \"&\" }']]",
     "<script>if (a < b && c > d) {}</script><style>a > b { content: \"&\" }</style>"},
    {"[xmp['<b>'], iframe['<i>'], noembed['&'], noframes['<'], plaintext['</p>']]",
     "<xmp><b></xmp><iframe><i></iframe><noembed>&</noembed><noframes><</noframes>"
     "<plaintext></p></plaintext>"},
    {"[p[script['a<b', b['c<d']]]]", "<p><script>a<b<b>c&lt;d</b></script></p>"},
    // noscript only when the document was parsed with scripting on.
    {"[noscript['<b>&']]", "<noscript>&lt;b&gt;&amp;</noscript>"},
    {"[noscript['<b>&']]", "<noscript><b>&</noscript>", DOM_NODE_FLAG_SCRIPTING},
    // Only HTML elements hold raw text: SVG's script and style are escaped.
    {"[svg:svg[svg:style['a>b'], svg:script['x<y']]]",
     "<svg><style>a&gt;b</style><script>x&lt;y</script></svg>"},
    // Foreign elements and attributes keep their case; attributes in the XML, XMLNS and XLink
    // namespaces get their prefixes.
    {"[svg:svg(viewBox='0 0 1 1' xmlns=http://www.w3.org/2000/svg "
     "xmlns:xlink=http://www.w3.org/1999/xlink)[svg:foreignObject[p['x']], "
     "svg:a(xlink:href=u xml:lang=en)]]",
     "<svg viewBox=\"0 0 1 1\" xmlns=\"http://www.w3.org/2000/svg\" "
     "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><foreignObject><p>x</p></foreignObject>"
     "<a xlink:href=\"u\" xml:lang=\"en\"></a></svg>"},
    {"[math:math[math:mi['x'], math:annotation-xml(definitionURL=d)]]",
     "<math><mi>x</mi><annotation-xml definitionURL=\"d\"></annotation-xml></math>"},
    // The leading line feed of pre, textarea and listing is not doubled.
    {"[pre['\\nx'], textarea['\\ny'], listing['\\nz']]",
     "<pre>\nx</pre><textarea>\ny</textarea><listing>\nz</listing>"},
    // DOCTYPE by its name only; comments as they are, empty ones too.
    {"[<!DOCTYPE html '-//W3C//DTD HTML 4.01//EN' 'http://www.w3.org/TR/html4/strict.dtd'>, "
     "comment(a -- b), comment()]",
     "<!DOCTYPE html><!--a -- b--><!---->"},
    // A template writes its contents.
    {"[template[#content[p['a'], template[#content['b']]]]]",
     "<template><p>a</p><template>b</template></template>"},
    {"[<!DOCTYPE html>, html(lang=en)[head[title['T']], body[p(class=x)['a ', b['b'], ' c']]]]",
     "<!DOCTYPE html><html lang=\"en\"><head><title>T</title></head><body><p class=\"x\">a "
     "<b>b</b> c</p></body></html>"},
};

TEST(StandardSerializer, WritesByTheHtmlStandardsRulesInEveryForm) {
    for (const MarkupCase &c : kCases) {
        SCOPED_TRACE(c.tree);
        const StandardTree document = standardDocument(c.tree, c.documentFlags);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(viaString(document.get()), c.markup);
        EXPECT_EQ(viaStream(document.get()), c.markup);
        EXPECT_EQ(viaFile(document.get()), c.markup);
    }
}

// The node given is written with what is below it: an element itself, a fragment or a
// template's contents their children, a text by the element that holds it.
TEST(StandardSerializer, WritesTheNodeGiven) {
    const StandardTree document =
        standardDocument("[html[body[p(id=a)['x<'], script['y<'], template[#content[i['z']]]]]]",
                         DOM_NODE_FLAG_SCRIPTING);
    ASSERT_NE(document, nullptr);
    DomNodeRecord *body = document->firstChild->firstChild;
    DomNodeRecord *paragraph = body->firstChild;
    DomNodeRecord *script = paragraph->nextSibling;
    DomNodeRecord *content = script->nextSibling->firstChild;
    EXPECT_EQ(viaString(body), "<body><p id=\"a\">x&lt;</p><script>y<</script><template><i>z</i>"
                               "</template></body>");
    EXPECT_EQ(viaString(paragraph), "<p id=\"a\">x&lt;</p>");
    EXPECT_EQ(viaString(paragraph->firstChild), "x&lt;");
    EXPECT_EQ(viaString(script->firstChild), "y<");
    EXPECT_EQ(viaString(content), "<i>z</i>");
    EXPECT_EQ(viaString(paragraph->attributes), "");

    const StandardTree fragment = torv_test::standardNode("#fragment[p['a'], 'b&']");
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(viaStream(fragment.get()), "<p>a</p>b&amp;");
}

// Whether a tree is written by the standard's rules is the node given's own flag; nodes added
// by hand to such a tree (no flag, no namespace) are HTML elements there, names in any case.
TEST(StandardSerializer, TheNodeGivenDecidesTheRules) {
    const StandardTree document = standardDocument("[p['a&b']]");
    ASSERT_NE(document, nullptr);
    DomNodeRecord *paragraph = document->firstChild;
    domNodeAppendChild(paragraph, domElementNew("BR"));
    domNodeAppendChild(paragraph, domElementNew("Script"));
    domNodeAppendChild(paragraph->lastChild, domTextNew("1<2"));
    EXPECT_EQ(viaString(document.get()), "<p>a&amp;b<BR><Script>1<2</Script></p>");

    DomNodeRecord *added = paragraph->lastChild;
    EXPECT_EQ(viaString(added), "<Script>1<2</Script>"); // by the rules of the builders' trees
    paragraph->nodeFlags = 0;
    EXPECT_EQ(viaString(paragraph), "<p>a&b<BR/><Script>1<2</Script></p>");
}

// Texts are searched for what to escape many bytes at a time: every place in a longer text, a
// no-break space across the edge of such a block, and a lone 0xC2 at the end.
TEST(StandardSerializer, EscapesAtEveryPlaceOfLongTexts) {
    const std::string specials[] = {"&", "<", ">", "\"", "\xC2\xA0", "\xC2\xA9", "\xC2"};
    for (const std::string &special : specials) {
        for (size_t at = 0; at <= 40; ++at) {
            const std::string text = std::string(at, 'a') + special + std::string(40 - at, 'b');
            DomNodeRecord *paragraph = domElementNew("p");
            DomNodeRecord *child = domTextNew(text.c_str());
            domElementSetAttribute(paragraph, "t", text.c_str());
            domNodeAppendChild(paragraph, child);
            for (DomNodeRecord *node : {paragraph, child, paragraph->attributes}) {
                node->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
            }
            const auto escaped = [&](bool attribute) {
                std::string out;
                for (size_t i = 0; i < text.size(); ++i) {
                    const char c = text[i];
                    if (c == '&' || c == '<' || c == '>' || (attribute && c == '"')) {
                        out += c == '&'   ? "&amp;"
                               : c == '<' ? "&lt;"
                               : c == '>' ? "&gt;"
                                          : "&quot;";
                    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
                        out += "&nbsp;";
                        ++i;
                    } else {
                        out += c;
                    }
                }
                return out;
            };
            EXPECT_EQ(viaString(paragraph),
                      "<p t=\"" + escaped(true) + "\">" + escaped(false) + "</p>")
                << at;
            domNodeDestroy(paragraph);
        }
    }
}

TEST(StandardSerializer, DeepTreesNeedNoStack) {
    constexpr int kDepth = 1000000;
    const StandardTree document = standardDocument("[]");
    ASSERT_NE(document, nullptr);
    DomNodeRecord *parent = document.get();
    for (int level = 0; level < kDepth; ++level) {
        DomNodeRecord *element = domElementNew("b");
        element->nodeFlags = DOM_NODE_FLAG_STANDARD_TREE;
        element->nodeNamespace = DOM_NAMESPACE_HTML;
        domNodeAppendChild(parent, element);
        parent = element;
    }
    std::string expected;
    for (int level = 0; level < kDepth; ++level) {
        expected += "<b>";
    }
    for (int level = 0; level < kDepth; ++level) {
        expected += "</b>";
    }
    EXPECT_TRUE(viaString(document.get()) == expected); // as a boolean: megabytes otherwise
    EXPECT_TRUE(viaStream(document.get()) == expected);
}

} // namespace
