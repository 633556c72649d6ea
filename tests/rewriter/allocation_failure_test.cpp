// Memory running out anywhere in a rewrite ends it with an error, never a crash, and writes
// nothing after the failure that the finished rewrite would not hold.
#include "failing_allocator.h"
#include "rewrite_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

using torv_test::FailingAllocator;

// The three edits are chained with &&, so the first call that returns 0 skips the rest and that 0
// becomes the handler's own result. The end tag lambda captures nothing, which lets it convert to
// the plain function pointer a C callback needs.
int32_t edit(TorvRewriterElement *element, void *) {
    return torvRewriterElementSetAttribute(element, "rel", "noopener", 8) &&
           torvRewriterElementInsert(element, TORV_REWRITER_AFTER, "<hr>", 4, TORV_REWRITER_HTML) &&
           torvRewriterElementOnEndTag(
               element,
               [](TorvRewriterEndTag *end, void *) {
                   return torvRewriterEndTagInsert(end, TORV_REWRITER_BEFORE, "&", 1,
                                                   TORV_REWRITER_TEXT);
               },
               nullptr);
}

int32_t text(TorvRewriterText *chunk, void *) {
    return torvRewriterTextReplace(chunk, "<t>", 3, TORV_REWRITER_TEXT);
}

TEST(RewriterAllocation, EveryFailureEndsTheRewriteCleanly) {
    // The last tag carries 500 q's and the z's run to 3000 bytes, so both are cut many times by
    // the 64-byte pieces used below.
    const std::string input =
        "<!DOCTYPE html><div class=a><a href=x>link</a><p>text<svg><g/></svg><table><td>c"
        "</table></div>" +
        std::string(3000, 'z') + "<a href=y " + std::string(500, 'q') + ">";
    std::string full;
    {
        // The reference run uses the same handlers and the same piece size as the failing runs,
        // and it is finished before any allocation is made to fail.
        full =
            torvtest::rewrite(
                input,
                [](TorvRewriter *r) {
                    torvRewriterOnElement(r, "div a[href], :nth-child(2)", edit, nullptr, nullptr);
                    torvRewriterOnText(r, "p", text, nullptr, nullptr);
                },
                64)
                .output;
    }
    // Reserved before any allocation fails, so that the output function never allocates.
    std::string output;
    output.reserve(full.size() * 2);
    // Counted after input, full and output hold their storage, so the comparison at the end sees
    // only blocks that the failing runs left behind.
    const long before = FailingAllocator::liveBlocks();
    const int failures = torv_test::failEachAllocation([&] {
        // Clearing keeps the reserved capacity, so each round starts empty and still needs no
        // allocation to append.
        output.clear();
        TorvRewriter *rewriter = torvRewriterNew(torvtest::appendOutput, &output, 0);
        // When creation itself fails there is no rewriter to feed, question or destroy.
        if (rewriter == nullptr) {
            return;
        }
        bool ok = torvRewriterOnElement(rewriter, "div a[href], :nth-child(2)", edit, nullptr,
                                        nullptr) == 1 &&
                  torvRewriterOnText(rewriter, "p", text, nullptr, nullptr) == 1;
        // ok stops the feeding at the first refused piece, and min shortens the last piece to what
        // is left of the input.
        for (size_t at = 0; ok && at < input.size(); at += 64) {
            ok = torvRewriterFeed(rewriter, input.data() + at,
                                  std::min<size_t>(64, input.size() - at)) == 1;
        }
        ok = ok && torvRewriterFinish(rewriter) == 1;
        // The status has to be read before the rewriter is destroyed; the checks below need it
        // after that.
        const int32_t status = torvRewriterStatus(rewriter);
        torvRewriterDestroy(rewriter);
        // Failures are switched off before the EXPECT macros, which may allocate when they build a
        // message.
        FailingAllocator::disarm();
        if (ok) {
            EXPECT_EQ(output, full);
        } else {
            // What was written is the start of the full output, nothing else.
            EXPECT_EQ(full.compare(0, output.size(), output), 0);
            // OK is allowed beside OUT_OF_MEMORY because ok also turns false when adding a handler
            // returns 0, before any input is fed.
            EXPECT_TRUE(status == TORV_REWRITER_OUT_OF_MEMORY || status == TORV_REWRITER_OK);
        }
    });
    // Guards against a run in which hardly any allocation was made to fail and the checks above
    // proved little.
    EXPECT_GT(failures, 10);
    EXPECT_EQ(FailingAllocator::liveBlocks(), before);
}

} // namespace
