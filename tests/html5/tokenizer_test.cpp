// The tokenizer's behaviours that the html5lib suite does not show: UTF-8 read as the Encoding
// standard's decoder reads it, the byte order mark, where each token lay in the input, a tag
// with many attributes, a consumer that switches states or is in foreign content, and the same
// tokens whatever the pieces.
#include "html5_tokenizer/tokenizer_impl.h"
#include "token_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using torv::html5::TokenizerState;

// Records each token's span as "kind begin-end" beside the lines of TokenRecorder, and switches
// to RCDATA after a title start tag and to script data after a script start tag, as the tree
// construction would.
struct SpanRecorder : torv_test::TokenRecorder {
    // Set by tokensOf once both objects exist, because the tokenizer's constructor needs the
    // recorder first. It must be set before any input is fed, since startTag calls through it.
    torv::html5::Tokenizer<SpanRecorder> *tokenizer = nullptr;
    std::vector<std::string> spans;

    // The end is exclusive: the two bytes "ab" at the start of an input are noted as "text 0-2".
    void note(const char *kind, torv::html5::SourceSpan span) {
        spans.push_back(std::string(kind) + " " + std::to_string(span.begin) + "-" +
                        std::to_string(span.end));
    }
    // The spans are noted in the order tag, then its attributes, although the attributes lie
    // inside the tag. The state is switched from within this callback, so the bytes right after
    // the tag are already read in the new state, even when they came in the same piece.
    void startTag(torv::html5::TagToken &tag) {
        note("start", tag.source);
        for (size_t i = 0; i < tag.attributeCount; ++i) {
            note("attribute", tag.attributes[i].source);
        }
        TokenRecorder::startTag(tag);
        if (tag.id == torv::html5::TagId::kTitle) {
            tokenizer->switchTo(TokenizerState::kRcdata);
        } else if (tag.id == torv::html5::TagId::kScript) {
            tokenizer->switchTo(TokenizerState::kScriptData);
        }
    }
    void endTag(torv::html5::TagToken &tag) {
        note("end", tag.source);
        TokenRecorder::endTag(tag);
    }
    // Each call leaves its own span line, so a run of text delivered in several calls gives
    // several spans, while the tokens compared in these tests show it as one Character line.
    void characters(std::string_view text, torv::html5::SourceSpan source) {
        note("text", source);
        TokenRecorder::characters(text, source);
    }
    void nullCharacter(torv::html5::SourceSpan source) {
        note("nul", source);
        TokenRecorder::nullCharacter(source);
    }
    void comment(const torv::html5::CommentToken &comment) {
        note("comment", comment.source);
        TokenRecorder::comment(comment);
    }
    void doctype(const torv::html5::DoctypeToken &doctype) {
        note("doctype", doctype.source);
        TokenRecorder::doctype(doctype);
    }
};

// The tokens of input fed in pieces of pieceSize bytes (0: one piece).
std::vector<std::string> tokensOf(const std::string &input, size_t pieceSize = 0,
                                  bool foreign = false, std::vector<std::string> *spans = nullptr) {
    // The order matters here: the flags and the input length are set on the recorder, the
    // tokenizer is built on it, and only then does the recorder get its pointer back, all before
    // the first byte is fed.
    SpanRecorder recorder;
    recorder.foreign = foreign;
    recorder.inputLength = input.size();
    torv::html5::Tokenizer<SpanRecorder> tokenizer(recorder);
    recorder.tokenizer = &tokenizer;
    // One more than the size keeps the step above zero for an empty input too, which feeds nothing
    // and goes straight to finish.
    const size_t step = pieceSize == 0 ? input.size() + 1 : pieceSize;
    for (size_t at = 0; at < input.size(); at += step) {
        EXPECT_TRUE(
            torv_test::feedCopy(tokenizer, input.data() + at, std::min(step, input.size() - at)));
    }
    // Finishing comes before the results are read because the end of the input can itself produce
    // text: the cut sequence F0 9F 98 becomes U+FFFD only once no further byte can come.
    EXPECT_TRUE(tokenizer.finish());
    // Checked on each call, so a test that ignores the spans still fails when the recorder finds
    // one it objects to.
    EXPECT_EQ(recorder.spanErrors, std::vector<std::string>{});
    if (spans != nullptr) {
        *spans = recorder.spans;
    }
    return recorder.tokens;
}

std::string text(const std::string &characters) {
    return "Character " + torv_test::quoted(characters);
}

TEST(Html5Tokenizer, ReadsUtf8AsTheEncodingStandardDecoderDoes) {
    const std::string fffd = "\xEF\xBF\xBD";
    // A literal is split where a hex digit follows a hex escape: "\x80b" would be read as a single
    // escape, so the "b" stands in a literal of its own.
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\x80"
         "b",
         "a" + fffd + "b"},                              // a lone continuation byte
        {"\xC0\x80", fffd + fffd},                       // an overlong lead is one subpart each
        {"\xE0\x80\x80", fffd + fffd + fffd},            // E0 takes A0-BF only
        {"\xED\xA0\x80", fffd + fffd + fffd},            // no surrogates
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // nothing past U+10FFFF
        {"\xE2\x82"
         "x",
         fffd + "x"},           // a cut sequence is one subpart
        {"\xF0\x9F\x98", fffd}, // cut by the end of the input
        {"\xFF\xFE", fffd + fffd},
        {"\xEF\xBB\xBF"
         "a",
         "a"}, // the byte order mark goes
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         "\xEF\xBB\xBF"
         "a"}, // only the first
        {"a\r\nb\rc\n\rd", "a\nb\nc\n\nd"},
    };
    // Pieces of 1, 2 and 3 bytes cut the longer sequences, the byte order mark and "\r\n" in the
    // middle. The decoder therefore has to carry its state from one feed to the next, and a "\r"
    // ending one piece must still swallow the "\n" that opens the next.
    for (const auto &c : cases) {
        for (size_t piece : {0, 1, 2, 3}) {
            EXPECT_EQ(tokensOf(c.input, piece), std::vector<std::string>{text(c.expected)})
                << torv_test::quoted(c.input) << " in pieces of " << piece;
        }
    }
    // In a tag name, an attribute value and a comment the same.
    EXPECT_EQ(
        tokensOf("<a\xC3 b='\xE2\x82\r\n'><!--\x80-->", 1),
        (std::vector<std::string>{"StartTag \"a" + fffd + "\" {\"b\"=\"" + fffd + "\\u000A\" }",
                                  "Comment \"" + fffd + "\""}));
}

TEST(Html5Tokenizer, GivesWhereEachTokenLay) {
    // Offsets count the bytes of the input, not of the decoded text. In the first case "&amp;" is
    // one character but spans 21-26, and class='y' spans 10-19 with both quotes. In the second,
    // the skipped byte order mark still moves the comment to 3, and "\r\n" gives one newline
    // spanning 26-28. The tag left open in "a\0b<x" leaves no span at all.
    const struct {
        std::string input;
        std::vector<std::string> spans;
    } cases[] = {
        {"ab<p id=x class='y'>c&amp;d</p>",
         {"text 0-2", "start 2-20", "attribute 5-9", "attribute 10-19", "text 20-21", "text 21-26",
          "text 26-27", "end 27-31"}},
        {"\xEF\xBB\xBF<!--x--><!DOCTYPE html>\r\n",
         {"comment 3-11", "doctype 11-26", "text 26-28"}},
        {"<title>a</b></title>", {"start 0-7", "text 7-8", "text 8-11", "text 11-12", "end 12-20"}},
        {std::string("a\0b<x", 5), {"text 0-1", "nul 1-2", "text 2-3"}},
        {"a < b", {"text 0-2", "text 2-3", "text 3-5"}},
    };
    for (const auto &c : cases) {
        for (size_t piece : {0, 1}) {
            std::vector<std::string> spans;
            tokensOf(c.input, piece, false, &spans);
            // Only the unsplit run has its spans compared, since byte-sized pieces may cut text
            // into more calls. The other run still goes through the spanErrors check in tokensOf.
            if (piece == 0) {
                EXPECT_EQ(spans, c.spans) << torv_test::quoted(c.input);
            }
        }
    }
}

TEST(Html5Tokenizer, KeepsTheFirstOfRepeatedAttributesHoweverManyThereAre) {
    for (size_t count : {3, 40, 3000}) {
        std::string input = "<p";
        std::vector<std::pair<std::string, std::string>> expected;
        for (size_t i = 0; i < count; ++i) {
            // The names repeat after count / 3 + 1 of them: a count of 3 gives a0, a1, a0, and
            // 3000 gives 1001 different names. The value is the running number, so it tells which
            // occurrence was kept: for 3 the tag must hold a0=0 and a1=1, not a0=2.
            const std::string name = "a" + std::to_string(i % (count / 3 + 1));
            input += " " + name + "=" + std::to_string(i);
            if (i < count / 3 + 1) {
                expected.emplace_back(name, std::to_string(i));
            }
        }
        // Names are lowercased before they are compared, so this repeats a1 and must be dropped.
        // That needs a1 to be there already, which holds for counts from 3 up.
        input += " A1=upper>";
        const std::string tag = torv_test::TokenRecorder::tagLine("StartTag", "p", expected, false);
        EXPECT_EQ(tokensOf(input), std::vector<std::string>{tag}) << count;
        EXPECT_EQ(tokensOf(input, 7), std::vector<std::string>{tag}) << count;
    }
}

TEST(Html5Tokenizer, KeepsAValueReadWhileTheTagGoesOnPastThePiece) {
    // The first piece ends in the attribute's name, the second after its value.
    const std::string input = "<a bc=\"V\" d=\"e\">";
    const std::vector<std::string> expected = {
        torv_test::TokenRecorder::tagLine("StartTag", "a", {{"bc", "V"}, {"d", "e"}}, false)};
    // Tries each pair of cuts that leaves three non-empty pieces. With first 4 and second 9 they
    // are "<a b", "c="V"" and " d="e">", so both the name and the finished value must outlive the
    // piece they came in.
    for (size_t first = 1; first < input.size(); ++first) {
        for (size_t second = first + 1; second < input.size(); ++second) {
            torv_test::TokenRecorder recorder;
            torv::html5::Tokenizer<torv_test::TokenRecorder> tokenizer(recorder);
            torv_test::feedCopy(tokenizer, input.data(), first);
            torv_test::feedCopy(tokenizer, input.data() + first, second - first);
            torv_test::feedCopy(tokenizer, input.data() + second, input.size() - second);
            tokenizer.finish();
            EXPECT_EQ(recorder.tokens, expected) << first << " " << second;
        }
    }
}

TEST(Html5Tokenizer, FollowsTheStatesItsConsumerSwitchesTo) {
    const std::vector<std::string> expected = {
        torv_test::TokenRecorder::tagLine("StartTag", "title", {}, false),
        text("a</b>&<"),
        torv_test::TokenRecorder::tagLine("EndTag", "title", {}, false),
        torv_test::TokenRecorder::tagLine("StartTag", "script", {}, false),
        text("if (a<b) {} <!--<script></script>-->"),
        torv_test::TokenRecorder::tagLine("EndTag", "script", {}, false),
        text("x")};
    // In the title, "</b>" stays text because it does not match the open tag, "</TITLE>" matches
    // whatever its case, and "&lt" is decoded without its semicolon. In the script, "<!--<script>"
    // makes the first "</script>" part of the text, so only the one after "-->" ends the element.
    // The recorder never switches back: the end tag itself returns the tokenizer to ordinary
    // markup.
    const std::string input =
        "<title>a</b>&amp;&lt</TITLE><script>if (a<b) {} <!--<script></script>--></script>x";
    for (size_t piece : {0, 1, 2, 5}) {
        EXPECT_EQ(tokensOf(input, piece), expected) << piece;
    }
}

// In foreign content the last two brackets and ">" close the section, so the first of the three
// brackets is text. Elsewhere the same bytes become a comment that runs to the first ">", brackets
// included.
TEST(Html5Tokenizer, ReadsCdataSectionsOnlyInForeignContent) {
    EXPECT_EQ(tokensOf("<![CDATA[a<b]]]>", 0, true), (std::vector<std::string>{text("a<b]")}));
    EXPECT_EQ(tokensOf("<![CDATA[a<b]]]>", 1, false),
              (std::vector<std::string>{"Comment \"[CDATA[a<b]]]\""}));
}

// No start tag is read here, so the tokenizer has no name to match an end tag against until the
// caller gives one. With "style" set, "</styl>" remains text and "</style>" becomes an end tag.
TEST(Html5Tokenizer, LastStartTagSetByTheCallerMakesTheEndTag) {
    torv_test::TokenRecorder recorder;
    torv::html5::Tokenizer<torv_test::TokenRecorder> tokenizer(recorder);
    tokenizer.switchTo(TokenizerState::kRawtext);
    tokenizer.setLastStartTag("style");
    const std::string input = "p{}</styl></style>";
    ASSERT_TRUE(tokenizer.feed(input.data(), input.size()));
    ASSERT_TRUE(tokenizer.finish());
    EXPECT_EQ(recorder.tokens,
              (std::vector<std::string>{text("p{}</styl>"), torv_test::TokenRecorder::tagLine(
                                                                "EndTag", "style", {}, false)}));
}

} // namespace
