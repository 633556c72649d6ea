// Builders under memory exhaustion: a builder record that cannot be allocated leaves a parser
// that delivers nothing, and any failed allocation during a parse loses part of the tree but
// never crashes or leaks.
#include "builder_fixture.h"
#include "failing_allocator.h"

#include <gtest/gtest.h>
#include <string>
#include <strings.h>

namespace {

using torv_test::FailingAllocator;

const char varied[] = "<?xml version='1.0'?><!DOCTYPE html><html><body class=main>"
                      "<p>one<p>two <b>bold<i>both</b>rest</i><!-- note -->"
                      "<img src=a.png alt=\"x\"><input checked/><br/><ul><li>a<li>b</ul>"
                      "</body></html>";

TEST(BuilderAllocationFailure, MissingRecordLeavesAParserWithoutExtension) {
    for (int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
        int context = 0;
        TorvParserRecord parser{};
        FailingAllocator::failAllocation(1);
        int32_t result = torvParserInitialize(&parser, type, nullptr, &context);
        FailingAllocator::disarm();
        ASSERT_TRUE(FailingAllocator::failureHappened());
        EXPECT_EQ(result, 0);
        EXPECT_EQ(parser.extensionType, TORV_EXTENSION_NONE);
        EXPECT_EQ(parser.extension, nullptr);
        EXPECT_EQ(parser.handlers.elementBegin, nullptr);
        EXPECT_EQ(parser.onDivert, _torvOnDivert);
        EXPECT_EQ(parser.setParam, nullptr);
        torvParserExtensionSetParam(&parser, TORV_HTML_PARAM_OPTIONS, 1);
        EXPECT_EQ(torvParserParseString(&parser, varied, sizeof varied - 1), 1);
        EXPECT_EQ(torvExtensionXmlGetDocument(&parser), nullptr);
        EXPECT_EQ(torvExtensionHtmlGetDocument(&parser), nullptr);
        torvParserDestroy(&parser, 0);
    }
}

// Enough copies of varied that the tree fills several of the blocks its nodes are carved from.
std::string manyTimesVaried() {
    std::string input;
    for (int i = 0; i < 40; ++i) {
        input += varied;
    }
    return input;
}

// Input that makes the builders index what they look up: elements with many attributes, some
// taken up again after a child, and many end tags naming no open element.
std::string indexedInput() {
    std::string many;
    for (int i = 0; i < 40; ++i) {
        many += " a" + std::to_string(i) + "=" + std::to_string(i);
    }
    std::string input = "<r" + many + "><c" + many + "><?p a1=x A2=y z=1?></c><?p a3=x?>";
    for (int i = 0; i < 20; ++i) {
        input += "<?p x" + std::to_string(i) + "='1'?><b y />";
    }
    input += "<x>";
    for (int i = 0; i < 300; ++i) {
        input += "</y></r>";
    }
    return input + "</x>t<q>";
}

// Whether every element's attribute names differ ignoring ASCII case, as setting them keeps them.
bool attributeNamesUnique(const DomNodeRecord *node) {
    for (; node != nullptr; node = node->nextSibling) {
        for (const DomNodeRecord *a = node->attributes; a != nullptr; a = a->nextSibling) {
            for (const DomNodeRecord *b = a->nextSibling; b != nullptr; b = b->nextSibling) {
                if (strcasecmp(a->nodeName, b->nodeName) == 0) {
                    return false;
                }
            }
        }
        if (!attributeNamesUnique(node->firstChild)) {
            return false;
        }
    }
    return true;
}

// Fails allocation n of one whole run (initialise, parse, write out, destroy); reports whether
// the run got as far as allocation n.
bool runFailingAt(int32_t type, const std::string &input, long n) {
    TorvParserRecord parser{};
    FailingAllocator::failAllocation(n);
    torvParserInitialize(&parser, type, nullptr, nullptr);
    torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
    DomNodeRecord *document = type == TORV_EXTENSION_XML ? torvExtensionXmlGetDocument(&parser)
                                                         : torvExtensionHtmlGetDocument(&parser);
    EXPECT_TRUE(attributeNamesUnique(document)) << "type " << type << " n " << n;
    char *text = nullptr;
    domNodeSerializeToString(document, &text);
    free(text);
    torvParserDestroy(&parser, 0);
    FailingAllocator::disarm();
    return FailingAllocator::failureHappened();
}

TEST(BuilderAllocationFailure, EveryFailedAllocationIsSurvivedWithoutLeaks) {
    const std::string input = manyTimesVaried() + indexedInput();
    for (int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
        long baseline = FailingAllocator::liveBlocks();
        long n = 1;
        while (runFailingAt(type, input, n)) {
            EXPECT_EQ(FailingAllocator::liveBlocks(), baseline) << "type " << type << " n " << n;
            ++n;
        }
        EXPECT_GT(n, 10) << "the run should allocate for the record, the tree and the string";
    }
}

} // namespace
