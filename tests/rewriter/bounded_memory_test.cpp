// The rewriter's memory does not grow with the document: 200 MB of generated pages, fed in
// 64 KiB pieces with handlers on elements and on text, never make it hold more than a piece
// and a tag.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <torv/rewrite.h>

namespace {

int32_t countOutput(const char *, size_t length, void *context) {
    *static_cast<uint64_t *>(context) += length;
    return 1;
}

int32_t setRel(TorvRewriterElement *element, void *) {
    return torvRewriterElementSetAttribute(element, "rel", "noopener", 8);
}

int32_t removeIt(TorvRewriterElement *element, void *) {
    return torvRewriterElementRemove(element);
}

int32_t readText(TorvRewriterText *text, void *context) {
    size_t length = 0;
    torvRewriterTextChunk(text, &length);
    *static_cast<uint64_t *>(context) += length;
    return 1;
}

// One page of the stream: the parts a real page has, with a long attribute value and a long
// text that pieces cut, and elements left open so that the nesting has to close them.
std::string page(int number) {
    std::string text = "<!DOCTYPE html><html><head><title>Page " + std::to_string(number) +
                       "</title><script>var x = '<a href=no>';</script></head><body>";
    for (int i = 0; i < 40; ++i) {
        text += "<div class=\"row\"><p>Some text with a <a href=\"https://example.org/" +
                std::to_string(i) + "\">link</a> &amp; more<li>item<td>cell</div>";
    }
    text += "<p title=\"" + std::string(3000, 'v') + "\">" + std::string(20000, 't') + "</p>";
    return text + "<svg><circle/></svg></body></html>\n";
}

TEST(BoundedMemory, HoldsNoMoreThanAPieceAndATagOver200Megabytes) {
    uint64_t written = 0;
    uint64_t textSeen = 0;
    TorvRewriter *rewriter = torvRewriterNew(countOutput, &written, 0);
    ASSERT_EQ(torvRewriterOnElement(rewriter, "a[href^=https]", setRel, nullptr, nullptr), 1);
    ASSERT_EQ(torvRewriterOnElement(rewriter, "script", removeIt, nullptr, nullptr), 1);
    ASSERT_EQ(torvRewriterOnText(rewriter, "p", readText, &textSeen, nullptr), 1);
    constexpr size_t kPiece = 64 * 1024;
    constexpr uint64_t kTotal = 200ull * 1000 * 1000;
    std::string pending;
    uint64_t fed = 0;
    for (int number = 0; fed < kTotal; ++number) {
        pending += page(number);
        size_t at = 0;
        while (pending.size() - at >= kPiece) {
            ASSERT_EQ(torvRewriterFeed(rewriter, pending.data() + at, kPiece), 1);
            at += kPiece;
            fed += kPiece;
        }
        pending.erase(0, at);
    }
    ASSERT_EQ(torvRewriterFeed(rewriter, pending.data(), pending.size()), 1);
    ASSERT_EQ(torvRewriterFinish(rewriter), 1);
    EXPECT_GT(written, kTotal * 9 / 10);
    EXPECT_GT(textSeen, kTotal / 10);
    // A piece of held text plus the longest tag (3 KB), with room for a look-ahead.
    EXPECT_LE(torvRewriterLargestHeld(rewriter), kPiece + 4096);
    torvRewriterDestroy(rewriter);
}

} // namespace
