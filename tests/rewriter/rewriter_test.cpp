// The rewriter through its C API: what each handler can do, and the output around it, at every
// chunking of the input.
#include "rewrite_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using torvtest::rewrite;
using torvtest::RewriteResult;

// One action per case, chosen by name, on the elements a selector matches.
struct Case {
    const char *input;
    const char *selector;
    // Has to be one of the names that act() compares against; it travels there as the handler's
    // context.
    const char *action;
    const char *expected;
};

// The single element handler behind the table. It turns the action name in context into calls on
// the element and returns their result, so a refused edit fails the rewrite and shows up in the
// status check.
int32_t act(TorvRewriterElement *element, void *context) {
    const std::string action = static_cast<const char *>(context);
    const auto insert = [&](int32_t where, const char *text, int32_t kind) {
        return torvRewriterElementInsert(element, where, text, std::strlen(text), kind);
    };
    if (action == "set rel") {
        return torvRewriterElementSetAttribute(element, "rel", "noopener", 8);
    }
    if (action == "set REL quoted") {
        // The value is the six bytes a"b&c<. In the written tag the quote and the ampersand become
        // references, while < stays as it is, being harmless inside a quoted value.
        return torvRewriterElementSetAttribute(element, "REL", "a\"b&c<", 6);
    }
    if (action == "remove class") {
        return torvRewriterElementRemoveAttribute(element, "class");
    }
    if (action == "rename href") {
        // The lookup ignores case, so it finds HREF=x too, and the renamed attribute is written
        // with quotes: data-href="x".
        return torvRewriterElementRenameAttribute(element, "href", "data-href");
    }
    if (action == "rename") {
        // Renaming covers both tags: <A href=x> and </A > become <span href=x> and </span>.
        return torvRewriterElementSetName(element, "span");
    }
    if (action == "remove") {
        return torvRewriterElementRemove(element);
    }
    if (action == "unwrap") {
        return torvRewriterElementUnwrap(element);
    }
    if (action == "around") {
        // An element such as img takes no content, so the two inner insertions are skipped for it;
        // the == 0 || part makes that count as success.
        return insert(TORV_REWRITER_BEFORE, "<i>b</i>", TORV_REWRITER_HTML) &&
               insert(TORV_REWRITER_AFTER, "a&", TORV_REWRITER_TEXT) &&
               (torvRewriterElementCanHaveContent(element) == 0 ||
                (insert(TORV_REWRITER_PREPEND, "<p>", TORV_REWRITER_TEXT) &&
                 insert(TORV_REWRITER_APPEND, "E", TORV_REWRITER_HTML)));
    }
    if (action == "order") {
        // Shows how repeated insertions stack up. BEFORE and APPEND keep the order of the calls,
        // giving b1b2 and e1e2, while each new AFTER or PREPEND lands right next to the tag,
        // giving a2a1 and p2p1. The strings hold nothing to escape, so the kind makes no
        // difference to them.
        return insert(TORV_REWRITER_BEFORE, "b1", 0) && insert(TORV_REWRITER_BEFORE, "b2", 0) &&
               insert(TORV_REWRITER_AFTER, "a1", 0) && insert(TORV_REWRITER_AFTER, "a2", 0) &&
               insert(TORV_REWRITER_PREPEND, "p1", 0) && insert(TORV_REWRITER_PREPEND, "p2", 0) &&
               insert(TORV_REWRITER_APPEND, "e1", 0) && insert(TORV_REWRITER_APPEND, "e2", 0);
    }
    if (action == "content") {
        // In a div the < is escaped, but in a script the same call writes it bare, because
        // references are not decoded there.
        return torvRewriterElementSetContent(element, "x < y", 5, TORV_REWRITER_TEXT);
    }
    if (action == "remove around") {
        // Removing the element does not cancel insertions outside it, even those made afterwards,
        // so only BA is left.
        return torvRewriterElementRemove(element) && insert(TORV_REWRITER_BEFORE, "B", 0) &&
               insert(TORV_REWRITER_AFTER, "A", 0);
    }
    // A misspelt action name ends here and fails the rewrite instead of passing as an edit that
    // did nothing.
    return 0;
}

// Each row gives input, selector, action and expected output. Counting follows the selector, not
// the eye: in the row with li:nth-child(2 of .x) only items of class x count, so the third li is
// the second of them and is removed. Where the head is edited, its end lies before the first
// character that is not a blank: in "<head> &#3x&#32;" the space stays inside, and the appended E
// comes before &#3.
const Case kCases[] = {
    // Attributes: a changed tag is written anew, the rest byte for byte.
    {"<p class=x>a <a href=x>t</a> <a href='y' rel=z>u</a></p>", "a[href]", "set rel",
     "<p class=x>a <a href=x rel=\"noopener\">t</a> <a href='y' rel=\"noopener\">u</a></p>"},
    {"<a   href=\"x\"   REL=\"old\"  class=c >t</a>", "a", "set REL quoted",
     "<a href=\"x\" REL=\"a&quot;b&amp;c<\" class=c>t</a>"},
    {"<a href=\"x\" />t</a>", "a", "set rel", "<a href=\"x\" rel=\"noopener\" />t</a>"},
    {"<a href=x/>t</a>", "a", "set rel", "<a href=x/ rel=\"noopener\">t</a>"},
    {"<div class=a id=b>x</div>", "div", "remove class", "<div id=b>x</div>"},
    {"<div  id=b >x</div>", "div", "remove class", "<div  id=b >x</div>"},
    {"<a HREF=x>t</a>", "a", "rename href", "<a data-href=\"x\">t</a>"},
    {"<A href=x>t</A >", "a", "rename", "<span href=x>t</span>"},
    // Removal and insertion.
    {"x<script>a<b</script>y", "script", "remove", "xy"},
    {"<div>a<b>b</b>c</div>", "div", "unwrap", "a<b>b</b>c"},
    {"<div>t</div>", "div", "around", "<i>b</i><div>&lt;p&gt;tE</div>a&amp;"},
    {"<img src=x>t", "img", "around", "<i>b</i><img src=x>a&amp;t"},
    {"<a>t</a>", "a", "order", "b1b2<a>p2p1te1e2</a>a2a1"},
    {"<div>a<b>b</b></div>", "div", "content", "<div>x &lt; y</div>"},
    {"<script>old</script>", "script", "content", "<script>x < y</script>"},
    {"<div>a</div>", "div", "remove around", "BA"},
    // Ends that the input leaves out: insertions go where the element ends.
    {"<ul><li>a<li>b</ul>", "li", "around",
     "<ul><i>b</i><li>&lt;p&gt;aEa&amp;<i>b</i><li>&lt;p&gt;bEa&amp;</ul>"},
    {"<p>a<div>b</div>", "p", "remove", "<div>b</div>"},
    {"<table><tr><td>a<td>b</table>", "td", "content",
     "<table><tr><td>x &lt; y<td>x &lt; y</table>"},
    {"<div><p>a</div>b", "p", "around", "<div><i>b</i><p>&lt;p&gt;aEa&amp;</div>b"},
    {"<p>a", "p", "around", "<i>b</i><p>&lt;p&gt;aEa&amp;"},
    // Raw text: markup inside is text, and the matcher sees no elements there.
    {"<title><a href=x></title><a href=y>", "a", "set rel",
     "<title><a href=x></title><a href=y rel=\"noopener\">"},
    {"<textarea><b></textarea><b>", "b", "remove", "<textarea><b></textarea>"},
    {"<script><!--<script></script><a></script><a>", "a", "remove",
     "<script><!--<script></script><a></script>"},
    // Foreign content: SVG names as a tree has them, CDATA, breakouts.
    {"<svg><foreignObject><a>x</a></foreignObject></svg>", "foreignObject > a", "remove",
     "<svg><foreignObject></foreignObject></svg>"},
    {"<svg><![CDATA[<a>]]><a/></svg><a>", "svg a", "remove", "<svg><![CDATA[<a>]]></svg><a>"},
    {"<svg><circle/><p>x</svg>", "svg p", "remove", "<svg><circle/><p>x</svg>"},
    {"<math><mi><b>x</b></mi></math>", "math b", "unwrap", "<math><mi>x</mi></math>"},
    // Implied html, head and body.
    {"<title>t</title><p>x", "body > p", "remove", "<title>t</title>"},
    {"<title>t</title><p>x", "head > title", "remove", "<p>x"},
    {"text<p>x", "html > body > p:first-child", "remove", "text"},
    // Blanks before the body stay in the head, references to blanks and CR LF too: the head
    // ends where the first other character opens the body.
    {"<head> \n x", "head", "around", "<i>b</i><head>&lt;p&gt; \n Ea&amp;x"},
    {"<head>\r\n&#32;&#x9&Tab;&NewLine;\xc2\xa0", "head", "around",
     "<i>b</i><head>&lt;p&gt;\r\n&#32;&#x9&Tab;&NewLine;Ea&amp;\xc2\xa0"},
    {"<head>&#32<p>", "head", "around", "<i>b</i><head>&lt;p&gt;&#32Ea&amp;<p>"},
    {"<head> &#3x&#32;", "head", "around", "<i>b</i><head>&lt;p&gt; Ea&amp;&#3x&#32;"},
    {"<head>&#00000000000032;&Tabx", "head", "around",
     "<i>b</i><head>&lt;p&gt;&#00000000000032;Ea&amp;&Tabx"},
    // Combinators and structural tests across siblings.
    {"<div><p>1</p><p>2</p><p>3</p></div>", "p + p", "remove", "<div><p>1</p></div>"},
    {"<div><p>1</p><b></b><p>2</p></div>", "b ~ p", "remove", "<div><p>1</p><b></b></div>"},
    {"<div><p>1</p><p>2</p><p>3</p></div>", "p:nth-child(2)", "remove",
     "<div><p>1</p><p>3</p></div>"},
    {"<div><b></b><p>1</p><p>2</p></div>", "p:first-of-type", "remove",
     "<div><b></b><p>2</p></div>"},
    {"<ul><li class=x>1<li>2<li class=x>3</ul>", "li:nth-child(2 of .x)", "remove",
     "<ul><li class=x>1<li>2</ul>"},
    {"<div lang=en-GB><p>a</p></div><p lang=de>b</p>", "p:lang(en)", "remove",
     "<div lang=en-GB></div><p lang=de>b</p>"},
    {"<div><p>a</p></div><p>b</p>", ":not(div) > p", "remove", "<div><p>a</p></div>"},
    {"<div class=a><p>a</p></div><div><p>b</p></div>", ":is(.a p, div > p:nth-child(5))", "remove",
     "<div class=a></div><div><p>b</p></div>"},
    {"<template><p>x</p></template><p>y</p>", "template p", "remove",
     "<template><p>x</p></template><p>y</p>"},
    {"<template><p>x</p></template>", "template > *", "remove", "<template><p>x</p></template>"},
    {"<fieldset disabled><legend><input></legend><input></fieldset>", "input:disabled", "remove",
     "<fieldset disabled><legend><input></legend></fieldset>"},
    {"<input type=checkbox checked><input checked>", ":checked", "remove", "<input checked>"},
};

class RewriteCase : public testing::TestWithParam<Case> {};

// Leaves the text as it is. It exists to be registered, since having a text handler is what
// changes how the input is read.
int32_t readNothing(TorvRewriterText *, void *) {
    return 1;
}

// With element handlers alone the tag scanner reads the input; a text handler makes the
// tokenizer read every token. Both give the same output.
TEST_P(RewriteCase, GivesTheExpectedOutputAtEveryChunking) {
    const Case &test = GetParam();
    const std::string input = test.input;
    for (const bool tokenized : {false, true}) {
        // Piece 0 feeds the input whole, 1 cuts it at each byte, and 2, 3 and 7 put the cuts at
        // shifting places inside tags and references.
        for (size_t piece : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
            const RewriteResult result = rewrite(
                input,
                [&](TorvRewriter *rewriter) {
                    DomSelectorErrorRecord error;
                    // A failed ASSERT returns only from this lambda, not from the test, so the
                    // rewrite would still run and the checks below report as well. The const_cast
                    // is needed because the context is a plain void pointer; act() only reads
                    // through it.
                    ASSERT_EQ(torvRewriterOnElement(rewriter, test.selector, act,
                                                    const_cast<char *>(test.action), &error),
                              1)
                        << error.message;
                    if (tokenized) {
                        // No row contains an x-none element, so the handler has no text to receive
                        // and cannot alter the result.
                        ASSERT_EQ(
                            torvRewriterOnText(rewriter, "x-none", readNothing, nullptr, &error),
                            1);
                    }
                },
                piece);
            EXPECT_EQ(result.status, TORV_REWRITER_OK);
            EXPECT_EQ(result.output, test.expected)
                << "in pieces of " << piece << (tokenized ? ", tokenized" : "");
        }
    }
}

// Makes each row a test of its own, so one failing case does not hide the others.
INSTANTIATE_TEST_SUITE_P(Actions, RewriteCase, testing::ValuesIn(kCases));

TEST(Rewriter, PassesAnyInputThroughByteForByteWhenNothingChanges) {
    // The second input holds NUL bytes, so its length is passed explicitly; the sizeof includes
    // the literal's terminator, hence the - 1. The inputs also cover invalid UTF-8, mixed line
    // ends, a byte order mark, and a tag or a lone < cut off by the end of input.
    const std::string inputs[] = {
        std::string("<!DOCTYPE html><p>a &amp; b</p>\r\n<a href=\"&#x26;\">x</a>"),
        std::string("<div\0 a=\"\0\">\xff\xfe\r\r\n</div><",
                    sizeof("<div\0 a=\"\0\">\xff\xfe\r\r\n</div><") - 1),
        std::string("<a href=x><!-- c --><![CDATA[x]]><?pi?></b></><x y=\"unterminated"),
        std::string("\xef\xbb\xbf<p>bom</p><script>if (a<b) { '</scr' }</script>"),
    };
    for (const std::string &input : inputs) {
        for (size_t piece : {size_t{0}, size_t{1}, size_t{5}}) {
            const RewriteResult result = rewrite(
                input,
                [](TorvRewriter *rewriter) {
                    // A handler that matches nothing is registered so that the elements still have
                    // to be checked against a selector, yet no edit can happen.
                    torvRewriterOnElement(rewriter, "nothing-matches", act,
                                          const_cast<char *>("remove"), nullptr);
                },
                piece);
            EXPECT_EQ(result.output, input);
        }
    }
}

TEST(Rewriter, RefusesSelectorsThatNeedLaterContentSayingWhere) {
    struct Refused {
        const char *selector;
        // Counted in bytes from the start of the whole selector to the colon of the refused
        // pseudo-class, even when it is nested in another.
        int64_t offset;
        // A fragment that the message must contain. The name appears there in lower case even when
        // the selector wrote :EMPTY.
        const char *says;
    };
    // The row with the title attribute checks that a quoted string is not mistaken for a
    // pseudo-class: [title=':empty'] fills offsets 0 to 15, li stands at 17, and the reported
    // colon is at 19.
    const Refused kRefused[] = {
        {"li:last-child", 2, "':last-child' at offset 2"},
        {"div > p:only-child", 7, "':only-child' at offset 7"},
        {"p:EMPTY", 1, "':empty' at offset 1"},
        {"a, section:has(> h1)", 10, "':has' at offset 10"},
        {"[title=':empty'] li:nth-last-child(2)", 19, "':nth-last-child' at offset 19"},
        {"p:is(:last-of-type)", 5, "':last-of-type' at offset 5"},
    };
    for (const Refused &refused : kRefused) {
        // The output context may be null here because nothing is fed, so appendOutput has nothing
        // to write through it.
        TorvRewriter *rewriter = torvRewriterNew(torvtest::appendOutput, nullptr, 0);
        DomSelectorErrorRecord error;
        EXPECT_EQ(torvRewriterOnElement(rewriter, refused.selector, act, nullptr, &error), 0);
        EXPECT_EQ(error.offset, refused.offset) << refused.selector;
        EXPECT_NE(std::string(error.message).find(refused.says), std::string::npos)
            << error.message;
        torvRewriterDestroy(rewriter);
    }
    TorvRewriter *rewriter = torvRewriterNew(torvtest::appendOutput, nullptr, 0);
    DomSelectorErrorRecord error;
    // This selector is broken syntax, not one that needs later content. Only the presence of an
    // offset is checked, not its exact value.
    EXPECT_EQ(torvRewriterOnElement(rewriter, "p >", act, nullptr, &error), 0);
    EXPECT_GE(error.offset, 0);
    torvRewriterDestroy(rewriter);
}

// Text handlers: chunks as the input streams, the last one flagged.
struct TextLog {
    // Kept separately from joined so that a test can look for empty chunks, which would vanish in
    // the joined text.
    std::vector<std::string> chunks;
    // The chunks run together, with a | after each one flagged as last, which makes the borders
    // between texts visible.
    std::string joined;
    int lasts = 0;
    // Null leaves the text alone; otherwise each chunk is replaced by this string.
    const char *replaceWith = nullptr;
};

// Records the chunk first and replaces it afterwards, so the log holds the text of the input and
// not the replacement.
int32_t logText(TorvRewriterText *text, void *context) {
    auto *log = static_cast<TextLog *>(context);
    size_t length = 0;
    const char *chunk = torvRewriterTextChunk(text, &length);
    log->chunks.emplace_back(chunk, length);
    log->joined.append(chunk, length);
    if (torvRewriterTextLast(text) != 0) {
        ++log->lasts;
        log->joined += '|';
    }
    // This applies per chunk and not per text, so a test expecting one replacement relies on the
    // text arriving in one chunk.
    if (log->replaceWith != nullptr) {
        return torvRewriterTextReplace(text, log->replaceWith, std::strlen(log->replaceWith),
                                       TORV_REWRITER_TEXT);
    }
    return 1;
}

// The matched paragraph has three texts, split by the b element, and text inside b counts since it
// lies within the match. The second p is not a first child, so "no" is absent from the log.
TEST(Rewriter, HandsTextInChunksEachTextEndingInOneFlaggedLast) {
    const std::string input = "<p>one &amp; two<b>three</b>four</p><p>no</p><div>x</div>";
    for (size_t piece : {size_t{0}, size_t{1}, size_t{4}}) {
        TextLog log;
        const RewriteResult result = rewrite(
            input,
            [&](TorvRewriter *rewriter) {
                ASSERT_EQ(torvRewriterOnText(rewriter, "p:first-child", logText, &log, nullptr), 1);
            },
            piece);
        EXPECT_EQ(result.output, input);
        // The handler sees &amp; decoded to &, although the output above still holds the reference
        // as written.
        EXPECT_EQ(log.joined, "one & two|three|four|");
        EXPECT_EQ(log.lasts, 3);
        for (const std::string &chunk : log.chunks) {
            // An empty chunk is tolerated only when the input comes byte by byte; at the other
            // piece sizes each chunk must carry text.
            EXPECT_TRUE(!chunk.empty() || piece == 1) << "an empty chunk in pieces of " << piece;
        }
    }
}

TEST(Rewriter, ReplacesTextEscapedExceptInRawText) {
    TextLog log;
    log.replaceWith = "<&>";
    const RewriteResult result = rewrite("<p>a</p><script>b</script>", [&](TorvRewriter *r) {
        // With a null selector the handler receives the text of both p and script, without either
        // being named.
        torvRewriterOnText(r, nullptr, logText, &log, nullptr);
    });
    EXPECT_EQ(result.output, "<p>&lt;&amp;&gt;</p><script><&></script>");
}

// Logs the comment's text before editing it, then removes the one reading " drop " with its blanks
// and replaces any other.
int32_t editComment(TorvRewriterComment *comment, void *context) {
    size_t length = 0;
    const char *bytes = torvRewriterCommentText(comment, &length);
    const std::string text(bytes, length);
    static_cast<std::string *>(context)->append(text + ";");
    if (text == " drop ") {
        return torvRewriterCommentRemove(comment);
    }
    // The replacement holds -->, which would close the comment early. The expected output shows it
    // written as --&gt;, so y stays inside the comment.
    return torvRewriterCommentReplace(comment, "x-->y", 5, TORV_REWRITER_TEXT);
}

TEST(Rewriter, ReadsReplacesAndRemovesCommentsInsideMatches) {
    std::string seen;
    const RewriteResult result =
        rewrite("<!--out--><div><!-- drop --><!--in--></div>", [&](TorvRewriter *r) {
            torvRewriterOnComment(r, "div", editComment, &seen, nullptr);
        });
    // The comment ahead of the div is missing from the log and unchanged in the output, since only
    // comments inside a match are handed over.
    EXPECT_EQ(seen, " drop ;in;");
    EXPECT_EQ(result.output, "<!--out--><div><!--x--&gt;y--></div>");
}

// Either part may come back as null when the doctype lacks it, and building a std::string from
// null is undefined, so a dash takes its place.
int32_t readDoctype(TorvRewriterDoctype *doctype, void *context) {
    const char *name = torvRewriterDoctypeName(doctype);
    const char *system = torvRewriterDoctypeSystemId(doctype);
    *static_cast<std::string *>(context) =
        std::string(name != nullptr ? name : "-") + "," + (system != nullptr ? system : "-");
    return torvRewriterDoctypeRemove(doctype);
}

int32_t appendBanner(TorvRewriterDocumentEnd *end, void *) {
    return torvRewriterEndAppend(end, "<!-- end -->", 12, TORV_REWRITER_HTML);
}

TEST(Rewriter, ReadsTheDoctypeAndAppendsAtTheEnd) {
    std::string doctype;
    const RewriteResult result =
        rewrite("<!DOCTYPE HTML SYSTEM 'about:legacy-compat'><p>x", [&](TorvRewriter *r) {
            torvRewriterOnDoctype(r, readDoctype, &doctype);
            torvRewriterOnEnd(r, appendBanner, nullptr);
        });
    // The name is reported in lower case although the input spells it HTML.
    EXPECT_EQ(doctype, "html,about:legacy-compat");
    EXPECT_EQ(result.output, "<p>x<!-- end -->");
}

struct EndTagLog {
    std::string seen;
};

// Logs the name, a ~ for an end that the input leaves out, and the source range. It then inserts
// on both sides of the end, whether or not a tag is written there.
int32_t atEnd(TorvRewriterEndTag *endTag, void *context) {
    auto *log = static_cast<EndTagLog *>(context);
    size_t length = 0;
    const char *name = torvRewriterEndTagName(endTag, &length);
    uint64_t begin = 0;
    uint64_t end = 0;
    torvRewriterEndTagSource(endTag, &begin, &end);
    log->seen += std::string(name, length) + (torvRewriterEndTagImplied(endTag) ? "~" : "") +
                 std::to_string(begin) + "-" + std::to_string(end) + ";";
    // Only an end tag present in the input is renamed; an implied one has no tag to carry the new
    // name.
    if (!torvRewriterEndTagImplied(endTag)) {
        torvRewriterEndTagSetName(endTag, "q");
    }
    return torvRewriterEndTagInsert(endTag, TORV_REWRITER_BEFORE, "<", 1, TORV_REWRITER_TEXT) &&
           torvRewriterEndTagInsert(endTag, TORV_REWRITER_AFTER, "<br>", 4, TORV_REWRITER_HTML);
}

// End tag handlers are attached per element from within its start tag handler, passing the same
// log on as context.
int32_t watchEnd(TorvRewriterElement *element, void *context) {
    return torvRewriterElementOnEndTag(element, atEnd, context);
}

TEST(Rewriter, RunsEndTagHandlersWhereElementsEnd) {
    EndTagLog log;
    const RewriteResult result = rewrite("<ul><li>a<li>b</li></ul>", [&](TorvRewriter *r) {
        torvRewriterOnElement(r, "li", watchEnd, &log, nullptr);
    });
    // The first li ends where the second begins: "<ul><li>a" is 9 bytes long, and an implied end
    // has the empty range 9-9. The second has a real </li> from 14 up to 19, the end offset being
    // exclusive.
    EXPECT_EQ(log.seen, "li~9-9;li14-19;");
    EXPECT_EQ(result.output, "<ul><li>a&lt;<br><li>b&lt;</q><br></ul>");
}

int32_t failing(TorvRewriterElement *, void *) {
    return 0;
}

// Stores the bytes before deciding, so the write it refuses is still in the string. It returns 0
// as soon as 8 or more bytes are held.
int32_t countingOutput(const char *bytes, size_t length, void *context) {
    auto *output = static_cast<std::string *>(context);
    output->append(bytes, length);
    return output->size() < 8 ? 1 : 0;
}

TEST(Rewriter, StopsWritingWhenAHandlerOrTheOutputFails) {
    // The long run of x's gives the rewriter plenty to write before the failing tag, both when fed
    // whole and in pieces of 4096. The y's must not turn up in the output.
    const std::string input = std::string(100000, 'x') + "<p>stop</p>" + std::string(10, 'y');
    for (size_t piece : {size_t{0}, size_t{4096}}) {
        const RewriteResult result = rewrite(
            input,
            [](TorvRewriter *r) { torvRewriterOnElement(r, "p", failing, nullptr, nullptr); },
            piece);
        EXPECT_EQ(result.status, TORV_REWRITER_HANDLER_FAILED);
        EXPECT_FALSE(result.fed);
        // Only text before the failing tag can have been written.
        EXPECT_LE(result.output.size(), size_t{100000});
        // Finding nothing but x's shows that neither the failing tag nor anything after it was
        // written. How many of the x's came out is left open.
        EXPECT_EQ(result.output.find_first_not_of('x'), std::string::npos);
    }
    std::string output;
    TorvRewriter *rewriter = torvRewriterNew(countingOutput, &output, 0);
    torvRewriterOnElement(rewriter, "b", failing, nullptr, nullptr);
    // The first 13 bytes already exceed the limit of 8, so the output function refuses after
    // storing them. The three later feeds must add nothing, which is why the expected string holds
    // the paragraph once.
    for (int i = 0; i < 4; ++i) {
        torvRewriterFeed(rewriter, "<p>abcdef</p>", 13);
    }
    EXPECT_EQ(torvRewriterFinish(rewriter), 0);
    // The status names the output and not a handler: no b element occurs, so the failing handler
    // is not reached.
    EXPECT_EQ(torvRewriterStatus(rewriter), TORV_REWRITER_OUTPUT_FAILED);
    EXPECT_EQ(output, "<p>abcdef</p>");
    torvRewriterDestroy(rewriter);
}

TEST(Rewriter, RefusesHandlersAfterInputAndInputAfterTheFinish) {
    std::string output;
    TorvRewriter *rewriter = torvRewriterNew(torvtest::appendOutput, &output, 0);
    EXPECT_EQ(torvRewriterFeed(rewriter, "<p>", 3), 1);
    DomSelectorErrorRecord error;
    // The selector and the handler are valid; the call is refused only because input has already
    // been fed.
    EXPECT_EQ(torvRewriterOnElement(rewriter, "p", failing, nullptr, &error), 0);
    EXPECT_EQ(torvRewriterFinish(rewriter), 1);
    // Feeding after the finish returns 0 and sets the status to MISUSE, while the output already
    // delivered stays as it was.
    EXPECT_EQ(torvRewriterFeed(rewriter, "x", 1), 0);
    EXPECT_EQ(torvRewriterStatus(rewriter), TORV_REWRITER_MISUSE);
    EXPECT_EQ(output, "<p>");
    torvRewriterDestroy(rewriter);
    // Without an output function no rewriter is created, so there is nothing to destroy.
    EXPECT_EQ(torvRewriterNew(nullptr, nullptr, 0), nullptr);
}

// Each attribute as "name=decoded [as written];".
void appendAttributes(TorvRewriterElement *element, std::string *seen) {
    // Names, values and raw forms are copied by their reported lengths, so the log does not depend
    // on a terminator.
    for (size_t i = 0; i < torvRewriterElementAttributeCount(element); ++i) {
        size_t nameLength = 0;
        size_t valueLength = 0;
        size_t rawLength = 0;
        const char *name = torvRewriterElementAttributeName(element, i, &nameLength);
        const char *value = torvRewriterElementAttributeValue(element, i, &valueLength);
        const char *raw = torvRewriterElementAttributeRaw(element, i, &rawLength);
        *seen += std::string(name, nameLength) + "=" + std::string(value, valueLength) + " [" +
                 std::string(raw, rawLength) + "];";
    }
}

// Edits first and lists afterwards, so the log shows the element with its changes: the added
// attribute is there and the removed one is not. Its return value stays 1 whatever the edits
// return.
int32_t readAttributes(TorvRewriterElement *element, void *context) {
    auto *seen = static_cast<std::string *>(context);
    torvRewriterElementSetAttribute(element, "new", "v", 1);
    torvRewriterElementRemoveAttribute(element, "b");
    appendAttributes(element, seen);
    size_t length = 0;
    // Asked for in upper case, the attribute is still found, and the value comes back decoded.
    const char *href = torvRewriterElementGetAttribute(element, "HREF", &length);
    *seen += href != nullptr ? std::string(href, length) : "none";
    return 1;
}

TEST(Rewriter, GivesAttributesDecodedAndAsWritten) {
    std::string seen;
    rewrite(
        "<a HREF='a&amp;b' b c=\"d\" href=dup>",
        [&](TorvRewriter *r) { torvRewriterOnElement(r, "a", readAttributes, &seen, nullptr); }, 3);
    // Names are given in lower case and the raw form as written. The second href is dropped in
    // favour of the first, b has been removed, and the added attribute gets a raw form with double
    // quotes.
    EXPECT_EQ(seen, "href=a&b [HREF='a&amp;b'];c=d [c=\"d\"];new=v [new=\"v\"];a&b");
}

// Lists the attributes before setting rel, so the log describes the tag as read. Setting rel then
// forces the tag to be written anew, which lets the output be compared as well.
int32_t logAttributes(TorvRewriterElement *element, void *context) {
    auto *seen = static_cast<std::string *>(context);
    appendAttributes(element, seen);
    *seen += torvRewriterElementSelfClosing(element) != 0 ? "/;" : ";";
    return torvRewriterElementSetAttribute(element, "rel", "x", 1);
}

// Start tags whose bytes the tokenizer takes as they are are read without it: the attributes,
// the raw forms and the tag written anew must be what the tokenizer's reading gives.
TEST(Rewriter, ReadsPlainTagsAsTheTokenizerDoes) {
    // Mixes plain tags with awkward ones: missing blanks between attributes, stray quotes and
    // equals signs, a slash inside an unquoted value or standing alone, tabs and form feeds as
    // separators, and empty values.
    const char *const inputs[] = {"<a HREF=x b c=\"d\" href=dup>t</a>",
                                  "<a b==c d='e'f=g>",
                                  "<a b=\"x\"c=d/>",
                                  "<a b = 'x' / >",
                                  "<a/b=c/>",
                                  "<a b=c/>",
                                  "<a \"q\"=1 =x 'r>",
                                  "<a\tb\n=\fc>",
                                  "<a b c>",
                                  "<a b='>'>",
                                  "<a>",
                                  "<a b=\"x\" c>",
                                  "<a b=>",
                                  "<a b= >"};
    for (const char *input : inputs) {
        std::string tokenizerSeen;
        // The text handler for x-none makes the tokenizer read this run, and its log and output
        // serve as the reference. It is fed whole, once per input.
        const RewriteResult byTokenizer = rewrite(input, [&](TorvRewriter *r) {
            torvRewriterOnElement(r, "a", logAttributes, &tokenizerSeen, nullptr);
            torvRewriterOnText(r, "x-none", readNothing, nullptr, nullptr);
        });
        // These runs have no text handler, so plain tags can take the direct route. Cutting the
        // tag at each byte must not change what is read.
        for (size_t piece : {size_t{0}, size_t{1}, size_t{5}}) {
            std::string seen;
            const RewriteResult result = rewrite(
                input,
                [&](TorvRewriter *r) {
                    torvRewriterOnElement(r, "a", logAttributes, &seen, nullptr);
                },
                piece);
            EXPECT_EQ(seen, tokenizerSeen) << input << " in pieces of " << piece;
            EXPECT_EQ(result.output, byTokenizer.output) << input << " in pieces of " << piece;
        }
    }
    // The loop only compares two readings with each other, so one result is also pinned to fixed
    // strings.
    std::string seen;
    const RewriteResult result = rewrite("<a B=1 b=2 c='x'>", [&](TorvRewriter *r) {
        torvRewriterOnElement(r, "a", logAttributes, &seen, nullptr);
    });
    // The names B and b are the same attribute, so the first wins and b=2 is missing from both the
    // log and the rewritten tag. The lone ; at the end of the log says that the tag is not
    // self-closing.
    EXPECT_EQ(seen, "b=1 [B=1];c=x [c='x'];;");
    EXPECT_EQ(result.output, "<a B=1 c='x' rel=\"x\">");
}

} // namespace
