// The HTML builder: autoclose elements, deferred end tags, options and the allow-list.
#include "builder_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using torv_test::BuilderParser;
using torv_test::serialized;

// Table-driven cases feed markup through a BuilderParser and compare the tree notation, in some
// rows also the markup written back. Later tests read the HtmlBuilderRecord behind the parser for
// state a tree doesn't show, such as the current node and the parameter slots. Options and the
// allow-list go in before the parse they are to affect. Loops make a new parser for each row, so
// no option or open element carries over, while the tests about repeated parses keep one parser on
// purpose.
struct HtmlCase {
    const char *input;
    const char *tree;
    const char *markup; // the tree written back out, or null when not checked
};

// In the notation '' is an empty text, which arrives where two tags touch or before the first one.
// On writing, an autoclose element with children gets no end tag, and one without is written with
// a slash: "<p>a<p>b" comes back unchanged, but "<img src=a.png>" gains "/>". In the row where b
// begins inside p before any ">" has left p, p ends up closed instead of autoclose, and so its end
// tag is written.
const HtmlCase repairCases[] = {
    // The second p's ">" leaves the first before the second begins: siblings. The text after
    // the last tag goes where the current node is.
    {"<p>a<p>b", "['', p{autoclose}['a'], p{autoclose}['b']]", "<p>a<p>b"},
    {"<ul><li>x<li>y</ul>", "['', ul['', li{autoclose}['x'], li{autoclose}['y']]]",
     "<ul><li>x<li>y</ul>"},
    // An end tag for an outer element marks it; it is left with the inner one.
    {"<b><i>x</b>y</i>z", "['', b{closed}['', i['x', 'y']], 'z']", "<b><i>xy</i></b>z"},
    {"<div><b>x</div>y</b>", "['', div{closed}['', b['x', 'y']]]", "<div><b>xy</b></div>"},
    // A value pending at the ">" lands on the element before it is left.
    {"<img src=a.png>", "['', img{autoclose}(src=a.png)]", "<img src=\"a.png\"/>"},
    {"<img src=\"a.png\">", "['', img{autoclose}(src=a.png)]", nullptr},
    {"<img src=>x<b>", "['', img{autoclose}(src=''), 'x', b]", nullptr},
    {"<input checked>", "['', input{autoclose}(checked='')]", "<input checked/>"},
    {"<input checked disabled>", "['', input{autoclose}(checked='' disabled='')]", nullptr},
    {"<br/>", "['', br{autoclose}]", "<br/>"},
    {"<br>x<b>y</b>", "['', br{autoclose}['x'], b['y']]", "<br>x<b>y</b>"},
    {"<br >x<b>", "['', br{autoclose}, 'x', b]", nullptr},
    {"<p>a<br>b</p>", "['', p{autoclose}['a'], br{autoclose}['b']]", nullptr},
    // Begun at the blank, p is left at the end of its own tag.
    {"<p class=x>a<q>", "['', p{autoclose}(class=x), 'a', q]", nullptr},
    {"<p class=x>a", "['', p{autoclose}(class=x), 'a']", "<p class=\"x\"/>a"},
    {"<p class=x>Hi</p>", "['', p{autoclose}(class=x), 'Hi']", "<p class=\"x\"/>Hi"},
    // The comment's ">" leaves p before the comment is delivered.
    {"<p>a<!--c-->b<q>", "['', p{autoclose}['a'], comment(c), 'b', q]", nullptr},
    {"<p><b class=x>y</p>z</b><q>", "['', p{closed}['', b(class=x)['y', 'z']], '', q]",
     "<p><b class=\"x\">yz</b></p><q/>"},
    {"<div><div><b>x</div></div></b>", "['', div['', div{closed}['', b['x', '', '']]]]", nullptr},
    // An end tag naming no open element is dropped.
    {"<x>a</y>b<z>", "['', x['a', 'b', z]]", nullptr},
    // The document node is no open element: its name in an end tag names nothing. An element of
    // that name is found like any other.
    {"<a></#document><b>", "['', a['', '', b]]", "<a><b/></a>"},
    {"<a></a></#document><b>", "['', a[''], '', '', b]", nullptr},
    {"<#document><a></#document>b<q>", "['', #document{closed}['', a['', 'b', q]]]", nullptr},
    {"<B>x</b>y<q>", "['', B['x'], 'y', q]", nullptr},
    // A blank before the ">" of an end tag makes it the start of an element named /b.
    {"<b>x</b >y<q>", "['', b['x', /b['y', q]]]", nullptr},
    {"<!DOCTYPE html><html><body>x</body></html>",
     "['', !DOCTYPE(html='')['', html['', body['x'], '']]]",
     "<!DOCTYPE html><html><body>x</body></html></!DOCTYPE>"},
    {"<?xml version=\"1.0\"?><p>a<q>", "['', ?xml(version=1.0 ?='')['', p{autoclose}['a'], q]]",
     nullptr},
    // A valueless attribute right before the slash keeps its name, and the mark that stops it
    // from being set twice never reaches a later tag.
    {"<input checked/>", "['', input{autoclose}(checked='')]", "<input checked/>"},
    {"<input checked/><a href=\"x\">y</a>",
     "['', input{autoclose}(checked=''), '', a(href=x)['y']]", nullptr},
    {"<a b//>", "['', a(b/='')]", nullptr},
    {"<a/b c/>", "['', a/b(c='')[a]]", nullptr},
};

TEST(HtmlBuilder, RepairsAsTagsArrive) {
    for (const auto &c : repairCases) {
        BuilderParser parser(TORV_EXTENSION_HTML);
        DomNodeRecord *document = parser.parse(c.input);
        EXPECT_EQ(torv_test::treeNotation(document), c.tree) << c.input;
        // A null markup skips only the write-back check; the tree is compared for every row.
        if (c.markup != nullptr) {
            EXPECT_EQ(serialized(document), c.markup) << c.input;
        }
    }
}

// The count is 14 for the p tag with its quoted value and slash, plus 2 for "Hi"; the terminating
// null is not included.
TEST(HtmlBuilder, TheOverviewExampleWritesSixteenCharacters) {
    BuilderParser parser(TORV_EXTENSION_HTML);
    DomNodeRecord *document = parser.parse("<p class=x>Hi</p>");
    char *text = nullptr;
    EXPECT_EQ(domNodeSerializeToString(document, &text), 16);
    EXPECT_STREQ(text, "<p class=\"x\"/>Hi");
    // The serializer hands the string over to the caller, who releases it with free.
    free(text);
    // The document's first child is the empty text before the tag, so p is the second.
    DomNodeRecord *p = document->firstChild->nextSibling;
    // The blank after the name makes p begin early, and its own ">" then leaves it, so "Hi"
    // becomes a sibling and p stays childless.
    EXPECT_EQ(p->firstChild, nullptr);
    EXPECT_EQ(p->autoclose, 1);
}

// The current node is where the next text or element would go. In the row with two divs, the first
// </div> marks the inner div, and the second finds that same div again, so the outer one is never
// marked. </b> then leaves b and the marked inner div together, and the outer div is current.
TEST(HtmlBuilder, CurrentNodeWhereTheLastTagLeftIt) {
    struct {
        const char *input;
        const char *current; // name of the current node afterwards
    } cases[] = {
        {"<p>a<p>b", "p"},
        {"<ul><li>x<li>y</ul>", "#document"},
        {"<img src=a.png>", "#document"},
        {"<br/>", "#document"},
        {"<div><div><b>x</div></div></b>", "div"},
        {"<!DOCTYPE html><html><body>x</body></html>", "!DOCTYPE"},
        {"<a></a></#document>", "#document"},
        {"<a></#document>", "a"},
    };
    for (const auto &c : cases) {
        BuilderParser parser(TORV_EXTENSION_HTML);
        parser.parse(c.input);
        // The cast holds only because the parser was made with TORV_EXTENSION_HTML; the context of
        // another builder has a different record type.
        auto *record = static_cast<HtmlBuilderRecord *>(parser.record()->userContext);
        ASSERT_NE(record->current, nullptr) << c.input;
        EXPECT_STREQ(record->current->nodeName, c.current) << c.input;
        // A mark still set here would swallow the first attribute of a later tag.
        EXPECT_EQ(record->skipNextAttribute, 0) << c.input;
        // The document must stay unmarked even after an end tag spelled with its name.
        EXPECT_EQ(parser.document()->closed, 0) << c.input;
    }
}

struct OptionCase {
    uint32_t options;
    const char *input;
    const char *tree;
};

// Ignoring blank text also drops the empty texts between tags, but "x\n" is kept whole, newline
// included. Ignoring elements drops their attributes too, and their texts line up directly under
// the document. An ignored comment still has an effect: its ">" leaves p, so the empty text after
// it lands beside p, not inside.
const OptionCase optionCases[] = {
    {TORV_HTML_IGNORE_BLANK_TEXT, "<ul><li>x<li>y</ul>",
     "[ul[li{autoclose}['x'], li{autoclose}['y']]]"},
    {TORV_HTML_IGNORE_ELEMENTS, "<p>a <b>x</b><!--c--></p>", "['', 'a ', 'x', '', comment(c), '']"},
    {TORV_HTML_IGNORE_TEXT, "<p>a <b>x</b><!--c--></p>", "[p{autoclose}, b, comment(c)]"},
    {TORV_HTML_IGNORE_COMMENTS, "<p>a<!--c--></p>", "['', p{autoclose}['a'], '']"},
    // Only tab, line feed, carriage return and space are blank.
    {TORV_HTML_IGNORE_BLANK_TEXT, "<a>\t\r\n <b>", "[a[b]]"},
    {TORV_HTML_IGNORE_BLANK_TEXT, "<a>\v<b>", "[a['\v', b]]"},
    {TORV_HTML_IGNORE_BLANK_TEXT, "<a>x\n<b>", "[a['x\n', b]]"},
    {TORV_HTML_IGNORE_ELEMENTS, "<a href=x>y</a><input checked/>", "['', 'y', '']"},
    // Unknown bits do nothing.
    {0x100, "<p>a<p>b", "['', p{autoclose}['a'], p{autoclose}['b']]"},
};

// Exactly the names of autocloseElements, in any letter case, make autoclose elements; names
// that share their first letters or that hold one of them do not.
TEST(HtmlBuilder, AutocloseGoesToTheListedNamesOnly) {
    struct NameCase {
        const char *name;
        bool autoclose;
    };
    const NameCase cases[] = {
        {"BR", true},   {"Dd", true},     {"hR", true},        {"IMG", true},   {"Input", true},
        {"LI", true},   {"LINK", true},   {"Meta", true},      {"P", true},     {"WBR", true},
        {"b", false},   {"brr", false},   {"d", false},        {"ddd", false},  {"h", false},
        {"i", false},   {"im", false},    {"imgs", false},     {"inpu", false}, {"l", false},
        {"lin", false}, {"links", false}, {"lis", false},      {"m", false},    {"metas", false},
        {"pp", false},  {"w", false},     {"wb", false},       {"x", false},    {"", false},
        {"/br", false}, {"br/x", false},  {"\xc2\xa0", false},
    };
    // autocloseElements ends with a null pointer, which is what stops this loop.
    for (const char *const *name = autocloseElements; *name != nullptr; ++name) {
        BuilderParser parser(TORV_EXTENSION_HTML);
        // Nothing follows the tag, so no text is delivered after it and the last child is the
        // element itself.
        DomNodeRecord *element = parser.parse(std::string("<") + *name + ">")->lastChild;
        EXPECT_EQ(element->autoclose, 1) << *name;
    }
    for (const NameCase &c : cases) {
        BuilderParser parser(TORV_EXTENSION_HTML);
        // The blank before ">" is needed for "/br", which would otherwise be read as an end tag
        // and make no element. It also lets the empty name produce an element.
        DomNodeRecord *element = parser.parse(std::string("<") + c.name + " >")->lastChild;
        ASSERT_NE(element, nullptr) << c.name;
        EXPECT_STREQ(element->nodeName, c.name);
        EXPECT_EQ(element->autoclose, c.autoclose ? 1 : 0) << c.name;
    }
}

TEST(HtmlBuilder, OptionsDropWhatTheyName) {
    for (const auto &c : optionCases) {
        BuilderParser parser(TORV_EXTENSION_HTML);
        parser.setOptions(c.options);
        EXPECT_EQ(parser.tree(c.input), c.tree) << c.input << " options " << c.options;
    }
}

// With elements ignored there is never one to be inside, so current ends as null, not as the
// document. Code that reads current has to allow for that.
TEST(HtmlBuilder, IgnoringElementsLeavesNoCurrentNode) {
    BuilderParser parser(TORV_EXTENSION_HTML);
    parser.setOptions(TORV_HTML_IGNORE_ELEMENTS);
    parser.parse("<p>a <b>x</b><!--c--></p>");
    auto *record = static_cast<HtmlBuilderRecord *>(parser.record()->userContext);
    EXPECT_EQ(record->current, nullptr);
}

// A disallowed element stays in the tree with its children and is only flagged as escaped; its
// start and end tags turn into text on writing. Names match in any letter case, so "B" lets b
// through. The list has no effect without TORV_HTML_ALLOWED_ONLY.
TEST(HtmlBuilder, AllowListEscapesOtherElements) {
    const char *const onlyB[] = {"b", nullptr};
    const char *const onlyCapitalB[] = {"B", nullptr};
    // A list holding only its terminator allows no element, whereas a null list pointer switches
    // the filter off.
    const char *const nothing[] = {nullptr};
    const char *input = "<b>x</b><script>y</script>";
    struct {
        uint32_t options;
        const char *const *list;
        const char *tree;
        const char *markup;
    } cases[] = {
        {TORV_HTML_ALLOWED_ONLY, onlyB, "['', b['x'], '', script{escaped}['y']]",
         "<b>x</b>&lt;script&gt;y&lt;/script&gt;"},
        {TORV_HTML_ALLOWED_ONLY, onlyCapitalB, "['', b['x'], '', script{escaped}['y']]", nullptr},
        {0, onlyB, "['', b['x'], '', script['y']]", "<b>x</b><script>y</script>"},
        {TORV_HTML_ALLOWED_ONLY, nothing, "['', b{escaped}['x'], '', script{escaped}['y']]",
         nullptr},
        {TORV_HTML_ALLOWED_ONLY, nullptr, "['', b['x'], '', script['y']]", nullptr},
    };
    for (const auto &c : cases) {
        BuilderParser parser(TORV_EXTENSION_HTML);
        parser.setOptions(c.options);
        parser.setAllowList(c.list);
        DomNodeRecord *document = parser.parse(input);
        EXPECT_EQ(torv_test::treeNotation(document), c.tree);
        if (c.markup != nullptr) {
            EXPECT_EQ(serialized(document), c.markup);
        }
    }
}

// The two flags are independent: br is not on the list, yet it still takes 'x' and is left when b
// arrives.
TEST(HtmlBuilder, EscapedAutocloseElementsAreStillAutoclose) {
    const char *const onlyB[] = {"b", nullptr};
    BuilderParser parser(TORV_EXTENSION_HTML);
    parser.setOptions(TORV_HTML_ALLOWED_ONLY);
    parser.setAllowList(onlyB);
    EXPECT_EQ(parser.tree("<br>x<b>"), "['', br{autoclose}{escaped}['x'], b]");
}

TEST(HtmlBuilder, ParametersReadBackAndSurviveLaterParses) {
    const char *const onlyB[] = {"b", nullptr};
    BuilderParser parser(TORV_EXTENSION_HTML);
    // Starting from a nonzero value proves that the call writes the zero, and is not just leaving
    // the slot alone.
    intptr_t slot = 5;
    torvParserExtensionGetParam(parser.record(), TORV_HTML_PARAM_OPTIONS, &slot);
    EXPECT_EQ(slot, 0);
    torvParserExtensionGetParam(parser.record(), TORV_HTML_PARAM_ALLOWED_ELEMENTS, &slot);
    EXPECT_EQ(slot, 0);

    parser.setOptions(TORV_HTML_ALLOWED_ONLY | TORV_HTML_IGNORE_COMMENTS);
    parser.setAllowList(onlyB);
    slot = 5;
    // Parameter 3 is unknown to this builder: reading it leaves the slot at 5, and setting it must
    // not disturb the two real parameters checked below.
    torvParserExtensionGetParam(parser.record(), 3, &slot);
    EXPECT_EQ(slot, 5);
    torvParserExtensionSetParam(parser.record(), 3, 1234);

    parser.parse("<i>x</i>");
    // The dropped comment still splits the text, giving 'x' and '' inside b.
    EXPECT_EQ(parser.tree("<b>x<!--c--></b><i>"), "['', b['x', ''], '', i{escaped}]");
    torvParserExtensionGetParam(parser.record(), TORV_HTML_PARAM_OPTIONS, &slot);
    EXPECT_EQ(slot, static_cast<intptr_t>(TORV_HTML_ALLOWED_ONLY | TORV_HTML_IGNORE_COMMENTS));
    torvParserExtensionGetParam(parser.record(), TORV_HTML_PARAM_ALLOWED_ELEMENTS, &slot);
    // The address read back is the caller's own array, so the array has to outlive the parses that
    // use it.
    EXPECT_EQ(slot, reinterpret_cast<intptr_t>(onlyB));
}

// The caller's context pointer is replaced by the builder record, which extension points to as
// well. The divert hook is chained: the previous one is kept in nextDivert when the extension
// installs its own.
TEST(HtmlBuilder, InitializationTakesOverContextAndDivertHook) {
    int context = 0;
    TorvParserRecord parser{};
    ASSERT_EQ(torvParserInitialize(&parser, TORV_EXTENSION_HTML, nullptr, &context), 1);
    auto *record = static_cast<HtmlBuilderRecord *>(parser.userContext);
    EXPECT_EQ(parser.extension, record);
    EXPECT_EQ(parser.onDivert, torvExtensionOnDivert);
    EXPECT_EQ(record->nextDivert, _torvOnDivert);
    EXPECT_EQ(parser.handlers.attributeNew, torvExtensionHtmlAttributeNew);
    EXPECT_EQ(parser.getParam, torvExtensionHtmlGetParam);
    // No document exists until a parse or an event starts one.
    EXPECT_EQ(record->document, nullptr);
    EXPECT_EQ(torvExtensionHtmlGetDocument(&parser), nullptr);
    torvParserDestroy(&parser, 0);
    EXPECT_EQ(parser.userContext, nullptr);
}

// Were the current node kept from the first parse, b would land inside the open p.
TEST(HtmlBuilder, ASecondParseStartsAFreshTree) {
    BuilderParser parser(TORV_EXTENSION_HTML);
    parser.parse("<p>a<p>b");
    EXPECT_EQ(parser.tree("<b>y</b>"), "['', b['y']]");
}

TEST(HtmlBuilder, EventsBeforeAnyParseStartADocument) {
    BuilderParser parser(TORV_EXTENSION_HTML);
    const char chunk[] = "<p>a<b>";
    // The chunk goes in without the usual parse call, so the first event has to create the
    // document. Subtracting 1 keeps the literal's terminating null out of the input.
    _torvParseChunk(parser.record(), chunk, sizeof chunk - 1);
    EXPECT_EQ(torv_test::treeNotation(parser.document()), "['', p{autoclose}['a'], b]");
    free(parser.record()->lastElementName);
    // Cleared so that nothing later can reach or free the released name again.
    parser.record()->lastElementName = nullptr;
}

} // namespace
