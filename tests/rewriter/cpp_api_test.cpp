// The C++ rewriter: handlers as lambdas, exceptions from them back out of write() and end().
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <torv/torv.hpp>

namespace {

// One chained set of handlers covers an element, its end tag, text and the document's end, with
// the input arriving a byte at a time.
TEST(CppRewriter, RunsLambdasOnElementsTextAndEnds) {
    std::string out;
    std::string seen;
    torv::Rewriter rewriter([&](std::string_view bytes) { out.append(bytes); });
    // The text handler may run several times for one text, so it empties each chunk but the last
    // and puts the replacement there. "bold" thus becomes a single B however it was cut.
    rewriter
        .onElement("a[href]",
                   [&](torv::RewriterElement &a) {
                       seen += std::string(a.name()) + ":" + std::string(*a.attribute("href"));
                       a.setAttribute("rel", "noopener");
                       a.onEndTag([&](torv::RewriterEndTag &end) { end.after("!"); });
                   })
        .onText("b", [&](torv::RewriterText &text) { text.replace(text.last() ? "B" : ""); })
        .onEnd([](torv::RewriterEnd &end) { end.append("<!--done-->", torv::ContentKind::html); });
    const std::string input = "<p><a href=x>t</a> <b>bold</b></p>";
    // Single bytes split each tag, name and attribute value over several writes, so the handlers
    // must still see them whole.
    for (char c : input) {
        rewriter.write(std::string_view(&c, 1));
    }
    rewriter.end();
    EXPECT_EQ(seen, "a:x");
    EXPECT_EQ(out, "<p><a href=x rel=\"noopener\">t</a>! <b>B</b></p><!--done-->");
}

TEST(CppRewriter, AnExceptionInAHandlerEndsTheRewriteAndComesBackOut) {
    std::string out;
    torv::Rewriter rewriter([&](std::string_view bytes) { out.append(bytes); });
    rewriter.onElement("p", [](torv::RewriterElement &) { throw std::runtime_error("stop"); });
    rewriter.write("before ");
    // Both calls stand inside the check because it leaves open which of them lets the handler's
    // exception out.
    EXPECT_THROW(
        {
            rewriter.write("<p>x</p>");
            rewriter.end();
        },
        std::runtime_error);
    // The text ahead of the failing tag is delivered, but neither that tag nor anything behind it.
    EXPECT_EQ(out, "before ");
    // The handler's exception comes out once; using the ended rewriter again gives a RewriteError
    // instead.
    EXPECT_THROW(rewriter.end(), torv::RewriteError);
}

TEST(CppRewriter, RefusesSelectorsAStreamCannotDecideWithTheirOffset) {
    torv::Rewriter rewriter([](std::string_view) {});
    try {
        rewriter.onElement("ul > li:last-child", [](torv::RewriterElement &) {});
        FAIL() << "no exception";
    } catch (const torv::SelectorError &error) {
        // "ul > li" takes up offsets 0 to 6, so the colon of :last-child is at 7.
        EXPECT_EQ(error.offset(), 7u);
    }
    // A selector that is plainly malformed raises the same exception type as one that a stream
    // cannot decide.
    EXPECT_THROW(rewriter.onElement("div ]", [](torv::RewriterElement &) {}), torv::SelectorError);
}

TEST(CppRewriter, RefusesContentForVoidElements) {
    std::string out;
    torv::Rewriter rewriter([&](std::string_view bytes) { out.append(bytes); });
    bool refused = false;
    // Catching the refusal inside the handler keeps it from ending the rewrite, so the insertion
    // after the tag still takes effect and the image is written unchanged.
    rewriter.onElement("img", [&](torv::RewriterElement &img) {
        try {
            img.append("x");
        } catch (const std::invalid_argument &) {
            refused = true;
        }
        img.after("<br>", torv::ContentKind::html);
    });
    rewriter.write("<img src=a>");
    rewriter.end();
    EXPECT_TRUE(refused);
    EXPECT_EQ(out, "<img src=a><br>");
}

} // namespace
