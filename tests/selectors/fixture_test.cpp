// Selectors against one fixture document: each row a selector, where the selection starts and
// which elements it must give, in document order. The document is built by the XML builder, so
// that it nests exactly as written; matches are named by their id (or name when they have none).
#include "document_order.h"
#include "selector_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/select.h>

namespace {

using selector_test::ParsedDocument;
using selector_test::selectLabels;

const char *const kFixture = R"(<html id="html" lang="en">
 <head id="head"><title id="title">T</title></head>
 <body id="body" class="main  page">
  <div id="d1" class="section intro" data-x="a b&#9;c">
   <h2 id="h2a">One</h2>
   <p id="p1" class="lead">First</p>
   <!-- a comment is no element -->
   <p id="p2">Second <a id="a1" href="https://example.com/a?x=1&amp;y=2" hreflang="en-US">link</a></p>
   <p id="p3" lang="fr"><span id="s1"/></p>
  </div>
  <div id="d2" class="section">
   <h2 id="h2b">Two</h2>
   text between
   <p id="p4" title="Hello World" TYPE="Text"/>
   <ul id="ul"><li id="li1">1</li><li id="li2">2</li><li id="li3" class="odd">3</li><li id="li4">4</li><li id="li5">5</li></ul>
   <section id="sec"><p id="p5"/><span id="s2"/><p id="p6"/><span id="s3">x</span></section>
  </div>
  <form id="form">
   <fieldset id="fs" disabled=""><legend id="lg"><input id="i1"/></legend><input id="i2" type="checkbox" checked=""/></fieldset>
   <input id="i3" type="RADIO" checked=""/>
   <select id="sel"><optgroup id="og" disabled=""><option id="o1"/></optgroup><option id="o2" selected=""/></select>
   <button id="btn" disabled=""/>
  </form>
  <a id="a2">no href</a><area id="ar" href="x"/><x-y id="xy"/><x-y id="XY-2" class="Odd"/>
 </body>
</html>)";

struct Row {
    const char *selector;
    const char *expected;   // labels in document order, or "error: ..."
    const char *start = ""; // the id of the node selections start from; "" for the document
    uint32_t options = DOM_SELECTOR_HTML;
};

const Row kRows[] = {
    // Type and universal selectors, names in any case, namespace forms.
    {"p", "p1 p2 p3 p4 p5 p6"},
    {"P", "p1 p2 p3 p4 p5 p6"},
    {"*|p, |P", "p1 p2 p3 p4 p5 p6"},
    {"x-y", "xy XY-2"},
    {"h2, title", "title h2a h2b"},
    {"html > *", "head body"},
    {"*|*:root", "html"},
    // Combinators: texts and comments between elements are passed over.
    {"div p", "p1 p2 p3 p4 p5 p6"},
    {"div > p", "p1 p2 p3 p4"},
    {"h2 + p", "p1 p4"},
    {"h2 ~ p", "p1 p2 p3 p4"},
    {"p + p", "p2 p3"},
    {"li ~ li ~ li", "li3 li4 li5"},
    {"div > h2 + p ~ p > span", "s1"},
    {"body > * > p:last-child", "p3"},
    {"div p span", "s1"},
    {"section > p + span", "s2 s3"},
    {"div  >  p\n+\tp", "p2 p3"},
    // #id and .class: exact, the class attribute split at blanks.
    {"#p1", "p1"},
    {"#P1", ""},
    {".section", "d1 d2"},
    {".section.intro", "d1"},
    {".main.page", "body"},
    {".odd", "li3"},
    {"#d2 .odd, .Odd", "li3 XY-2"},
    {"p#p2.lead", ""},
    // Attributes: names in any case; values exact unless flagged i or listed by HTML.
    {"[href]", "a1 ar"},
    {"[HREF]", "a1 ar"},
    {"[*|href], [|href]", "a1 ar"},
    {"[data-x~=b]", "d1"},
    {"[data-x~=c]", "d1"},
    {"[data-x~='a b']", ""},
    {"[href*='&y=']", "a1"},
    {"[href*='&amp;']", ""},
    {"[data-x~='']", ""},
    {"[hreflang|=en]", "a1"},
    {"[hreflang|=en-US]", "a1"},
    {"[hreflang|=en-]", ""},
    {"[href^=https]", "a1"},
    {"[href^='']", ""},
    {"[href$=\"y=2\"]", "a1"},
    {"[href*=example]", "a1"},
    {"[href*=EXAMPLE]", ""},
    {"[href*=EXAMPLE i]", "a1"},
    {"[title='Hello World']", "p4"},
    {"[title='hello world']", ""},
    {"[title='hello world' i]", "p4"},
    {"[title='hello world'I]", "p4"},
    {"[ title = hello\\ world i ]", "p4"},
    {"[type=text]", "p4"},
    {"[type=text s]", ""},
    {"[type=text]", "", "", DOM_SELECTOR_XML},
    {"[type=text i]", "p4", "", DOM_SELECTOR_XML},
    {"[type=radio]", "i3"},
    {"[type=radio], [type=checkbox]", "i2 i3"},
    {"[TYPE]", "p4 i2 i3"},
    {"[disabled='']", "fs og btn"},
    // Escapes and comments.
    {"#p\\31", "p1"},
    {"#p\\000031", "p1"},
    {".sec\\74 ion", "d1 d2"},
    {"\\70 ", "p1 p2 p3 p4 p5 p6"},
    {"p/**/#p1", "p1"},
    {"div/* a comment */p", "error: unexpected 'p' at offset 18"},
    {"div /**/ > /**/ p", "p1 p2 p3 p4"},
    // Structural pseudo-classes: only elements count.
    {":root", "html"},
    {":empty", "s1 p4 p5 s2 p6 i1 i2 i3 o1 o2 btn ar xy XY-2"},
    {"li:first-child, li:last-child", "li1 li5"},
    {"#sec > :first-child", "p5"},
    {"p:only-child", ""},
    {":only-child", "html title a1 s1 i1 o1"},
    {"li:nth-child(2)", "li2"},
    {"li:nth-child(odd)", "li1 li3 li5"},
    {"li:nth-child(EVEN)", "li2 li4"},
    {"li:nth-child(2n+1)", "li1 li3 li5"},
    {"li:nth-child(-n+2)", "li1 li2"},
    {"li:nth-child(n+4)", "li4 li5"},
    {"li:nth-child(3n - 1)", "li2 li5"},
    {"li:nth-child( -2n + 5 )", "li1 li3 li5"},
    {"li:nth-child(0n+0)", ""},
    {"li:nth-child(+5)", "li5"},
    {"li:nth-last-child(2)", "li4"},
    {"li:nth-last-child(-n+2)", "li4 li5"},
    {"li:nth-child(2 of :not(.odd))", "li2"},
    {"li:nth-child(3 of :not(.odd))", "li4"},
    {"li:nth-last-child(1 of .odd)", "li3"},
    {"#sec > :nth-child(2 of p, span)", "s2"},
    {"#sec > :nth-of-type(2)", "p6 s3"},
    {"#sec > span:nth-last-of-type(2)", "s2"},
    {"#sec > :first-of-type", "p5 s2"},
    {"#sec > :last-of-type", "p6 s3"},
    {"p:only-of-type", "p4"},
    {"#d2 > :only-of-type", "h2b p4 ul sec"},
    {"x-Y:last-of-type", "XY-2"},
    // Lists of selectors inside pseudo-classes.
    {"#sec > :not(p)", "s2 s3"},
    {"#sec > :not(p, :last-child)", "s2"},
    {"li:not(:nth-child(odd))", "li2 li4"},
    {":is(h2, #li3)", "h2a h2b li3"},
    {":is(h2, :where(TITLE, li.odd)), X-Y:is(*)", "title h2a h2b li3 xy XY-2"},
    {":where(.section) > h2", "h2a h2b"},
    {":is(div, section) > :is(p, span):not(:first-child)", "p1 p2 p3 p4 s2 p6 s3"},
    {":is(:is(:is(#ul))) > :is(:not(:not(#li2)))", "li2"},
    {"div :is(p span)", "s1"},
    // :has() with relative selectors.
    {"div:has(> h2 + p)", "d1 d2"},
    {"div:has(span)", "d1 d2"},
    {"div:has(> span)", ""},
    {"p:has(a, span)", "p2 p3"},
    {":has(> #p1)", "d1"},
    {"h2:has(~ ul)", "h2b"},
    {"h2:has(+ p)", "h2a h2b"},
    {"section:has(+ *)", ""},
    {"body > :has(span:only-child)", "d1"},
    {"li:has(~ .odd)", "li1 li2"},
    {":has(> li:nth-child(5))", "ul"},
    {"div:has(p ~ section span)", "d2"},
    {"div:not(:has(ul))", "d1"},
    {":is(div:has(ul)) > h2", "h2b"},
    // HTML states and language.
    {":link", "a1 ar"},
    {"a:any-link", "a1"},
    {":checked", "i2 i3 o2"},
    {":disabled", "fs i2 og o1 btn"},
    {":enabled", "i1 i3 sel o2"},
    {"p:lang(en)", "p1 p2 p4 p5 p6"},
    {"span:lang(fr)", "s1"},
    {"span:lang(FR, de)", "s1"},
    {"a:lang(en-US)", ""},
    {"a:lang(\"en\")", "a1 a2"},
    {"p:lang(e)", ""},
    // States a static document never has, and pseudo-elements, match nothing.
    {"p:hover, a:visited, :focus, :target, :active", ""},
    {"p::before, p::first-line, p:after", ""},
    {"p::selection:hover", ""},
    // :scope is where the selection starts; ancestors above it still count.
    {":scope > p", "p4", "d2"},
    {"div p", "p4 p5 p6", "d2"},
    {"body div p", "p4 p5 p6", "d2"},
    {":scope", ""},
    {":scope > html", "html"},
    {":scope > body", ""},
    {":scope p", "p1 p2 p3 p4 p5 p6"},
    {":scope ~ *", "", "body"},
    {":scope > :not(div) ~ a", "a2", "body"},
    {"* + :scope span", "s2 s3", "d2"},
    {"li", "", "li1"},
    {"#li2", "li2", "ul"},
};

TEST(SelectorFixture, EachRowSelectsItsElements) {
    ParsedDocument parsed(kFixture, TORV_EXTENSION_XML);
    for (const Row &row : kRows) {
        DomNodeRecord *start = *row.start == '\0' ? parsed.document() : parsed.byId(row.start);
        ASSERT_NE(start, nullptr) << row.start;
        EXPECT_EQ(selectLabels(start, row.selector, row.options), row.expected)
            << "selector " << row.selector << " from " << (*row.start ? row.start : "document");
    }
}

// Values compare with their character references decoded: HTML's references in attribute
// values, or XML's five and numeric ones with DOM_SELECTOR_XML. Values without "&" compare as
// stored.
TEST(SelectorFixture, ValuesCompareDecoded) {
    ParsedDocument parsed(R"(<r>
      <e id="caf&eacute;" class="one&#32;two&Tab;three" title="&copy=2" lang="&#x65;n"/>
      <e id="amp" title="x &copy y &amp z" data-v="&lt;b&gt; &amp;amp; &#0; &#x110000;"/>
      <e id="apos" title="it&apos;s &quot;q&quot;" data-v="&unknown; & &#;"/>
    </r>)",
                          TORV_EXTENSION_XML);
    const Row rows[] = {
        {"#caf\\e9", "caf&eacute;"},
        {"#caf\xc3\xa9", "caf&eacute;"},
        {"[id=caf\\E9 ]", "caf&eacute;"},
        {"[id='caf&eacute;']", ""},
        {".two, .three", "caf&eacute;"},
        {"[class~=two]", "caf&eacute;"},
        {":lang(en)", "caf&eacute;"},
        {"[title^='&copy=']", "caf&eacute;"},
        {"[title='x \xc2\xa9 y & z']", "amp"},
        {"[data-v='<b> &amp; \xef\xbf\xbd \xef\xbf\xbd']", "amp"},
        {"[title=\"it's \\\"q\\\"\"]", "apos"},
        {"[data-v='&unknown; & &#;']", "apos"},
        // XML knows five names and numeric references only.
        {"#caf\\e9", "", "", DOM_SELECTOR_XML},
        {"[id='caf&eacute;']", "caf&eacute;", "", DOM_SELECTOR_XML},
        {"[class~=one]", "caf&eacute;", "", DOM_SELECTOR_XML},
        {"[class~=two]", "", "", DOM_SELECTOR_XML},
        {"[title='x &copy y &amp z']", "amp", "", DOM_SELECTOR_XML},
        {"[title=\"it's \\\"q\\\"\"]", "apos", "", DOM_SELECTOR_XML},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(selectLabels(parsed.document(), row.selector, row.options), row.expected)
            << "selector " << row.selector << (row.options ? " (XML)" : "");
    }
}

// In HTML only lang gives an element its language (xml:lang there is just a name); in XML
// xml:lang does, then lang.
TEST(SelectorFixture, LanguageComesFromLangOrInXmlFromXmlLang) {
    ParsedDocument parsed(R"(<r id="r" lang="en"><a id="a" xml:lang="de"/>)"
                          R"(<b id="b" lang="fr" xml:lang="it"/><c id="c" xml:lang=""/></r>)",
                          TORV_EXTENSION_XML);
    const Row rows[] = {
        {":lang(en)", "r a c"},
        {":lang(de), :lang(it)", ""},
        {":lang(fr)", "b"},
        {":lang(en)", "r", "", DOM_SELECTOR_XML},
        {":lang(de)", "a", "", DOM_SELECTOR_XML},
        {":lang(it)", "b", "", DOM_SELECTOR_XML},
        {":lang(fr)", "", "", DOM_SELECTOR_XML},
        {":lang('')", "c", "", DOM_SELECTOR_XML},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(selectLabels(parsed.document(), row.selector, row.options), row.expected)
            << "selector " << row.selector << (row.options ? " (XML)" : "");
    }
}

// Language ranges match by extended filtering: subtag by subtag in any case, "*" first for any
// language, "*" later for nothing, and subtags of the language skipped between those of the
// range, but never a singleton (x, the start of private use, and the other one-letter ones).
// A wildcard range is quoted or escaped, as CSS reads "*" otherwise.
TEST(SelectorFixture, LanguageRangesMatchByExtendedFiltering) {
    ParsedDocument parsed(R"(<r><e id="en" lang="en"/><e id="en-US" lang="en-US"/>)"
                          R"(<e id="en-Latn-US" lang="en-Latn-US"/><e id="en-GB" lang="EN-gb"/>)"
                          R"(<e id="fr-US" lang="fr-US"/><e id="english" lang="english"/>)"
                          R"(<e id="de-DE" lang="de-DE"/><e id="de-Latn-DE" lang="de-Latn-DE"/>)"
                          R"(<e id="de-x-DE" lang="de-x-DE"/><e id="de-DE-x-v" lang="de-DE-x-v"/>)"
                          R"(<e id="unknown" lang=""/><e id="none"/></r>)",
                          TORV_EXTENSION_XML);
    const Row rows[] = {
        // A range of one subtag takes the languages that start with it.
        {"e:lang(en)", "en en-US en-Latn-US en-GB"},
        {"e:lang(EN)", "en en-US en-Latn-US en-GB"},
        {"e:lang(\"en\")", "en en-US en-Latn-US en-GB"},
        {"e:lang(e), e:lang(eng)", ""},
        // Later subtags may have others before them.
        {"e:lang(en-US)", "en-US en-Latn-US"},
        {"e:lang('EN-us')", "en-US en-Latn-US"},
        {"e:lang(en-Latn-US)", "en-Latn-US"},
        {"e:lang(de-DE)", "de-DE de-Latn-DE de-DE-x-v"},
        {"e:lang(de-Latn-DE)", "de-Latn-DE"},
        // But no singleton: x starts subtags of private use, which the range did not ask for.
        {"e:lang(de-v)", ""},
        {"e:lang(de-x-v)", "de-DE-x-v"},
        {"e:lang(de-x-DE)", "de-x-DE"},
        // Wildcards: first for any language, later for nothing.
        {"e:lang('*-US')", "en-US en-Latn-US fr-US"},
        {"e:lang(\\*-US)", "en-US en-Latn-US fr-US"},
        {"e:lang(\"*-gb\", fr)", "en-GB fr-US"},
        {"e:lang(\"*\")",
         "en en-US en-Latn-US en-GB fr-US english de-DE de-Latn-DE de-x-DE de-DE-x-v"},
        {"e:lang('de-*-DE')", "de-DE de-Latn-DE de-DE-x-v"},
        {"e:lang('en-*')", "en en-US en-Latn-US en-GB"},
        {"e:lang(*-US)", "error: unexpected '*' at offset 7"},
        // The empty range takes the language given as unknown, and only it.
        {"e:lang('')", "unknown"},
        {"e:lang('', en-GB)", "en-GB unknown"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(selectLabels(parsed.document(), row.selector, row.options), row.expected)
            << "selector " << row.selector;
    }
}

// Elements the allow-list refused are built all the same, marked escaped: they are elements for
// selectors too, and count among their siblings.
TEST(SelectorFixture, EscapedElementsAreElements) {
    static const char *const allowed[] = {"b", "div", nullptr};
    const std::string markup = "<div id=d><b id=b>x</b><script id=s>y</script><i id=i>z</i></div>";
    TorvParserRecord parser;
    ASSERT_EQ(torvParserInitialize(&parser, TORV_EXTENSION_HTML, nullptr, nullptr), 1);
    torvParserExtensionSetParam(&parser, TORV_HTML_PARAM_OPTIONS, TORV_HTML_ALLOWED_ONLY);
    torvParserExtensionSetParam(&parser, TORV_HTML_PARAM_ALLOWED_ELEMENTS,
                                reinterpret_cast<intptr_t>(allowed));
    torvParserParseString(&parser, markup.data(), static_cast<uint32_t>(markup.size()));
    DomNodeRecord *document = torvExtensionHtmlGetDocument(&parser);
    ASSERT_EQ(domNodeFindNodeByName(document, "script")->escaped, 1);
    const Row rows[] = {
        {"script", "s"},         {"div > :nth-child(2)", "s"},
        {"b + *", "s"},          {"div > :not(b)", "s i"},
        {":has(> script)", "d"}, {"i:last-child:nth-of-type(1)", "i"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(selectLabels(document, row.selector), row.expected) << row.selector;
    }
    torvParserDestroy(&parser, 0);
}

// domSelectorMatches and domNodeSelectFirst agree with the selection: an element matches when
// it is listed from the document, and the first one listed is the first one found.
TEST(SelectorFixture, MatchingOneElementAndTheFirstMatchAgreeWithTheSelection) {
    ParsedDocument parsed(kFixture, TORV_EXTENSION_XML);
    for (const Row &row : kRows) {
        if (*row.start != '\0' || std::string(row.expected).rfind("error:", 0) == 0 ||
            std::string(row.selector).find(":scope") != std::string::npos) {
            continue;
        }
        DomSelectorRecord *selector = domSelectorNew(row.selector, row.options, nullptr);
        ASSERT_NE(selector, nullptr) << row.selector;
        DomNodeListRecord *all = domNodeSelectAll(parsed.document(), selector);
        ASSERT_NE(all, nullptr);
        std::string matched;
        torv_test::walkInDocumentOrder(parsed.document(), [&](const DomNodeRecord *node) {
            if (domSelectorMatches(selector, const_cast<DomNodeRecord *>(node)) == 1) {
                matched += (matched.empty() ? "" : " ") + selector_test::labelOf(node);
            }
        });
        EXPECT_EQ(matched, row.expected) << row.selector;
        DomNodeRecord *first = domNodeSelectFirst(parsed.document(), selector);
        EXPECT_EQ(first, all->firstItem != nullptr ? all->firstItem->node : nullptr)
            << row.selector;
        domNodeListDestroy(all);
        domSelectorDestroy(selector);
    }
}

} // namespace
