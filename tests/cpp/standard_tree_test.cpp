// The C++ header on trees of the HTML standard's parser: the DOCTYPE and fragment node types,
// namespaces, texts and values that hold characters, the reader's text, and edits that know
// where a DOCTYPE and a template's contents may go. The trees are laid out by hand, as that
// parser lays them out.
#include <gtest/gtest.h>
#include <string>
#include <torv/torv.hpp>

namespace {

using torv::Namespace;
using torv::Node;
using torv::NodeType;

DomNodeRecord *standard(DomNodeRecord *node, uint8_t nodeNamespace = DOM_NAMESPACE_NONE) {
    node->nodeFlags |= DOM_NODE_FLAG_STANDARD_TREE;
    node->nodeNamespace = nodeNamespace;
    return node;
}

DomNodeRecord *element(DomNodeRecord *parent, const char *name,
                       uint8_t nodeNamespace = DOM_NAMESPACE_HTML) {
    DomNodeRecord *made = standard(domElementNew(name), nodeNamespace);
    domNodeAppendChild(parent, made);
    return made;
}

void text(DomNodeRecord *parent, const char *value) {
    domNodeAppendChild(parent, standard(domTextNew(value)));
}

void attribute(DomNodeRecord *owner, const char *name, const char *value,
               uint8_t nodeNamespace = DOM_NAMESPACE_NONE) {
    domElementSetAttribute(owner, name, value);
    standard(owner->attributes, nodeNamespace); // each test element gets one attribute at most
}

// <!DOCTYPE html><html><body><p title="a&amp;b">x &amp;lt; y</p>
// <svg><a xlink:href="u">s</a></svg><template><b>t</b></template><script>if (a<b)</script>
class CppStandardTree : public testing::Test {
  protected:
    void SetUp() override {
        DomNodeRecord *doctype = standard(domNodeNew(DOM_NODE_TYPE_DOCUMENT_TYPE, "html", nullptr));
        domElementSetAttribute(doctype, "publicId", "");
        domElementSetAttribute(doctype, "systemId", "");
        domNodeAppendChild(document_.raw(), doctype);
        DomNodeRecord *html = element(document_.raw(), "html");
        DomNodeRecord *body = element(html, "body");
        DomNodeRecord *paragraph = element(body, "p");
        attribute(paragraph, "title", "a&amp;b");
        text(paragraph, "x &lt; y");
        DomNodeRecord *svg = element(body, "svg", DOM_NAMESPACE_SVG);
        DomNodeRecord *link = element(svg, "a", DOM_NAMESPACE_SVG);
        attribute(link, "xlink:href", "u", DOM_NAMESPACE_XLINK);
        text(link, "s");
        DomNodeRecord *templateElement = element(body, "template");
        DomNodeRecord *content =
            standard(domNodeNew(DOM_NODE_TYPE_DOCUMENT_FRAGMENT, "#document-fragment", nullptr));
        content->nodeFlags |= DOM_NODE_FLAG_TEMPLATE_CONTENT;
        domNodeAppendChild(templateElement, content);
        text(element(content, "b"), "t");
        text(element(body, "script"), "if (a<b)");
        standard(document_.raw());
    }

    Node root() { return document_.root(); }

    torv::Document document_{torv::Mode::html};
};

TEST_F(CppStandardTree, NodeTypesAndNamespaces) {
    const Node doctype = root().firstChild();
    EXPECT_EQ(doctype.type(), NodeType::documentType);
    EXPECT_EQ(doctype.name(), "html");
    EXPECT_EQ(doctype.attribute("publicId"), "");
    const Node svg = root().find("svg");
    EXPECT_EQ(svg.namespaceId(), Namespace::svg);
    EXPECT_EQ(root().find("p").namespaceId(), Namespace::html);
    EXPECT_EQ((*svg.firstChild().attributes().begin()).namespaceId(), Namespace::xlink);
    EXPECT_EQ((*root().find("p").attributes().begin()).namespaceId(), Namespace::none);
    EXPECT_EQ(Node().namespaceId(), Namespace::none);
    EXPECT_TRUE(svg.standardTree());
    EXPECT_FALSE(Node().standardTree());

    const Node templateElement = root().find("template");
    const Node content = templateElement.templateContent();
    EXPECT_EQ(content.type(), NodeType::documentFragment);
    EXPECT_EQ(content.parent(), templateElement);
    EXPECT_EQ((*content.elements().begin()).name(), "b");
    EXPECT_FALSE(root().find("p").templateContent());
    EXPECT_FALSE(content.templateContent());
}

// Texts and values hold characters: nothing decodes them again.
TEST_F(CppStandardTree, TextsAndValuesReadAsStored) {
    const Node paragraph = root().find("p");
    EXPECT_EQ(paragraph.text(), "x &lt; y");
    EXPECT_EQ(paragraph.text(torv::ReferenceRules::xml), "x &lt; y");
    EXPECT_EQ(paragraph.attributeText("title"), "a&amp;b");
    EXPECT_EQ(paragraph.attributeText("TITLE", torv::ReferenceRules::html), "a&amp;b");
    EXPECT_EQ(paragraph.attributeText("alt"), std::nullopt);
    // A value set by hand, without the flag, decodes as in the other trees.
    paragraph.setAttribute("lang", "&lt;");
    EXPECT_EQ(paragraph.attributeText("lang"), "<");
    EXPECT_EQ(Node().attributeText("x"), std::nullopt);

    EXPECT_EQ(root().visibleText(), "x &lt; y\n\ns");
    EXPECT_EQ(root().text(), "x &lt; ystif (a<b)");
    EXPECT_EQ(root().serialize(),
              "<!DOCTYPE html><html><body><p title=\"a&amp;amp;b\" lang=\"&amp;lt;\">x &amp;lt; "
              "y</p><svg><a xlink:href=\"u\">s</a></svg><template><b>t</b></template>"
              "<script>if (a<b)</script></body></html>");
}

TEST(CppText, VisibleTextOnTheBuildersTrees) {
    torv::Parser parser(torv::Mode::html);
    const Node document =
        parser.parse("<h1>Fish &amp; chips</h1><p>one <b>two</b></p><script>x</script><p>3");
    // This builder's p holds the text up to the next tag only: "two" comes after it.
    EXPECT_EQ(document.visibleText(), "Fish & chips\n\none\n\ntwo\n\n3");
    EXPECT_EQ(document.visibleText(torv::ReferenceRules::xml), "Fish & chips\n\none\n\ntwo\n\n3");
    EXPECT_EQ(document.find("b").visibleText(), "two");
    EXPECT_EQ(Node().visibleText(), "");
    EXPECT_EQ(document.find("p").attributeText("class"), std::nullopt);
}

// A DOCTYPE goes only into a document; fragments hold children but go nowhere themselves.
TEST_F(CppStandardTree, EditsKnowWhereDoctypesAndFragmentsGo) {
    const Node content = root().find("template").templateContent();
    const Node appended = content.append(torv::createText("more"));
    EXPECT_EQ(appended.parent(), content);
    EXPECT_EQ(content.text(), "tmore");

    torv::OwnedNode doctype = root().firstChild().remove();
    ASSERT_TRUE(doctype);
    EXPECT_FALSE(root().find("body").append(std::move(doctype)));
    EXPECT_FALSE(content.append(std::move(doctype)));
    ASSERT_TRUE(doctype);
    EXPECT_EQ(root().prepend(std::move(doctype)).type(), NodeType::documentType);
    EXPECT_EQ(root().firstChild().type(), NodeType::documentType);

    torv::OwnedNode fragment = root().find("template").templateContent().remove();
    ASSERT_TRUE(fragment);
    EXPECT_FALSE(root().find("body").append(std::move(fragment)));
    EXPECT_FALSE(root().find("template").append(std::move(fragment)));
    EXPECT_TRUE(fragment);

    content.setText("x"); // the handle still names the fragment, now the OwnedNode's
    EXPECT_EQ(fragment->text(), "x");
}

} // namespace
