// The string form's counter is a signed 32-bit integer: output that would not fit stops like a
// failed growth instead of overflowing it.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <torv/dom.h>

namespace {

TEST(DomStringLimit, OutputPastTheCounterRangeStopsAtTheLastPieceThatFits) {
    // One large text, written twice into the same string: the second would pass INT32_MAX. The
    // record is made by hand so that the text is not copied (the serializer only reads).
    const size_t size = INT32_MAX / 2 + 1000;
    char *text = static_cast<char *>(malloc(size + 1));
    ASSERT_NE(text, nullptr);
    memset(text, 'x', size);
    text[size] = '\0';
    DomNodeRecord node{};
    node.nodeType = DOM_NODE_TYPE_TEXT;
    node.nodeValue = text;

    char *string = nullptr;
    int32_t counter = 1;
    domNodeSerializeToString_r(&node, &string, &counter);
    ASSERT_NE(string, nullptr);
    ASSERT_EQ(counter, static_cast<int32_t>(size + 1));

    domNodeSerializeToString_r(&node, &string, &counter);
    EXPECT_EQ(counter, static_cast<int32_t>(size + 1));
    EXPECT_EQ(string[size], '\0');
    EXPECT_EQ(string[size - 1], 'x');
    free(string);
    free(text);
}

} // namespace
