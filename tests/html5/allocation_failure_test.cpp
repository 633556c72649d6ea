// Every allocation of a standard-tree parse may fail: of a document that meets foster
// parenting, the adoption agency, templates, foreign content, selectedcontent, merged texts and
// attributes, in one call and in pieces, and of a fragment. Whatever fails, nothing crashes or
// leaks (the allocator's live-block count comes back), the parse reports the failure, and the
// tree it keeps is sound.
#include "failing_allocator.h"
#include "standard_tree_checks.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <torv/html5.h>

namespace {

using torv_test::FailingAllocator;

constexpr long kMostAllocations = 100000;

const char kVaried[] =
    "<!DOCTYPE html><html lang=en><head><title>t</title><style>p{}</style></head>"
    "<body class=a><p>one<b>bold<i>both</b>rest</i><table>x<tr><td>c</td></tr>y</table>"
    "<template><tr><td>t</td></tr></template><svg viewbox='0 0 1 1'><foreignObject><p>f"
    "</foreignObject></svg><math><mi>m</mi></math><select><button><selectedcontent>"
    "</selectedcontent></button><option>o<b>b</b></option></select><a href=x><div>d</a>e"
    "<frameset><body id=second><textarea>\nq</textarea><!-- c --></body></html>";

std::string variedDocument() {
    std::string document;
    for (int copy = 0; copy < 20; ++copy) {
        document += kVaried;
    }
    return document + std::string(3000, 'z');
}

enum class Form { kWhole, kPieces, kFragment };

// One parse with allocation n failing; whether the failure happened.
bool parseFailing(long n, Form form) {
    static const std::string document = variedDocument();
    const long before = FailingAllocator::liveBlocks();
    FailingAllocator::failAllocation(n);
    TorvHtml5Parser *parser =
        form == Form::kFragment ? torvHtml5ParserNewFragment("td", 1, 0) : torvHtml5ParserNew(0);
    int32_t result = 0;
    if (parser != nullptr) {
        if (form == Form::kPieces) {
            result = 1;
            for (size_t at = 0; at < document.size(); at += 333) {
                result &= torvHtml5ParserFeed(parser, document.data() + at,
                                              std::min<size_t>(333, document.size() - at));
            }
            result &= torvHtml5ParserFinish(parser);
        } else {
            result = torvHtml5ParserParseString(parser, document.data(), document.size());
        }
    }
    FailingAllocator::disarm();
    const bool failed = FailingAllocator::failureHappened();
    if (parser != nullptr) {
        DomNodeRecord *document = torvHtml5ParserGetDocument(parser);
        if (document != nullptr) {
            EXPECT_EQ(torv_test::standardTreeProblem(document), "") << "allocation " << n;
        }
        if (failed) {
            EXPECT_EQ(result, 0) << "allocation " << n << " failed unreported";
        } else {
            EXPECT_EQ(result, 1);
        }
        torvHtml5ParserDestroy(parser);
    }
    EXPECT_EQ(FailingAllocator::liveBlocks(), before) << "allocation " << n << " leaked";
    return failed;
}

void sweep(Form form) {
    long n = 1;
    while (n < kMostAllocations && !::testing::Test::HasFailure() && parseFailing(n, form)) {
        ++n;
    }
    EXPECT_LT(n, kMostAllocations);
    EXPECT_GT(n, 10) << "the parse makes allocations";
}

TEST(Html5AllocationFailure, WholeDocument) {
    sweep(Form::kWhole);
}

TEST(Html5AllocationFailure, DocumentInPieces) {
    sweep(Form::kPieces);
}

TEST(Html5AllocationFailure, Fragment) {
    sweep(Form::kFragment);
}

} // namespace
