// The lines of torv tree for the nodes of the tree a browser builds: DOCTYPE, fragments, the
// namespaces of foreign elements and the document's marks, in the style of the other lines.
#include "standard_tree.h"
#include "tree_lines.h"
#include "tree_walk.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Collects one line for each node walkTree visits, so a whole tree can be compared as a single
// string.
std::string treeLines(const DomNodeRecord *root) {
    std::string lines;
    // The const_cast is needed because a const root does not convert to the pointer torv::Node
    // takes; the callback just reads the nodes.
    torv_tool::walkTree(torv::Node(const_cast<DomNodeRecord *>(root)),
                        [&](torv::Node node, size_t depth) {
                            torv_tool::appendTreeLine(lines, node, depth);
                            lines += '\n';
                        });
    return lines;
}

TEST(TreeLines, ShowTheNodesOfTheStandardTree) {
    // The prefixes svg: and math: set the namespace and come out as marks: svg:a ends in {svg},
    // while the p inside foreignObject has none. The flags are joined as bits, so the marks' order
    // in the output does not follow their order here.
    const torv_test::StandardTree document = torv_test::standardDocument(
        "[<!DOCTYPE html '' 'about:legacy-compat'>, html[body[svg:svg(viewBox='0 0 1 1')["
        "svg:foreignObject[p['x']], svg:a(xlink:href=u)], math:math[math:mi['y']], "
        "template[#content[comment(c)]]]]]",
        DOM_NODE_FLAG_SCRIPTING | DOM_NODE_FLAG_QUIRKS);
    // Stops the test here on null, before treeLines is handed the pointer.
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(treeLines(document.get()),
              "document {quirks scripting}\n"
              "  doctype html publicId=\"\" systemId=\"about:legacy-compat\"\n"
              "  element html\n"
              "    element body\n"
              "      element svg viewBox=\"0 0 1 1\" {svg}\n"
              "        element foreignObject {svg}\n"
              "          element p\n"
              "            text \"x\"\n"
              "        element a xlink:href=\"u\" {svg}\n"
              "      element math {math}\n"
              "        element mi {math}\n"
              "          text \"y\"\n"
              "      element template\n"
              "        fragment {template-content}\n"
              "          comment \"c\"\n");
    // A fragment standing alone carries no mark, unlike the one under template above, which shows
    // {template-content}.
    const torv_test::StandardTree fragment = torv_test::standardNode("#fragment['a']");
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(treeLines(fragment.get()), "fragment\n  text \"a\"\n");
}

} // namespace
