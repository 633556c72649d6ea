// Texts too long to collect, in a build of the library whose texts are limited to 40 bytes, with
// both builders: a text, name, value or comment past the limit arrives as "", and the scan that
// builds as it reads makes the same tree and leaves the same record as the two other ways, at
// every cut.
#include "builder_ways.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using torv_test::BuilderSetup;
using torv_test::buildLines;
using torv_test::Way;

constexpr size_t kLimit = 40;

const std::string kFits(kLimit, 'x');
const std::string kTooLong(kLimit + 1, 'y');
const std::string kFarTooLong(4 * kLimit + 3, 'z');

struct LongTextCase {
    std::string input;
    std::string xmlTree;
};

const LongTextCase kCases[] = {
    {"<a>" + kFits + "<b>" + kTooLong + "</b>t", "['', a['" + kFits + "', b[''], 't']]"},
    {"<" + kFarTooLong + " c=d>e<f " + kTooLong + "=g>", "['', (c=d)['e', f(=g)]]"},
    {"<a b=\"" + kFarTooLong + "\" c='" + kFits + "'/>", "['', a(b='' c=" + kFits + ")]"},
    {"<a b=" + kFarTooLong + " c><!--" + kFarTooLong + "--><!--" + kFits + "-->",
     "['', a(b='' c='')['', comment(), '', comment(" + kFits + ")]]"},
    {"<a>" + kFarTooLong, "['', a['']]"},
};

const BuilderSetup kSetups[] = {
    {TORV_EXTENSION_XML, 0, false},
    {TORV_EXTENSION_HTML, 0, false},
};

TEST(LongTextBuilders, TooLongArrivesAsTheEmptyText) {
    for (const LongTextCase &c : kCases) {
        EXPECT_EQ(buildLines(kSetups[0], Way::Fused, c.input, {}).back(), c.xmlTree) << c.input;
    }
}

TEST(LongTextBuilders, AllWaysAlikeAtEveryCut) {
    for (const LongTextCase &c : kCases) {
        std::vector<std::vector<size_t>> splits{{}};
        std::vector<size_t> everyByte;
        for (size_t at = 1; at < c.input.size(); ++at) {
            splits.push_back({at});
            everyByte.push_back(at);
        }
        splits.push_back(everyByte);
        for (const BuilderSetup &setup : kSetups) {
            for (const std::vector<size_t> &cuts : splits) {
                const std::vector<std::string> fused = buildLines(setup, Way::Fused, c.input, cuts);
                for (const Way way : {Way::Handlers, Way::Interpreter}) {
                    ASSERT_EQ(fused, buildLines(setup, way, c.input, cuts))
                        << c.input << ", builder " << setup.type << ", " << cuts.size()
                        << " cuts, way " << static_cast<int>(way);
                }
            }
        }
    }
}

} // namespace
