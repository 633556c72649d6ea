// torv::Parser: modes, ownership, input of every kind, options and the allow-list, events.
#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <system_error>
#include <torv/torv.hpp>
#include <type_traits>
#include <vector>

namespace {

static_assert(!std::is_copy_constructible_v<torv::Parser>, "a parser owns its record");
// Since parsers cannot be copied, a container such as std::vector has to move them when it grows;
// a move that cannot throw means that step cannot fail halfway.
static_assert(std::is_nothrow_move_constructible_v<torv::Parser>, "parsers move cheaply");
static_assert(!std::is_copy_constructible_v<torv::NodeList>, "a list owns its items");

struct ModeCase {
    torv::Mode mode;
    const char *input;
    const char *markup;
};

TEST(CppParser, EachTreeModeBuildsItsTree) {
    // The HTML p takes no content, so "Hi" follows it as a sibling. The same misnested input gives
    // two trees: in HTML, </b> does not end the open i, and y joins x there; in XML, </b> closes
    // the innermost element, i, so y lands in b. The XML declaration leaves nothing in the markup.
    const ModeCase cases[] = {
        {torv::Mode::html, "<p class=x>Hi</p>", "<p class=\"x\"/>Hi"},
        {torv::Mode::html, "<b><i>x</b>y</i>", "<b><i>xy</i></b>"},
        {torv::Mode::xml, "<b><i>x</b>y</i>", "<b><i>x</i>y</b>"},
        {torv::Mode::xml, "<?xml version=\"1.0\"?><r a='1'/>", "<r a=\"1\"/>"},
    };
    for (const ModeCase &c : cases) {
        torv::Parser parser(c.mode);
        // Before the first parse there is no document, and the parser answers with a null node.
        EXPECT_FALSE(parser.document());
        const torv::Node document = parser.parse(c.input);
        EXPECT_EQ(document.type(), torv::NodeType::document);
        EXPECT_EQ(document, parser.document());
        EXPECT_EQ(document.serialize(), c.markup) << c.input;
    }
}

TEST(CppParser, EventsModeBuildsNoTree) {
    torv::Parser parser(torv::Mode::events);
    // Without a handler the input is still accepted in this mode; the result is a null node since
    // there is no tree to return.
    EXPECT_FALSE(parser.parse("<a>x</a>"));
    EXPECT_FALSE(parser.document());
}

TEST(CppParser, MovingKeepsTheDocumentAndTheOptions) {
    torv::Parser first(torv::Mode::html);
    first.setAllowedElements({"b"});
    const torv::Node document = first.parse("<b>x</b><i>y</i>");
    torv::Parser second(std::move(first));
    // The node was taken from first before the move, and it must still be the document of second:
    // moving the parser does not relocate the tree.
    EXPECT_EQ(second.document(), document);
    // The allow-list moved along, so <i> is still turned into escaped text.
    EXPECT_EQ(second.parse("<b>x</b><i>y</i>").serialize(), "<b>x</b>&lt;i&gt;y&lt;/i&gt;");
    torv::Parser third(torv::Mode::xml);
    third = std::move(second);
    // Move assignment replaces the mode the target was built with: third began as XML and is now
    // HTML, with the allow-list of second.
    EXPECT_EQ(third.mode(), torv::Mode::html);
    EXPECT_EQ(third.parse("<i/>").serialize(), "&lt;i/&gt;");
}

// Pieces fed one by one give the tree of the whole input, wherever they are cut.
TEST(CppParser, PiecesGiveTheSameTreeAsTheWhole) {
    const std::string inputs[] = {
        "<ul><li class=\"a b\">x<li>y</ul>",
        "<a href='x' title=t>l<!-- c - d --></a><br/>tail",
        "<!DOCTYPE html><p>a<b><i>x</b>y</i>",
    };
    for (const std::string &input : inputs) {
        torv::Parser whole(torv::Mode::html);
        const std::string expected = whole.parse(input).serialize();
        // The bound is inclusive, so both the first and the second piece are empty once. The cuts
        // in between fall inside tag names, quoted values, comments and the doctype.
        for (size_t cut = 0; cut <= input.size(); ++cut) {
            torv::Parser pieces(torv::Mode::html);
            pieces.begin();
            // The view is followed in memory by the rest of the input, not by a null character, so
            // feed must go by its length.
            pieces.feed(std::string_view(input).substr(0, cut));
            pieces.feed(std::string_view(input).substr(cut));
            EXPECT_EQ(pieces.end().serialize(), expected) << input << " cut at " << cut;
        }
    }
}

TEST(CppParser, EachParseStartsANewDocument) {
    torv::Parser parser(torv::Mode::html);
    parser.parse("<a>1</a>");
    // The result holds no trace of <a>: a new parse replaces the tree of the last one instead of
    // adding to it.
    EXPECT_EQ(parser.parse("<b>2</b>").serialize(), "<b>2</b>");
    parser.begin();
    parser.feed("<c>");
    parser.begin(); // ends the open parse first
    parser.feed("<d>3</d>");
    EXPECT_EQ(parser.end().serialize(), "<d>3</d>");
    EXPECT_EQ(parser.end().serialize(), "<d>3</d>"); // nothing open: the same document
    // end() closed the parse, and feed is allowed only between begin() and end().
    EXPECT_THROW(parser.feed("<e>"), std::logic_error);
}

// Holds the given bytes in a file with a unique name for as long as the object lives. The
// destructor removes the file, also when a failed ASSERT leaves the test early.
class TempFile {
  public:
    explicit TempFile(const std::string &bytes) {
        char pattern[] = "/tmp/torv-cpp-XXXXXX";
        // mkstemp writes the chosen name over the X characters, so the pattern must be a writable
        // array and path_ can be set only afterwards.
        const int descriptor = mkstemp(pattern);
        path_ = pattern;
        // The stream takes over the descriptor, so the single fclose below closes both. It also
        // flushes the data, which makes the file complete before the constructor returns.
        std::FILE *stream = fdopen(descriptor, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
        std::fclose(stream);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string &path() const { return path_; }

  private:
    std::string path_;
};

TEST(CppParser, ParsesFilesAndStreams) {
    std::string page;
    for (int i = 0; i < 10000; ++i) { // more than one read
        // Each round adds 11 characters plus the digits of i: 110000 + 38890 = 148890 characters
        // in all.
        page += "<p id=" + std::to_string(i) + ">text";
    }
    torv::Parser fromString(torv::Mode::html);
    const std::string expected = fromString.parse(page).serialize();
    const TempFile file(page);

    torv::Parser fromFile(torv::Mode::html);
    EXPECT_EQ(fromFile.parseFile(file.path()).serialize(), expected);

    torv::Parser fromStream(torv::Mode::html);
    // The stream belongs to the caller: parseStream reads it to the end, and the test closes it
    // afterwards.
    std::FILE *stream = std::fopen(file.path().c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(fromStream.parseStream(stream).serialize(), expected);
    std::fclose(stream);
}

TEST(CppParser, FileThatCannotBeOpenedThrowsSystemError) {
    torv::Parser parser(torv::Mode::html);
    // Gives the parser a document first, so the last check can show that a failed open leaves it
    // in place.
    parser.parse("<kept/>");
    try {
        parser.parseFile("/nonexistent/page.html");
        // FAIL returns from the test at once, so the check after the catch block runs only when
        // the exception came.
        FAIL() << "no exception";
    } catch (const std::system_error &error) {
        EXPECT_EQ(error.code(), std::error_code(ENOENT, std::generic_category()));
        // rfind with position 0 tests for a prefix; the rest of the message may differ between
        // systems.
        EXPECT_EQ(std::string(error.what()).rfind("cannot open '/nonexistent/page.html'", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(parser.document().serialize(), "<kept/>");
}

TEST(CppParser, ReadErrorThrowsSystemErrorAndEndsTheParse) {
    torv::Parser parser(torv::Mode::html);
    try {
        parser.parseFile("/tmp"); // a directory opens but cannot be read
        FAIL() << "no exception";
    } catch (const std::system_error &error) {
        EXPECT_EQ(error.code(), std::error_code(EISDIR, std::generic_category()));
    }
    // Here the open succeeded and a parse had begun. The read error closes it, so feed is refused,
    // yet the parser can start a new parse right after.
    EXPECT_THROW(parser.feed("<a>"), std::logic_error);
    EXPECT_EQ(parser.parse("<a/>").serialize(), "<a/>");
}

struct OptionCase {
    torv::HtmlOptions options;
    const char *markup;
};

TEST(CppParser, HtmlOptionsFilterTheTree) {
    const char *input = "<div> <b>x</b><!--c--></div>";
    // ignoreBlankText drops the single space but keeps "x", while ignoreText drops both and leaves
    // an empty <b/>. ignoreElements removes the tags and keeps what was between them, so the space
    // and "x" end up side by side.
    const OptionCase cases[] = {
        {torv::HtmlOptions::none, "<div> <b>x</b><!--c--></div>"},
        {torv::HtmlOptions::ignoreComments, "<div> <b>x</b></div>"},
        {torv::HtmlOptions::ignoreBlankText, "<div><b>x</b><!--c--></div>"},
        {torv::HtmlOptions::ignoreText | torv::HtmlOptions::ignoreComments, "<div><b/></div>"},
        {torv::HtmlOptions::ignoreElements, " x<!--c-->"},
    };
    for (const OptionCase &c : cases) {
        torv::Parser parser(torv::Mode::html);
        // The options are set before the parse, since they act while the tree is being built.
        parser.setOptions(c.options);
        EXPECT_EQ(parser.options(), c.options);
        EXPECT_EQ(parser.parse(input).serialize(), c.markup);
    }
}

TEST(CppParser, KeepsItsOwnCopyOfTheAllowList) {
    torv::Parser parser(torv::Mode::html);
    {
        // The list says "B" and the input <b>: names are compared without regard to case.
        std::vector<std::string> names{"B", "a"};
        parser.setAllowedElements(names);
        names.assign({"script", "i"}); // the parser does not look at the caller's list again
    }
    // Setting the list switches allowedOnly on by itself; setOptions was never called.
    EXPECT_EQ(parser.options(), torv::HtmlOptions::allowedOnly);
    const char *input = "<b>x</b><a href=\"y\" onclick=\"z\">l</a><script>s</script>";
    // The list decides about elements, not attributes: the allowed a keeps both of its own. The
    // tags of script become escaped text, and its content "s" stays.
    EXPECT_EQ(parser.parse(input).serialize(),
              "<b>x</b><a href=\"y\" onclick=\"z\">l</a>&lt;script&gt;s&lt;/script&gt;");
    // An empty list is not the same as no list: it lets no element through. clearAllowedElements
    // removes the filter and its option.
    parser.setAllowedElements(std::vector<std::string>{});
    EXPECT_EQ(parser.parse("<b>x</b>").serialize(), "&lt;b&gt;x&lt;/b&gt;");
    parser.clearAllowedElements();
    EXPECT_EQ(parser.options(), torv::HtmlOptions::none);
    EXPECT_EQ(parser.parse("<b>x</b>").serialize(), "<b>x</b>");
}

// A handler object with every member records the stream in one string.
struct Recorder {
    // Entries end with ";" and start with a mark for their kind, so one comparison checks both the
    // order and the content of the events.
    std::string log;
    void initialize() { log += "init;"; }
    void deinitialize() { log += "deinit;"; }
    void elementBegin(std::string_view name) { log += "<" + std::string(name) + ";"; }
    void elementEnd(std::string_view name) { log += "/" + std::string(name) + ";"; }
    void attribute(std::string_view name, std::string_view value) {
        log += std::string(name) + "=" + std::string(value) + ";";
    }
    void text(std::string_view text) { log += "'" + std::string(text) + "';"; }
    void comment(std::string_view text) { log += "!" + std::string(text) + ";"; }
};

TEST(CppParser, DeliversEventsToAnyObject) {
    torv::Parser parser(torv::Mode::events);
    Recorder recorder;
    parser.parse("<a href=\"x\">t</a><!--c--><br/>", recorder);
    // An empty text event comes where a tag or comment directly follows the start, an end tag or
    // another comment: before <a>, the comment and <br/>. An empty element reports its begin and
    // its end.
    EXPECT_EQ(recorder.log, "init;'';<a;href=x;'t';/a;'';!c;'';<br;/br;deinit;");
}

// Only the members a handler has are called.
struct NamesOnly {
    std::vector<std::string> names;
    void elementBegin(std::string_view name) { names.emplace_back(name); }
};

TEST(CppParser, DeliversOnlyTheEventsAHandlerHas) {
    torv::Parser parser(torv::Mode::events);
    NamesOnly names;
    // The attribute, the text and the end tags have no matching member in the handler and are
    // passed over.
    parser.parse("<a x=1>t<b/></a>", names);
    EXPECT_EQ(names.names, (std::vector<std::string>{"a", "b"}));
}

TEST(CppParser, DeliversEventsToLambdas) {
    torv::Parser parser(torv::Mode::events);
    std::string log;
    // The order of registration does not matter: onInitialize is set near the end, yet "[" comes
    // first in the log. The lambdas hold log by reference, so it must outlive the parse.
    parser.parse("<p id=1>x</p><!--c-->",
                 torv::Events()
                     .onElementBegin([&](std::string_view name) { log += "<" + std::string(name); })
                     .onAttribute([&](std::string_view name, std::string_view value) {
                         log += " " + std::string(name) + "=" + std::string(value);
                     })
                     .onText([&](std::string_view text) { log += "|" + std::string(text); })
                     .onComment([&](std::string_view text) { log += "!" + std::string(text); })
                     .onElementEnd([&](std::string_view name) { log += "/" + std::string(name); })
                     .onInitialize([&] { log += "["; })
                     .onDeinitialize([&] { log += "]"; }));
    // The first and the last "|" are empty text events, before <p> and before the comment.
    EXPECT_EQ(log, "[|<p id=1|x/p|!c]");
}

TEST(CppParser, HandlerExceptionStopsTheEventsAndIsRethrown) {
    torv::Parser parser(torv::Mode::events);
    std::vector<std::string> seen;
    // The name is recorded before the throw, so "b" is in the list while c and d, which come later
    // in the input, are not.
    auto failing = torv::Events().onElementBegin([&](std::string_view name) {
        seen.emplace_back(name);
        if (name == "b") {
            throw std::runtime_error("stop at b");
        }
    });
    EXPECT_THROW(parser.parse("<a><b><c><d>", failing), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));

    // The parse was closed; the parser works on.
    seen.clear();
    parser.parse("<e>", torv::Events().onElementBegin(
                            [&](std::string_view name) { seen.emplace_back(name); }));
    EXPECT_EQ(seen, (std::vector<std::string>{"e"}));
}

TEST(CppParser, HandlerExceptionInPiecesEndsTheParse) {
    torv::Parser parser(torv::Mode::events);
    auto failing = torv::Events().onText([](std::string_view) { throw std::domain_error("x"); });
    parser.begin(failing);
    // The text "a" is complete once <b> follows it, so the handler already runs, and throws,
    // inside this feed.
    EXPECT_THROW(parser.feed("a<b>"), std::domain_error);
    EXPECT_THROW(parser.feed("<c>"), std::logic_error); // no parse is open any more
}

// The text after the last tag is delivered when the parse ends, however it was fed; a parser
// destroyed with its parse still open delivers nothing more.
TEST(CppParser, TheTextAfterTheLastTagComesAtTheEnd) {
    torv::Parser html(torv::Mode::html);
    EXPECT_EQ(html.parse("Hello <b>world</b>!").serialize(), "Hello <b>world</b>!");
    html.begin();
    html.feed("<p>a<p>");
    html.feed("b");
    EXPECT_EQ(html.end().serialize(), "<p>a<p>b");

    torv::Parser events(torv::Mode::events);
    Recorder whole;
    events.parse("<a>tail", whole);
    // <a> is never ended in the input, and the end of the parse adds no end event for it.
    EXPECT_EQ(whole.log, "init;'';<a;'tail';deinit;");
    Recorder pieces;
    events.begin(pieces);
    events.feed("<a>ta");
    events.feed("il");
    // The text is held back after both feeds, since a further piece could still extend it. end()
    // then delivers "ta" and "il" as one 'tail', followed by deinit.
    EXPECT_EQ(pieces.log, "init;'';<a;");
    events.end();
    EXPECT_EQ(pieces.log, whole.log);

    auto failing = torv::Events().onText([](std::string_view text) {
        // The empty text before <a> also reaches this handler. Throwing only for "tail" lets feed
        // return normally and puts the exception into end().
        if (text == "tail") {
            throw std::domain_error("at the end");
        }
    });
    events.begin(failing);
    events.feed("<a>tail");
    EXPECT_THROW(events.end(), std::domain_error);

    Recorder left;
    {
        // The handler must outlive the parse: left is declared outside the block, so it is still
        // there when the parser is destroyed.
        torv::Parser open(torv::Mode::events);
        open.begin(left);
        open.feed("<a>tail");
    }
    EXPECT_EQ(left.log, "init;'';<a;");
}

TEST(CppParser, TreeModesRefuseEventHandlers) {
    torv::Parser parser(torv::Mode::xml);
    Recorder recorder;
    EXPECT_THROW(parser.parse("<a>", recorder), std::logic_error);
    // The refusal comes before any event: not even "init;" was recorded.
    EXPECT_EQ(recorder.log, "");
}

} // namespace
