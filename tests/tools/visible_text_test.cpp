// Quoted texts and names: every byte that would not show is spelled out, UTF-8 letters are not.
#include "visible_text.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct QuoteCase {
    std::string text;
    const char *quoted;
};

TEST(VisibleText, QuotesSoNothingHides) {
    const QuoteCase cases[] = {
        {"", "\"\""},
        {"  two  ", "\"  two  \""},
        {"a\tb\nc\rd", "\"a\\tb\\nc\\rd\""},
        {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\x00\\x01\\x1f\\x7f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\x9e",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\x9e\""},
        // Characters that look like a blank or like nothing.
        {"a\xc2\xa0"
         "b",
         "\"a\\u{00a0}b\""},
        {"\xc2\x85\xe2\x80\x8b\xe2\x80\xa8\xef\xbb\xbf",
         "\"\\u{0085}\\u{200b}\\u{2028}\\u{feff}\""},
        // Bytes that are not well-formed UTF-8: stray, overlong, surrogate, cut off, too large.
        {"\xff\x80", "\"\\xff\\x80\""},
        {"\xc0\xaf", "\"\\xc0\\xaf\""},
        {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},
        {"\xe2\x82", "\"\\xe2\\x82\""},
        {"\xf4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\""},
        {"\xc3(", "\"\\xc3(\""},
    };
    for (const QuoteCase &c : cases) {
        std::string out;
        torv_tool::appendQuoted(out, c.text);
        EXPECT_EQ(out, c.quoted);
    }
}

TEST(VisibleText, PlainNamesStayBareOthersAreQuoted) {
    const QuoteCase cases[] = {
        {"p", "p"},
        {"!DOCTYPE", "!DOCTYPE"},
        {"?xml", "?xml"},
        {"data-x:y/", "data-x:y/"},
        {"", "\"\""},
        {"a\"b", "\"a\\\"b\""},
        {"a=b", "\"a=b\""},
        {"{x}", "\"{x}\""},
        {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},
    };
    for (const QuoteCase &c : cases) {
        std::string out;
        torv_tool::appendName(out, c.text);
        EXPECT_EQ(out, c.quoted);
    }
}

} // namespace
