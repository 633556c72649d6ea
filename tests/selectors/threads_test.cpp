// One compiled selector and one tree, read by several threads at once: a selector keeps no state
// of its own between calls, so every thread gets the whole answer.
#include "repeated_text.h"
#include "selector_test_support.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <torv/select.h>
#include <vector>

namespace {

TEST(SelectorThreads, OneSelectorServesManyThreadsOnOneTree) {
    selector_test::ParsedDocument parsed(
        "<r>" + torv_test::repeated("<s><a class='x'/><b/><a/></s>", 2000) + "</r>",
        TORV_EXTENSION_XML);
    DomSelectorRecord *selector =
        domSelectorNew("s:has(> b) > a:nth-child(odd of .x, b) ~ *, r a:not(.x)", 0, nullptr);
    ASSERT_NE(selector, nullptr);
    DomNodeListRecord *expected = domNodeSelectAll(parsed.document(), selector);
    ASSERT_NE(expected, nullptr);
    const std::string labels = selector_test::labelsOf(expected);
    domNodeListDestroy(expected);
    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                DomNodeListRecord *list = domNodeSelectAll(parsed.document(), selector);
                if (list == nullptr || selector_test::labelsOf(list) != labels) {
                    ++differing;
                }
                domNodeListDestroy(list);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(differing.load(), 0);
    domSelectorDestroy(selector);
}

} // namespace
