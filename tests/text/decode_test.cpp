// Character references decoded as HTML text, HTML attribute values and XML read them, and
// everything that is not a reference left as it was.
#include "text_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/text.h>
#include <vector>

namespace {

using text_test::decode;

struct Case {
    std::string input;
    std::string expected;
};

void expectDecoded(const std::vector<Case> &cases, int32_t mode) {
    for (const Case &c : cases) {
        EXPECT_EQ(decode(c.input, mode), c.expected)
            << "input \"" << c.input << "\", mode " << mode;
    }
}

// Cases that decode the same in text and in attribute values.
const std::vector<Case> kHtmlCases = {
    // the common names, and names with capitals and digits
    {"fish &amp; chips", "fish & chips"},
    {"&lt;p&gt; &quot;x&quot; &apos;y&apos;", "<p> \"x\" 'y'"},
    {"caf&eacute; &Eacute;", "caf\u00e9 \u00c9"},
    {"&frac34; &sup2; &there4; &blk14;", "\u00be \u00b2 \u2234 \u2591"},
    {"a&nbsp;b", "a\u00a0b"},
    {"&hellip;&mdash;&rarr;", "\u2026\u2014\u2192"},
    // two code points, four-byte UTF-8, the longest name, and a name longer decoded than written
    {"&NotEqualTilde;", "\u2242\u0338"},
    {"&Afr;&fjlig;", "\U0001D504fj"},
    {"&CounterClockwiseContourIntegral;", "\u2233"},
    {"&nGt;", "\u226B\u20D2"},
    // names compare by case
    {"&Amp; &AMP; &EAcute;", "&Amp; & &EAcute;"},
    {"&LT;&GT;&QUOT;&COPY;", "<>\"\u00a9"},
    // decoded once, not again
    {"&amp;amp; &amp;lt;", "&amp; &lt;"},
    // legacy names without ";" at the end, or before a byte that is neither "=" nor alphanumeric
    {"&amp", "&"},
    {"&eacute", "\u00e9"},
    {"&copy 2024", "\u00a9 2024"},
    {"&lt-&gt.", "<->."},
    {"&not;", "\u00ac"},
    {"&notin;", "\u2209"},
    // names that need their ";" stay as they are without it
    {"&hellip &rarr.", "&hellip &rarr."},
    {"&lang &Afr", "&lang &Afr"},
    // ampersands that start nothing
    {"&", "&"},
    {"&&", "&&"},
    {"&&amp;", "&&"},
    {"& amp;", "& amp;"},
    {"&;", "&;"},
    {"AT&T", "AT&T"},
    {"&nosuchname;", "&nosuchname;"},
    {"&1;", "&1;"},
    {"&" + std::string(40, 'a') + ";", "&" + std::string(40, 'a') + ";"},
    {"&CounterClockwiseContourIntegralX;", "&CounterClockwiseContourIntegralX;"},
    {"&\xc3\xa9;", "&\xc3\xa9;"},
};

// Legacy names followed by "=" or an alphanumeric: references in text, kept in attribute values.
struct LegacyCase {
    std::string input;
    std::string text;
    std::string attribute;
};

const std::vector<LegacyCase> kLegacyCases = {
    {"&ampx", "&x", "&ampx"},
    {"&amp=", "&=", "&amp="},
    {"&notit;", "\u00acit;", "&notit;"},
    {"&noti", "\u00aci", "&noti"},
    {"?a=1&copy=2", "?a=1\u00a9=2", "?a=1&copy=2"},
    {"?a=1&copy2", "?a=1\u00a92", "?a=1&copy2"},
    {"&ltx &gt1", "<x >1", "&ltx &gt1"},
    {"&frac34x", "\u00bex", "&frac34x"},
    {"&nbspx", "\u00a0x", "&nbspx"},
    // the longest legacy name that the letters start
    {"&notinx", "\u00acinx", "&notinx"},
    // with the ";" a name is a reference in both
    {"&copy;=2", "\u00a9=2", "\u00a9=2"},
};

TEST(TextDecode, NamedReferencesInHtmlTextAndAttributes) {
    expectDecoded(kHtmlCases, TORV_TEXT_HTML);
    expectDecoded(kHtmlCases, TORV_TEXT_HTML_ATTRIBUTE);
}

TEST(TextDecode, LegacyNamesWithoutSemicolonDifferBetweenTextAndAttributes) {
    for (const LegacyCase &c : kLegacyCases) {
        EXPECT_EQ(decode(c.input, TORV_TEXT_HTML), c.text) << c.input;
        EXPECT_EQ(decode(c.input, TORV_TEXT_HTML_ATTRIBUTE), c.attribute) << c.input;
    }
}

const std::vector<Case> kNumericCases = {
    {"&#65;&#x42;&#X43;", "ABC"},
    {"&#0000065;&#x000000000000000000044;", "AD"},
    {"&#233;&#xe9;&#xE9;", "\u00e9\u00e9\u00e9"},
    {"&#x1F600;", "\U0001F600"},
    {"&#x10FFFF;", "\U0010FFFF"},
    {"&#xD7FF;&#xE000;&#xFFFE;", "\uD7FF\uE000\uFFFE"},
    {"&#9;&#10;&#13;&#x7F;", "\t\n\r\x7f"},
    // the ";" is optional; digits end where a byte is no digit
    {"&#65 &#x42", "A B"},
    {"&#65x &#x41g", "Ax Ag"},
    // no character: zero, surrogates, past the last code point, however long
    {"&#0;&#x0;&#0", "\uFFFD\uFFFD\uFFFD"},
    {"&#xD800;&#xDFFF;&#55296;", "\uFFFD\uFFFD\uFFFD"},
    {"&#x110000;&#1114112;", "\uFFFD\uFFFD"},
    {"&#99999999999999999999999;&#xFFFFFFFFFFFFFFFFFF;", "\uFFFD\uFFFD"},
    // 0x80 to 0x9F read as Windows-1252, whose five holes keep their code point
    {"&#128;&#x80;&#150;&#x9F;", "\u20AC\u20AC\u2013\u0178"},
    {"&#x81;&#x8D;&#x8F;&#x90;&#x9D;", "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"},
    {"&#x82;&#x99;&#x9C;", "\u201A\u2122\u0153"},
    {"&#xA0;", "\u00a0"},
    // no digits: not a reference
    {"&#;&#x;&#X;&#", "&#;&#x;&#X;&#"},
    {"&#a; &#xg; &#-1; &# 1;", "&#a; &#xg; &#-1; &# 1;"},
};

TEST(TextDecode, NumericReferencesInHtml) {
    expectDecoded(kNumericCases, TORV_TEXT_HTML);
    expectDecoded(kNumericCases, TORV_TEXT_HTML_ATTRIBUTE);
}

TEST(TextDecode, XmlKnowsTheFivePredefinedNamesAndNumericReferencesWithSemicolons) {
    expectDecoded(
        {
            {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
            {"a &amp;amp; b", "a &amp; b"},
            {"&#65;&#x42;&#233;&#x1F600;", "AB\u00e9\U0001F600"},
            {"&#x80;&#150;", "\xc2\x80\xc2\x96"},
            {"&#0;&#xD800;&#x110000;", "\uFFFD\uFFFD\uFFFD"},
            // HTML's names, capitals, "X" and a missing ";" are no references in XML
            {"&eacute; &nbsp; &copy;", "&eacute; &nbsp; &copy;"},
            {"&LT; &Amp; &AMP;", "&LT; &Amp; &AMP;"},
            {"&lt &amp x &quot", "&lt &amp x &quot"},
            {"&#X41; &#65 &#x41", "&#X41; &#65 &#x41"},
            {"&aposx; &ampx;", "&aposx; &ampx;"},
            {"&;&#;&#x;&", "&;&#;&#x;&"},
        },
        TORV_TEXT_XML);
}

TEST(TextDecode, RawModeCopiesAndUnknownModesReadAsHtml) {
    EXPECT_EQ(decode("&amp;&#65;", TORV_TEXT_RAW), "&amp;&#65;");
    EXPECT_EQ(decode("&amp;&ampx", 7), "&&x");
    EXPECT_EQ(decode("&amp;&ampx", -1), "&&x");
}

TEST(TextDecode, TextWithoutReferencesComesBackUnchanged) {
    const std::string utf8 = "caf\xc3\xa9 \xf0\x9f\x98\x80 <b>bold</b> ; # x";
    for (const int32_t mode : {TORV_TEXT_HTML, TORV_TEXT_HTML_ATTRIBUTE, TORV_TEXT_XML}) {
        EXPECT_EQ(decode("", mode), "");
        EXPECT_EQ(decode(utf8, mode), utf8);
        EXPECT_EQ(decode(std::string(100000, 'x'), mode), std::string(100000, 'x'));
    }
}

TEST(TextDecode, BytesAfterNulAndTheLengthAreKept) {
    const std::string input("a\0&amp;\0b", 9);
    EXPECT_EQ(decode(input, TORV_TEXT_HTML), std::string("a\0&\0b", 5));

    size_t length = 99;
    char *decoded = torvTextDecode("&lt;tail", 4, TORV_TEXT_HTML, &length);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(length, 1u);
    EXPECT_STREQ(decoded, "<");
    std::free(decoded);

    decoded = torvTextDecode(nullptr, 10, TORV_TEXT_HTML, &length);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_STREQ(decoded, "");
    std::free(decoded);

    decoded = torvTextDecode("&gt;", 4, TORV_TEXT_XML, nullptr);
    ASSERT_NE(decoded, nullptr);
    EXPECT_STREQ(decoded, ">");
    std::free(decoded);
}

// Each cut is decoded from a heap block of exactly its length, so that a sanitizer build sees
// any read past the end; a reference cut short is whatever its prefix reads as.
TEST(TextDecode, ReferencesCutShortReadNothingPastTheEnd) {
    struct Cut {
        std::string input;
        int32_t mode;
        std::vector<std::string> prefixes; // what each prefix length from 1 decodes to
    };
    const std::vector<Cut> cuts = {
        {"&amp;", TORV_TEXT_HTML, {"&", "&a", "&am", "&", "&"}},
        {"&notin;", TORV_TEXT_HTML, {"&", "&n", "&no", "\u00ac", "\u00aci", "\u00acin", "\u2209"}},
        {"&notin;",
         TORV_TEXT_HTML_ATTRIBUTE,
         {"&", "&n", "&no", "\u00ac", "&noti", "&notin", "\u2209"}},
        {"&#x41;", TORV_TEXT_HTML, {"&", "&#", "&#x", "\x04", "A", "A"}},
        {"&#65;", TORV_TEXT_XML, {"&", "&#", "&#6", "&#65", "A"}},
        {"&quot;", TORV_TEXT_XML, {"&", "&q", "&qu", "&quo", "&quot", "\""}},
    };
    for (const Cut &cut : cuts) {
        for (size_t length = 1; length <= cut.input.size(); ++length) {
            std::vector<char> exact(cut.input.begin(), cut.input.begin() + length);
            size_t decodedLength = 0;
            char *decoded = torvTextDecode(exact.data(), exact.size(), cut.mode, &decodedLength);
            EXPECT_EQ(text_test::taken(decoded, decodedLength), cut.prefixes[length - 1])
                << cut.input << " cut to " << length << ", mode " << cut.mode;
        }
    }
}

} // namespace
