// When memory runs out, every text function gives null and keeps nothing.
#include "failing_allocator.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>
#include <torv/text.h>
#include <vector>

namespace {

using torv_test::FailingAllocator;

// Fails allocation 1, 2, ... of make() in turn until a run meets no failure; each failed run must
// give null and leave no block behind. Returns how many runs failed.
int failEachAllocation(const std::function<char *()> &make) {
    const long before = FailingAllocator::liveBlocks();
    for (long n = 1;; ++n) {
        FailingAllocator::failAllocation(n);
        char *result = make();
        FailingAllocator::disarm();
        if (!FailingAllocator::failureHappened()) {
            EXPECT_NE(result, nullptr);
            std::free(result);
            EXPECT_EQ(FailingAllocator::liveBlocks(), before);
            return static_cast<int>(n - 1);
        }
        EXPECT_EQ(result, nullptr) << "allocation " << n;
        EXPECT_EQ(FailingAllocator::liveBlocks(), before) << "allocation " << n;
    }
}

TEST(TextAllocationFailure, EveryFunctionGivesNullAndLeaksNothing) {
    // Long enough to make the output grow past its first block.
    std::string growing;
    for (int i = 0; i < 2000; ++i) {
        growing += "&nGt;<&>\"";
    }
    DomNodeRecord *tree = domElementNew("e");
    for (int i = 0; i < 50; ++i) {
        domNodeAppendChild(tree, domTextNew(growing.c_str()));
        domNodeAppendChild(tree, domElementNew("x"));
    }
    const std::vector<std::function<char *()>> calls = {
        [&] { return torvTextDecode("plain", 5, TORV_TEXT_HTML, nullptr); },
        [&] { return torvTextDecode(growing.data(), growing.size(), TORV_TEXT_HTML, nullptr); },
        [&] { return torvTextDecode("", 0, TORV_TEXT_XML, nullptr); },
        [&] { return torvTextEscape(growing.data(), growing.size(), nullptr); },
        [&] { return torvTextEscapeAttribute(growing.data(), growing.size(), nullptr); },
        [&] { return torvTextContent(tree, TORV_TEXT_HTML, nullptr); },
        [&] { return torvTextContent(tree, TORV_TEXT_RAW, nullptr); },
        [&] { return torvTextContent(nullptr, TORV_TEXT_RAW, nullptr); },
        [&] { return torvTextVisible(tree, TORV_TEXT_HTML, nullptr); },
        [&] { return torvTextVisible(tree, TORV_TEXT_RAW, nullptr); },
        [&] { return torvTextVisible(nullptr, TORV_TEXT_HTML, nullptr); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_GE(failEachAllocation(calls[i]), 1) << "call " << i;
    }
    domNodeDestroy(tree);
}

} // namespace
