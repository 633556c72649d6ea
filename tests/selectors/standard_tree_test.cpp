// Selectors on trees of the HTML standard's algorithm, compared as a browser compares: values as
// stored (they hold characters), SVG names as written, :root the html element, templates'
// contents apart. Each row: a selector, the ids it must give in document order, and where the
// selection starts.
#include "selector_test_support.h"
#include "standard_tree.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/select.h>

namespace {

using selector_test::selectLabels;

const char *const kTree = "[<!DOCTYPE html>, html(id=html)[head(id=head), body(id=body)["
                          "p(id=p1 class='a&amp;b' title='x&lt;y')['t'], "
                          "a(id=a1 href='?a=1&copy=2')['x'], "
                          "div(id=d1 lang=EN)[input(id=i1 type=CheckBox checked)], "
                          "svg:svg(id=svg viewBox='0 0 1 1')["
                          "svg:foreignObject(id=fo)[p(id=p2)], svg:clipPath(id=cp), "
                          "svg:a(id=sa type=Text lang=EN)], "
                          "template(id=t)[#content[p(id=p3)[span(id=s3)]]]]]]";

struct Row {
    const char *selector;
    const char *expected;
};

const Row kRows[] = {
    // Values hold characters: nothing decodes them again.
    {"[class='a&amp;b']", "p1"},
    {"[class='a&b']", ""},
    {"[title='x&lt;y']", "p1"},
    {"[href='?a=1&copy=2']", "a1"},
    {"[href='?a=1\xc2\xa9=2']", ""},
    // HTML elements in any case; SVG elements and attributes by their names as written.
    {"P", "p1 p2"},
    {"foreignObject", "fo"},
    {"foreignobject, FOREIGNOBJECT, clippath", ""},
    {"clipPath, svg", "svg cp"},
    {"SVG", ""},
    {"[viewBox]", "svg"},
    {"[viewbox], [VIEWBOX]", ""},
    {"a", "a1 sa"},
    {"svg > a, svg a:last-child", "sa"},
    {"svg :nth-of-type(1)", "fo p2 cp sa"},
    // HTML's attributes with values in any case: so on HTML elements only, unless a flag says.
    {"[type=checkbox]", "i1"},
    {"[type=text]", ""},
    {"[type=Text]", "sa"},
    {"[type=text i]", "sa"},
    {"[type=Text s]", "sa"},
    {":checked", "i1"},
    {":lang(en)", "d1 i1 sa"},
    // :root is the html element.
    {":root", "html"},
    {":root > body > p", "p1"},
    {"body:root, svg:root", ""},
    // A template's contents are not searched from outside, and are not its children.
    {"template", "t"},
    {"template:empty", "t"},
    {"template p, template > *, span", ""},
    {":has(> p)", "body fo"},
    {"*", "html head body p1 a1 d1 i1 svg fo p2 cp sa t"},
};

TEST(SelectorStandardTree, ComparesAsABrowserDoes) {
    const torv_test::StandardTree document = torv_test::standardDocument(kTree);
    ASSERT_NE(document, nullptr);
    for (const Row &row : kRows) {
        EXPECT_EQ(selectLabels(document.get(), row.selector), row.expected)
            << "selector " << row.selector;
    }
}

TEST(SelectorStandardTree, TemplateContentsAreSearchedFromInside) {
    const torv_test::StandardTree document = torv_test::standardDocument(kTree);
    ASSERT_NE(document, nullptr);
    DomNodeRecord *element = domNodeQuerySelector(document.get(), "#t", 0, nullptr);
    ASSERT_NE(element, nullptr);
    DomNodeRecord *content = element->firstChild;
    EXPECT_EQ(selectLabels(content, "p, span"), "p3 s3");
    EXPECT_EQ(selectLabels(content, ":scope > *"), "p3");
    EXPECT_EQ(selectLabels(content, ":root, template p, body p"), "");

    DomNodeRecord *inside = content->firstChild;
    const struct {
        const char *selector;
        int32_t matches;
    } cases[] = {{"p", 1}, {"#p3:not(:root)", 1}, {"template p", 0}, {"body p", 0}, {"* > p", 0}};
    for (const auto &c : cases) {
        DomSelectorRecord *selector = domSelectorNew(c.selector, DOM_SELECTOR_HTML, nullptr);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(domSelectorMatches(selector, inside), c.matches) << c.selector;
        EXPECT_EQ(domSelectorMatches(selector, document->firstChild), 0) << "DOCTYPE";
        domSelectorDestroy(selector);
    }
}

} // namespace
