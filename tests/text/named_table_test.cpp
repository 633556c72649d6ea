// Every entry of the generated table decodes to its characters through the public function,
// and the table is in the order its lookup needs.
#include "named_reference_table.h"
#include "text_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <torv/text.h>

namespace {

using torv::text::kNamedReferenceBytes;
using torv::text::kNamedReferenceCount;
using torv::text::kNamedReferences;

// Name and value of an entry lie one after the other in a shared byte array, and the entry holds
// the offset and both lengths. The name has no leading ampersand but includes its semicolon if it
// has one.
std::string_view nameOf(size_t index) {
    return {kNamedReferenceBytes + kNamedReferences[index].offset,
            kNamedReferences[index].nameLength};
}

// The value starts where the name ends: with offset 10 and a name of 4 bytes, at byte 14.
std::string_view valueOf(size_t index) {
    return {kNamedReferenceBytes + kNamedReferences[index].offset +
                kNamedReferences[index].nameLength,
            kNamedReferences[index].valueLength};
}

TEST(NamedReferenceTable, HoldsEveryHtmlNameSortedOnce) {
    EXPECT_EQ(kNamedReferenceCount, 2231u);
    size_t withoutSemicolon = 0;
    for (size_t i = 0; i < kNamedReferenceCount; ++i) {
        if (i > 0) {
            // Strictly less for each neighbouring pair shows both the byte order and that no name
            // occurs twice.
            EXPECT_LT(nameOf(i - 1), nameOf(i));
        }
        withoutSemicolon += nameOf(i).back() != ';';
    }
    EXPECT_EQ(withoutSemicolon, 106u);
}

// Followed by "=", a name without ";" is a reference in text and kept in attribute values.
TEST(NamedReferenceTable, EveryNameDecodesToItsCharacters) {
    for (size_t i = 0; i < kNamedReferenceCount; ++i) {
        const std::string reference = "&" + std::string(nameOf(i));
        const std::string value(valueOf(i));
        const bool legacy = reference.back() != ';';
        EXPECT_EQ(text_test::decode(reference, TORV_TEXT_HTML), value) << reference;
        EXPECT_EQ(text_test::decode(reference, TORV_TEXT_HTML_ATTRIBUTE), value) << reference;
        EXPECT_EQ(text_test::decode("x" + reference + "=", TORV_TEXT_HTML), "x" + value + "=")
            << reference;
        EXPECT_EQ(text_test::decode("x" + reference + "=", TORV_TEXT_HTML_ATTRIBUTE),
                  "x" + (legacy ? reference : value) + "=")
            << reference;
    }
}

// The characters are written out by hand, which can catch a wrong value in the table; the loop
// over all entries compares the decoder with the table's own values. The second aacute has no
// semicolon, and bne and ThickSpace each give two code points.
TEST(NamedReferenceTable, SpotChecksAgainstTheHtmlTable) {
    EXPECT_EQ(text_test::decode("&amp;", TORV_TEXT_HTML), "&");
    EXPECT_EQ(text_test::decode("&zwnj;&zwj;", TORV_TEXT_HTML), "\u200C\u200D");
    EXPECT_EQ(text_test::decode("&Aacute;&aacute", TORV_TEXT_HTML), "\u00c1\u00e1");
    EXPECT_EQ(text_test::decode("&bne;&ThickSpace;", TORV_TEXT_HTML), "=\u20E5\u205F\u200A");
}

} // namespace
