// Invalid selectors give no selector and one line that says where and why; the C interface's
// null and edge arguments give its documented "nothing" answers.
#include "selector_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/select.h>

namespace {

using selector_test::compileMessage;

// Compiles selectors that must be refused and compares the whole message, then checks what the C
// calls answer for failures, nulls and nodes that are not elements. The table test pairs a
// selector with its exact text, so a change of wording or of the reported position fails a row.
// Offsets count bytes from 0. The tests after it call the C interface directly and look at the
// returned pointer and the error record together, because a null result alone does not tell an
// invalid selector from one that found nothing. The last test runs one compiled selector over two
// documents in turn.
struct ErrorRow {
    std::string selector;
    std::string message;
};

// Writes the opening text once per level, then the inner text, then as many closing parentheses:
// ":is(" with 2 levels around "a" gives ":is(:is(a))". The opening text must leave exactly one
// parenthesis open, or the result is unbalanced and fails for another reason than its depth.
std::string nested(const std::string &open, int levels, const std::string &inner) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    text += inner;
    return text + std::string(static_cast<size_t>(levels), ')');
}

TEST(SelectorErrors, EachInvalidSelectorSaysWhereAndWhy) {
    // Longer than the 40 characters of a name that a message quotes, so its row expects the first
    // 40 followed by "...".
    const std::string longName(60, 'x');
    // Where an offset points depends on the error. A stray character is reported at its own byte:
    // in the row with \xc3\xa9 that one letter takes two bytes, which puts the parenthesis at 3.
    // Text that stops too early is reported at its length, as "div >" at 5. An unterminated string
    // or comment is reported where it opens, and a missing name at its "." or "#". A bad An+B is
    // reported at the start of the argument, 11 for ":nth-child(", but what follows a complete one
    // at its own place, so "2n 1" gives 14.
    const ErrorRow rows[] = {
        {"", "empty selector at offset 0"},
        {" \t\n", "empty selector at offset 0"},
        {"/* only a comment */", "empty selector at offset 0"},
        {":is(a, )", "unexpected ')' at offset 7"},
        {")", "unexpected ')' at offset 0"},
        {"a)", "unexpected ')' at offset 1"},
        {"a,", "unexpected end of selector at offset 2"},
        {",a", "unexpected ',' at offset 0"},
        {"a,,b", "unexpected ',' at offset 2"},
        {"div >", "unexpected end of selector at offset 5"},
        {"> a", "unexpected '>' at offset 0"},
        {"a > > b", "unexpected '>' at offset 4"},
        {"a + ~ b", "unexpected '~' at offset 4"},
        {"a||b", "unexpected '|' at offset 1"},
        {"a!", "unexpected '!' at offset 1"},
        {"a\x01", "unexpected byte 0x01 at offset 1"},
        {"p\xc3\xa9)", "unexpected ')' at offset 3"},
        {"[a=b]c", "unexpected 'c' at offset 5"},
        {"*.", "expected a class name after '.' at offset 1"},
        {"a..b", "expected a class name after '.' at offset 1"},
        {".1a", "expected a class name after '.' at offset 0"},
        {"#1", "expected a name after '#' at offset 0"},
        {"#-1", "expected a name after '#' at offset 0"},
        {"a#", "expected a name after '#' at offset 1"},
        {"[a", "unexpected end of selector at offset 2"},
        {"[", "unexpected end of selector at offset 1"},
        {"[=a]", "unexpected '=' at offset 1"},
        {"[a=]", "attribute value must be a name or a quoted string at offset 3"},
        {"[a=1]", "attribute value must be a name or a quoted string at offset 3"},
        {"[a='x]", "unterminated string at offset 3"},
        {"[a=\"x\ny\"]", "unterminated string at offset 3"},
        {"[a=x y]", "unknown attribute flag 'y' at offset 5"},
        {"[a=x i s]", "unexpected 's' at offset 7"},
        {"[a=b i", "unexpected end of selector at offset 6"},
        {"[a~b]", "unexpected '~' at offset 2"},
        {"[a!=b]", "unexpected '!' at offset 2"},
        {"[ns|a]", "undeclared namespace prefix 'ns' at offset 1"},
        {"svg|rect", "undeclared namespace prefix 'svg' at offset 0"},
        {"a|b", "undeclared namespace prefix 'a' at offset 0"},
        {"*|", "unexpected end of selector at offset 2"},
        {":", "unexpected end of selector at offset 1"},
        {": root", "unexpected ' ' at offset 1"},
        {":hovr", "unknown pseudo-class ':hovr' at offset 0"},
        {"a:foo()", "unknown pseudo-class ':foo()' at offset 1"},
        {":" + longName, "unknown pseudo-class ':" + longName.substr(0, 40) + "...' at offset 0"},
        {"::foo", "unknown pseudo-element '::foo' at offset 0"},
        {":\\a b", "unknown pseudo-class ':?b' at offset 0"},
        {"::before()", "unknown pseudo-element '::before' at offset 0"},
        {":not", "':not()' needs an argument in parentheses at offset 0"},
        {":nth-child", "':nth-child()' needs an argument in parentheses at offset 0"},
        {":root()", "':root' takes no argument at offset 0"},
        {":not(", "unexpected end of selector at offset 5"},
        {":not()", "unexpected ')' at offset 5"},
        {":is(a b", "unexpected end of selector at offset 7"},
        {":is(a))", "unexpected ')' at offset 6"},
        {":nth-child()", "expected An+B, odd or even at offset 11"},
        {":nth-child(x)", "expected An+B, odd or even at offset 11"},
        {":nth-child(2n+)", "expected An+B, odd or even at offset 11"},
        {":nth-child(+ 2)", "expected An+B, odd or even at offset 11"},
        {":nth-child(- n)", "expected An+B, odd or even at offset 11"},
        {":nth-child(2n+-1)", "expected An+B, odd or even at offset 11"},
        {":nth-child(2nd)", "expected An+B, odd or even at offset 11"},
        {":nth-child(3x)", "expected An+B, odd or even at offset 11"},
        {":nth-child(oddly)", "expected An+B, odd or even at offset 11"},
        {":nth-child(2n 1)", "unexpected '1' at offset 14"},
        {":nth-child(2n+1 x)", "unexpected 'x' at offset 16"},
        {":nth-child(2 of)", "unexpected ')' at offset 15"},
        {":nth-child(2n+1", "unexpected end of selector at offset 15"},
        {":nth-of-type(2 of p)",
         "'of' is for ':nth-child()' and ':nth-last-child()' only at offset 15"},
        {":lang()", "unexpected ')' at offset 6"},
        {":lang(en,)", "unexpected ')' at offset 9"},
        {":has()", "unexpected ')' at offset 5"},
        {":has(>)", "unexpected ')' at offset 6"},
        {":has(:has(a))", "':has()' inside ':has()' at offset 5"},
        {":has(:is(:has(a)))", "':has()' inside ':has()' at offset 9"},
        {":not(::before)", "pseudo-element inside ':not()' at offset 5"},
        {":where(a::after)", "pseudo-element inside ':where()' at offset 8"},
        {":has(p:first-line)", "pseudo-element inside ':has()' at offset 6"},
        {"a::before b", "nothing may follow a pseudo-element at offset 10"},
        {"a::before > b", "nothing may follow a pseudo-element at offset 10"},
        {"a::before.x", "nothing may follow a pseudo-element at offset 9"},
        {"a::before:first-child", "nothing may follow a pseudo-element at offset 9"},
        {"/* x", "unterminated comment at offset 0"},
        {"a /* x", "unterminated comment at offset 2"},
        {"[a/*]", "unterminated comment at offset 2"},
        {nested(":is(", 33, "a"), "nesting deeper than 32 levels at offset 128"},
        {nested(":not(", 33, "a"), "nesting deeper than 32 levels at offset 160"},
        {":nth-child(1 of " + nested(":is(", 32, "a") + ")",
         "nesting deeper than 32 levels at offset 140"},
    };
    // The nesting rows above expect the offset of the first opening that is too deep. With 33
    // levels that is the last one, after 32 openings: 32 * 4 = 128 for ":is(" and 32 * 5 = 160 for
    // ":not(". In the third row ":nth-child(1 of " is itself a level and 16 bytes long, so the
    // 32nd ":is(" is one too many, at 16 + 31 * 4 = 140.
    for (const ErrorRow &row : rows) {
        // The selector is printed with a failure because the loop gives every row the same source
        // line.
        EXPECT_EQ(compileMessage(row.selector), row.message)
            << "selector \"" << row.selector << "\"";
    }
}

TEST(SelectorErrors, TheDeepestNestingAllowedCompiles) {
    // The accepting side of the limit: the table refuses 33 levels, and this many must still
    // compile.
    EXPECT_EQ(compileMessage(nested(":is(", DOM_SELECTOR_MAX_NESTING, "a")), "compiles");
    // Different pseudo-classes share one depth count: 16 + 1 + 15 = 32 levels. There is a single
    // ":has(" because one inside another is an error of its own, whatever the depth.
    EXPECT_EQ(compileMessage(nested(":not(", 16, nested(":has(", 1, nested(":is(", 15, "a")))),
              "compiles");
}

TEST(SelectorErrors, TheErrorRecordGivesTheOffsetAndIsClearedOnSuccess) {
    DomSelectorErrorRecord error;
    EXPECT_EQ(domSelectorNew("div > )", DOM_SELECTOR_HTML, &error), nullptr);
    EXPECT_EQ(error.offset, 6);
    EXPECT_STREQ(error.message, "unexpected ')' at offset 6");

    // The same record goes in again while it still holds the previous error, so the checks below
    // show that success overwrites it.
    DomSelectorRecord *selector = domSelectorNew("div", DOM_SELECTOR_HTML, &error);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(error.offset, -1);
    EXPECT_STREQ(error.message, "");
    domSelectorDestroy(selector);

    EXPECT_EQ(domSelectorNew(")", DOM_SELECTOR_HTML, nullptr), nullptr); // no record: fine
    EXPECT_EQ(domSelectorNew(nullptr, DOM_SELECTOR_HTML, &error), nullptr);
    // No position exists without a text, so the offset is -1 here as it is after success. A caller
    // must look at the returned pointer or the message, not at the offset alone, to notice this
    // failure.
    EXPECT_EQ(error.offset, -1);
    EXPECT_STREQ(error.message, "no selector text");
}

TEST(SelectorErrors, TheOneCallFormsReportInvalidSelectors) {
    DomNodeRecord *document = domDocumentNew();
    domNodeAppendChild(document, domElementNew("a"));
    DomSelectorErrorRecord error;
    // An invalid selector gives null here, whereas a valid one without matches gives an empty list
    // from domNodeSelectAll.
    EXPECT_EQ(domNodeQuerySelectorAll(document, "a,", DOM_SELECTOR_HTML, &error), nullptr);
    EXPECT_STREQ(error.message, "unexpected end of selector at offset 2");
    EXPECT_EQ(domNodeQuerySelector(document, "[", DOM_SELECTOR_HTML, &error), nullptr);
    EXPECT_STREQ(error.message, "unexpected end of selector at offset 1");
    // The record still holds the error of the call before; a valid selector must find the element
    // all the same.
    EXPECT_EQ(domNodeQuerySelector(document, "a", DOM_SELECTOR_HTML, &error), document->firstChild);
    domDocumentDestroy(document);
}

TEST(SelectorErrors, NullAndNonElementArgumentsGiveNothing) {
    DomNodeRecord *document = domDocumentNew();
    DomNodeRecord *element = domElementNew("a");
    DomNodeRecord *text = domTextNew("a");
    domNodeAppendChild(document, element);
    domNodeAppendChild(element, text);
    // "*" matches any element, so a 0 for the text or the document below comes from the kind of
    // node and not from the selector.
    DomSelectorRecord *any = domSelectorNew("*", DOM_SELECTOR_HTML, nullptr);
    ASSERT_NE(any, nullptr);

    EXPECT_EQ(domSelectorMatches(nullptr, element), 0);
    EXPECT_EQ(domSelectorMatches(any, nullptr), 0);
    EXPECT_EQ(domSelectorMatches(any, element), 1);
    EXPECT_EQ(domSelectorMatches(any, text), 0);
    EXPECT_EQ(domSelectorMatches(any, document), 0);
    // With no start node or no selector the answer is null, not an empty list.
    EXPECT_EQ(domNodeSelectAll(nullptr, any), nullptr);
    EXPECT_EQ(domNodeSelectAll(document, nullptr), nullptr);
    EXPECT_EQ(domNodeSelectFirst(nullptr, any), nullptr);
    EXPECT_EQ(domNodeSelectFirst(document, nullptr), nullptr);
    EXPECT_EQ(domNodeQuerySelectorAll(nullptr, "a", DOM_SELECTOR_HTML, nullptr), nullptr);
    EXPECT_EQ(domNodeQuerySelector(nullptr, "a", DOM_SELECTOR_HTML, nullptr), nullptr);

    // Nothing below a text; an empty list, not null, when nothing matches.
    DomNodeListRecord *none = domNodeSelectAll(text, any);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->numEntries, 0);
    EXPECT_EQ(none->firstItem, nullptr);
    domNodeListDestroy(none);
    // The start node is no candidate itself: "*" would match this element, but only a text lies
    // below it, so nothing is found.
    EXPECT_EQ(domNodeSelectFirst(element, any), nullptr);
    // Destroying null must be harmless, so that callers can clean up after a failed compile
    // without a test.
    domSelectorDestroy(nullptr);
    domSelectorDestroy(any);
    domDocumentDestroy(document);
}

// A compiled selector holds no state of the documents it matched: the same record gives the
// same answers on another document and on the first one again.
TEST(SelectorErrors, OneCompiledSelectorServesManyDocuments) {
    // Here b is the first child and c is empty, so only b is selected. In the second document c
    // contains a b, which is also a first child, while the outer b comes after c and is left out;
    // that gives "c b".
    selector_test::ParsedDocument first("<a><b/><c/></a>", TORV_EXTENSION_XML);
    selector_test::ParsedDocument second("<c><b/></c><b/>", TORV_EXTENSION_XML);
    DomSelectorRecord *selector = domSelectorNew("b:first-child, c:has(b)", 0, nullptr);
    ASSERT_NE(selector, nullptr);
    // The second round returns to the first document after the second one was searched, so
    // anything the selector had kept from either would show up as a different answer.
    for (int round = 0; round < 2; ++round) {
        DomNodeListRecord *inFirst = domNodeSelectAll(first.document(), selector);
        DomNodeListRecord *inSecond = domNodeSelectAll(second.document(), selector);
        EXPECT_EQ(selector_test::labelsOf(inFirst), "b");
        EXPECT_EQ(selector_test::labelsOf(inSecond), "c b");
        domNodeListDestroy(inFirst);
        domNodeListDestroy(inSecond);
    }
    // The selector has to outlive both rounds, while each round destroys the lists it made.
    domSelectorDestroy(selector);
}

} // namespace
