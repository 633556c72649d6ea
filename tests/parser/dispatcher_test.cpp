// Which events each transition delivers, from whole inputs down to single divert calls.
#include "chunks.h"
#include "event_recorder.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using torv_test::EventRecorder;
using Events = std::vector<std::string>;

// One whole input and what it must deliver. The recorder is new for each case, so a row does not
// depend on the rows before it and can be added or moved freely.
struct Case {
    // A std::string rather than a pointer, because an input may hold a zero byte. Such a row must
    // give its length, as std::string("a\0b<", 4) does, since a bare literal would stop at the
    // zero.
    std::string input;
    // The complete list in order of delivery, compared as a whole: an extra event fails as much as
    // a missing one, and an empty list says that nothing may be delivered.
    Events events;
    // Null means that the field is not looked at; it does not mean that the saved name must be
    // null.
    const char *lastElementName = nullptr; // checked when set
};

// Text is delivered at the '<' that ends it. An input that starts with '<' therefore begins with
// textNew(""), "text<" delivers "text", and the tail of "<a>tail" is not delivered. The events are
// raw strings holding the recorder's escaped form: the byte \v of an input appears as the four
// characters \x0b. A hex escape in an ordinary literal takes in every hex digit after it, so a new
// input must not let a letter from a to f or a digit follow one directly.
const Case kCases[] = {
    {R"(<a href="x">t</a>)",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("href", "x"))", R"(textNew("t"))",
      R"(elementEnd("a"))"}},
    {"<br/>", {R"(textNew(""))", R"(elementBegin("br"))", R"(elementEnd("br"))"}, "br"},
    {"<a />", {R"(textNew(""))", R"(elementBegin("a"))", R"(elementEnd("a"))"}},
    {"<!-- x -->", {R"(textNew(""))", R"(commentNew(" x "))"}},
    {"<!-- a-b -->", {R"(textNew(""))", R"(commentNew(" ab "))"}},
    {"<!--a--->", {R"(textNew(""))", R"(commentNew("a-"))"}},
    {"<!-->x-->", {R"(textNew(""))", R"(commentNew(">x"))"}},
    {"<!-- a ->b", {R"(textNew(""))", R"(commentNew(" a "))"}},
    {"<!--->", {R"(textNew(""))", R"(commentNew(""))"}},
    {"<!-x-y->", {R"(textNew(""))", R"(commentNew("y"))"}},
    {"<!x--y>z-->", {R"(textNew(""))", R"(commentNew("y>z"))"}},
    {"<a b>", {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("b", ""))"}},
    {"<a b=c>", {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("b", "c"))"}},
    {"<a b = c>",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("b", ""))",
      R"(attributeNew("", ""))", R"(attributeNew("c", ""))"}},
    // A valueless attribute right before "/>" is delivered before the end.
    {"<a b/>",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("b", ""))", R"(elementEnd("a"))"}},
    {"<input checked/>",
     {R"(textNew(""))", R"(elementBegin("input"))", R"(attributeNew("checked", ""))",
      R"(elementEnd("input"))"}},
    {"<a b />",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("b", ""))", R"(elementEnd("a"))"}},
    {"<a b=>", {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("b", ""))"}},
    {"<a b= >", {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("b", ""))"}},
    {"<a b='x>y'>", {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("b", "x>y"))"}},
    {R"(<a b='x"y' c="x'y">)",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("b", "x\"y"))",
      R"(attributeNew("c", "x'y"))"}},
    {R"(<a b="x"c=d>)",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("b", "x"))",
      R"(attributeNew("c", "d"))"}},
    {"text<", {R"(textNew("text"))"}},
    {"<?xml version='1.0'?>",
     {R"(textNew(""))", R"(elementBegin("?xml"))", R"(attributeNew("version", "1.0"))",
      R"(attributeNew("?", ""))"}},
    {"<!DOCTYPE html>",
     {R"(textNew(""))", R"(elementBegin("!DOCTYPE"))", R"(attributeNew("html", ""))"}},
    {"<a><b>",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(textNew(""))", R"(elementBegin("b"))"}},
    {"<>", {R"(textNew(""))", R"(elementBegin(""))"}},
    {"</>", {R"(textNew(""))", R"(elementEnd(""))"}},
    {"</a>", {R"(textNew(""))", R"(elementEnd("a"))"}},
    {"</a >", {R"(textNew(""))", R"(elementBegin("/a"))"}},
    {"< a>", {R"(textNew(""))", R"(elementBegin("a"))"}},
    {"<a/b c/>",
     {R"(textNew(""))", R"(elementBegin("a/b"))", R"(elementBegin("a"))", R"(elementEnd("a"))"},
     "a"},
    {"</a/>", {R"(textNew(""))", R"(elementBegin("/a"))", R"(elementEnd("/a"))"}, "/a"},
    {R"(<a b=x"y">)", {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("b", "y"))"}},
    {"<a b=c/>", {R"(textNew(""))", R"(elementBegin("a"))", R"(attributeNew("b", "c/"))"}},
    {"<a b/=c><p>",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(elementEnd("a"))", R"(textNew(""))",
      R"(elementEnd(""))"}},
    {"<a b/=c><>",
     {R"(textNew(""))", R"(elementBegin("a"))", R"(elementEnd("a"))", R"(textNew(""))",
      R"(elementEnd(""))"}},
    {"x<a\vb>", {R"(textNew("x"))", R"(elementBegin("a\x0bb"))"}},
    {"<name\x01\x02of\x1ftag attribute\x05name=value\x0c\x0e\x1fgoes on "
     "other='quoted\x01value'>",
     {R"(textNew(""))", R"(elementBegin("name\x01\x02of\x1ftag"))",
      R"(attributeNew("attribute\x05name", "value\x0c\x0e\x1fgoes"))", R"(attributeNew("on", ""))",
      R"(attributeNew("other", "quoted\x01value"))"}},
    {"\x80<\x81 \x82=\x83>\x84<",
     {R"(textNew("\x80"))", R"(elementBegin("\x81"))", R"(attributeNew("\x82", "\x83"))",
      R"(textNew("\x84"))"}},
    {std::string("a\0b<", 4), {R"(textNew("a"))"}},
    {"<a>tail", {R"(textNew(""))", R"(elementBegin("a"))"}},
    {"no tags > at all & more", {}},
    {"", {}},
};

TEST(Dispatcher, EventsOfEachInput) {
    for (const Case &c : kCases) {
        EventRecorder recorder;
        recorder.initialize();
        // Passes the size explicitly so that bytes after a zero reach the scanner. Calling the
        // chunk function directly, not torvParserParseString, also keeps the saved names for the
        // check below and adds no initialize and deinitialize lines.
        _torvParseChunk(recorder.parser(), c.input.data(), static_cast<uint32_t>(c.input.size()));
        EXPECT_EQ(recorder.lines(), c.events) << torv_test::visibleBytes(c.input);
        if (c.lastElementName != nullptr) {
            // ASSERT leaves the whole test, so the remaining rows are not run after a null here,
            // while a mismatch in the EXPECT lines lets the loop go on.
            ASSERT_NE(recorder.parser()->lastElementName, nullptr) << c.input;
            EXPECT_STREQ(recorder.parser()->lastElementName, c.lastElementName) << c.input;
        }
    }
}

// The cut at 3 makes the chunks "<ab" and "c>". The first part of the name has to be kept until
// '>' arrives, and then one elementBegin carries "abc", with no event for "ab" or "c" alone.
TEST(Dispatcher, NameSpanningChunksIsOneName) {
    EventRecorder recorder;
    recorder.initialize();
    torv_test::feedChunks(recorder.parser(), "<abc>", {3});
    EXPECT_EQ(recorder.lines(), (Events{R"(textNew(""))", R"(elementBegin("abc"))"}));
}

TEST(Dispatcher, WithoutAttributeHandlerNoAttributeNameIsSaved) {
    // A local copy of the full set, so clearing one handler affects only the recorder initialized
    // with it.
    TorvHandlerSet handlers = EventRecorder::recordingHandlers();
    handlers.attributeNew = nullptr;
    EventRecorder recorder;
    recorder.initialize(TORV_EXTENSION_NONE, handlers);
    _torvParseChunk(recorder.parser(), "<a b=c>", 7);
    EXPECT_EQ(recorder.lines(), (Events{R"(textNew(""))", R"(elementBegin("a"))"}));
    // The recorder is new, so null here proves that nothing was saved during this scan. With the
    // handler set, the move to the value would have saved "b".
    EXPECT_EQ(recorder.parser()->lastAttributeName, nullptr);
}

// The end event needs the element's name even when nobody listens for its beginning. In "<a b/>"
// the text at the end is "b", so the "a" in elementEnd can only come from the name saved earlier.
TEST(Dispatcher, ElementNameIsSavedWithoutBeginHandler) {
    TorvHandlerSet handlers = EventRecorder::recordingHandlers();
    handlers.elementBegin = nullptr;
    const struct {
        const char *input;
        Events events;
        // Unlike lastElementName in Case, null is an expectation here: the record must hold no
        // name. For "<a/b c/>" the name "a/b" is saved first and is "a" after the cut at its
        // slash.
        const char *saved;
    } cases[] = {
        {"<a b/>", {R"(textNew(""))", R"(attributeNew("b", ""))", R"(elementEnd("a"))"}, "a"},
        // Without a begin handler a self-closing name from the text is not saved...
        {"<br/>", {R"(textNew(""))", R"(elementEnd("br"))"}, nullptr},
        // ...but a saved one is cut in place all the same.
        {"<a/b c/>", {R"(textNew(""))", R"(elementEnd("a"))"}, "a"},
    };
    for (const auto &c : cases) {
        EventRecorder recorder;
        recorder.initialize(TORV_EXTENSION_NONE, handlers);
        // strlen is enough because none of these inputs holds a zero byte.
        _torvParseChunk(recorder.parser(), c.input, static_cast<uint32_t>(std::strlen(c.input)));
        EXPECT_EQ(recorder.lines(), c.events) << c.input;
        if (c.saved == nullptr) {
            EXPECT_EQ(recorder.parser()->lastElementName, nullptr) << c.input;
        } else {
            ASSERT_NE(recorder.parser()->lastElementName, nullptr) << c.input;
            EXPECT_STREQ(recorder.parser()->lastElementName, c.saved) << c.input;
        }
    }
}

// Each parse releases the saved names, so a parse that begins inside a tag finds none; the
// events then carry "" where a saved name would be.
TEST(Dispatcher, MissingSavedNamesAreEmpty) {
    // The first input stops inside a tag, and the second continues from there. After "<a b=" the
    // parser still expects a value, so "c>" yields attributeNew("", "c"): the position survived,
    // the name "b" did not. A name that arrives in the second parse, such as "d" in "c d>", is
    // delivered as usual.
    const struct {
        const char *first;
        const char *second;
        Events secondEvents;
    } cases[] = {
        {"<a b=", "c>", {R"(attributeNew("", "c"))"}},
        {"<a b=", "c d>", {R"(attributeNew("", "c"))", R"(attributeNew("d", ""))"}},
        {"<a b='", "c'>", {R"(attributeNew("", "c"))"}},
        {"<a ", "/>", {R"(elementEnd(""))"}},
        {"<a ", "c/>", {R"(attributeNew("c", ""))", R"(elementEnd(""))"}},
        {"<a b", "/=c>", {R"(elementEnd(""))"}},
    };
    for (const auto &c : cases) {
        EventRecorder recorder;
        recorder.initialize();
        torvParserParseString(recorder.parser(), c.first,
                              static_cast<uint32_t>(std::strlen(c.first)));
        // Drops the events of the first parse, including its initialize and deinitialize lines, so
        // that only the second is compared. The parser keeps its place in the tag.
        recorder.clear();
        torvParserParseString(recorder.parser(), c.second,
                              static_cast<uint32_t>(std::strlen(c.second)));
        // torvParserParseString brackets its events with these two lines. For "c>" the full list
        // is initialize, attributeNew("", "c"), deinitialize.
        Events expected{"initialize"};
        expected.insert(expected.end(), c.secondEvents.begin(), c.secondEvents.end());
        expected.push_back("deinitialize");
        EXPECT_EQ(recorder.lines(), expected) << c.first << " | " << c.second;
    }
}

// Calls of the hook itself, with arguments no scanner of the shipped table produces.
TEST(Dispatcher, DirectCalls) {
    // The next state selects which checks run, and the old flags then decide what the text is
    // delivered as. The rows with all flag bits set show this order: for the quoted and comment
    // states, and for the numbers 6 and -1, even those flags deliver nothing.
    const struct {
        int32_t nextState;
        uint32_t oldFlags;
        // Null is passed on as a null pointer with length 0, and an event that would carry the
        // text then carries "".
        const char *text;
        Events events;
    } cases[] = {
        {TORV_STATE_TAG_NAME, TORV_FLAG_CONTENT, nullptr, {R"(textNew(""))"}},
        {TORV_STATE_TAG_NAME, TORV_FLAG_MARKUP, "x", {}},
        {TORV_STATE_QUOTED, 0xffffffffu, "x", {}},
        {TORV_STATE_COMMENT, 0xffffffffu, "x", {}},
        {6, 0xffffffffu, "x", {}},
        {-1, 0xffffffffu, "x", {}},
        {TORV_STATE_CONTENT, 0, "x", {}},
        {TORV_STATE_CONTENT, TORV_FLAG_COMMENT, nullptr, {R"(commentNew(""))"}},
        {TORV_STATE_CONTENT, TORV_FLAG_ATTR_LIST, nullptr, {}},
        {TORV_STATE_CONTENT, TORV_FLAG_ATTR_VALUE, nullptr, {R"(attributeNew("", ""))"}},
        {TORV_STATE_CONTENT, TORV_FLAG_SLASH, nullptr, {R"(elementEnd(""))"}},
        {TORV_STATE_CONTENT, TORV_FLAG_SLASH | TORV_FLAG_NAME_PENDING, "/", {R"(elementEnd(""))"}},
        // Independent checks: all three deliver, in this order.
        {TORV_STATE_ATTRIBUTES,
         TORV_FLAG_NAME_PENDING | TORV_FLAG_ATTR_LIST | TORV_FLAG_QUOTED,
         "t",
         {R"(elementBegin("t"))", R"(attributeNew("t", ""))", R"(attributeNew("", "t"))"}},
    };
    for (const auto &c : cases) {
        EventRecorder recorder;
        recorder.initialize();
        // A writable copy made anew for each row, because the hook may cut a self-closing name in
        // the text it is given, which a string literal does not allow.
        std::string text = c.text != nullptr ? c.text : "";
        _torvOnDivert(recorder.parser(), c.nextState, c.oldFlags, 0,
                      c.text != nullptr ? text.data() : nullptr,
                      static_cast<uint32_t>(text.size()));
        // No name was saved before the call, so an event that needs a saved one shows "", as in
        // attributeNew("", "t").
        EXPECT_EQ(recorder.lines(), c.events) << c.nextState << " " << c.oldFlags;
    }
}

// A saved name is the string of the text, whatever length comes with it: the length counts only
// for the record's own buffer of that length, terminated after it, and a zero byte inside cuts
// the name there too.
TEST(Dispatcher, SavedNamesAreTheTextsStrings) {
    const struct {
        int32_t nextState;
        uint32_t oldFlags;
        std::string text;
        // When true, the text is also the record's textBuffer, so the hook receives a pointer to
        // the record's own buffer and not to foreign memory.
        bool recordsBuffer;
        // The length passed to the hook, which may differ from the text's size. In the last row
        // the buffer holds 6 bytes and 2 is passed; the two do not agree, so the whole string
        // "abcdef" is saved.
        uint32_t length;
        const char *saved;
    } cases[] = {
        {TORV_STATE_ATTRIBUTES, TORV_FLAG_NAME_PENDING, "abc", false, 0, "abc"},
        {TORV_STATE_ATTRIBUTES, TORV_FLAG_NAME_PENDING, "abc", false, 1, "abc"},
        {TORV_STATE_VALUE, 0, "abc", false, 2, "abc"},
        {TORV_STATE_ATTRIBUTES, TORV_FLAG_NAME_PENDING, std::string("ab\0cd", 5), true, 5, "ab"},
        {TORV_STATE_VALUE, 0, std::string("ab\0cd", 5), true, 5, "ab"},
        {TORV_STATE_CONTENT, TORV_FLAG_NAME_PENDING, "abcdef", true, 6, "abcdef"},
        {TORV_STATE_CONTENT, TORV_FLAG_NAME_PENDING, "abcdef", true, 2, "abcdef"},
    };
    for (const auto &c : cases) {
        EventRecorder recorder;
        recorder.initialize();
        TorvParserRecord *parser = recorder.parser();
        // The extra byte holds the terminator. It is needed both for reading the text as a string
        // and for terminating the record's buffer at its length: with 5 bytes of text, index 5 is
        // still inside the block.
        char *text = static_cast<char *>(std::malloc(c.text.size() + 1));
        std::memcpy(text, c.text.c_str(), c.text.size() + 1);
        if (c.recordsBuffer) {
            // From here on the block belongs to the record, which is why the test frees it only in
            // the rows that do not take this branch.
            parser->textBuffer = text;
            parser->textLength = static_cast<uint32_t>(c.text.size());
        }
        _torvOnDivert(parser, c.nextState, c.oldFlags, 0, text, c.length);
        // A move to the value state saves the text as the attribute name; the other states used
        // here save it as the element name.
        const char *saved =
            c.nextState == TORV_STATE_VALUE ? parser->lastAttributeName : parser->lastElementName;
        ASSERT_NE(saved, nullptr) << c.text;
        EXPECT_STREQ(saved, c.saved) << c.text << " " << c.length;
        if (!c.recordsBuffer) {
            std::free(text);
        }
    }
}

// The cut is made in the caller's memory: the '/' of "br/" is overwritten with a terminator, and
// the name saved is what remains. Text handed to the hook must therefore be writable.
TEST(Dispatcher, SelfClosingNameIsCutInThePassedText) {
    EventRecorder recorder;
    recorder.initialize();
    // An array, so that the hook writes to this copy and the change can be seen afterwards.
    char text[] = "br/";
    _torvOnDivert(recorder.parser(), TORV_STATE_CONTENT, TORV_FLAG_SLASH | TORV_FLAG_NAME_PENDING,
                  TORV_FLAG_CONTENT, text, 3);
    EXPECT_STREQ(text, "br");
    ASSERT_NE(recorder.parser()->lastElementName, nullptr);
    EXPECT_STREQ(recorder.parser()->lastElementName, "br");
}

} // namespace
