// Indexing a rule table of a parser's own never writes the shared torvStateTable: a parser on
// the shared table gets state rows of its own, so every other parser keeps the shipped grammar,
// and the copy of the rules that one parser was given can go without another parser noticing.
#include "event_recorder.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <torv/parser.h>
#include <vector>

namespace {

using torv_test::EventRecorder;
using Lines = std::vector<std::string>;

// The shipped rules with "[" opening a tag instead of "<".
std::unique_ptr<TorvRuleRow[]> bracketRules() {
    auto rules = std::make_unique<TorvRuleRow[]>(25);
    std::memcpy(rules.get(), torvStateTableRules, sizeof torvStateTableRules);
    rules[0].character = '[';
    return rules;
}

void giveRules(TorvParserRecord *parser, const TorvRuleRow *rules) {
    parser->ruleTable = rules;
    _torvParserInitializeStateTableRules(parser);
}

Lines parsed(EventRecorder &recorder, const std::string &input) {
    recorder.clear();
    torvParserParseString(recorder.parser(), input.data(), static_cast<uint32_t>(input.size()));
    return recorder.lines();
}

bool sharedRowsAsShipped() {
    const uint32_t first[6] = {0, 1, 9, 15, 19, 21};
    const uint32_t count[6] = {1, 8, 6, 4, 2, 4};
    for (int state = 0; state < 6; ++state) {
        if (torvStateTable[state].state != state ||
            torvStateTable[state].firstRule != torvStateTableRules + first[state] ||
            torvStateTable[state].ruleCount != count[state]) {
            return false;
        }
    }
    return true;
}

const std::string kInput = "[a>x<b>";
const Lines kShippedEvents = {"initialize", R"(textNew("[a>x"))", R"(elementBegin("b"))",
                              "deinitialize"};
const Lines kBracketEvents = {"initialize", R"(textNew(""))", R"(elementBegin("a"))",
                              R"(textNew("x<b>"))", "deinitialize"};

TEST(OwnStateRows, EachParserParsesWithItsOwnGrammar) {
    const auto rules = bracketRules();
    EventRecorder own;
    own.initialize();
    giveRules(own.parser(), rules.get());
    EventRecorder shipped;
    shipped.initialize();
    EXPECT_EQ(parsed(own, kInput), kBracketEvents);
    EXPECT_EQ(parsed(shipped, kInput), kShippedEvents);
    EXPECT_TRUE(sharedRowsAsShipped());

    // A parser initialised after the other indexed its rules is not reset by it, nor resets it.
    EventRecorder later;
    later.initialize();
    EXPECT_EQ(parsed(later, kInput), kShippedEvents);
    EXPECT_EQ(parsed(own, kInput), kBracketEvents);
}

// The rules a parser was given may go once it no longer parses; the other parsers never read
// them (under AddressSanitizer a read would be a use after free).
TEST(OwnStateRows, OtherParsersNeverReadAnotherParsersRules) {
    EventRecorder shipped;
    shipped.initialize();
    EventRecorder own;
    own.initialize();
    auto rules = bracketRules();
    giveRules(own.parser(), rules.get());
    rules.reset();
    EXPECT_EQ(parsed(shipped, kInput), kShippedEvents);
    EventRecorder later;
    later.initialize();
    EXPECT_EQ(parsed(later, kInput), kShippedEvents);
}

// Where the rows are kept: a parser without extension in its extension field, a builder in its
// hidden state. The current state moves with the table; indexing again writes into the same rows,
// and destroying the parser releases them and puts the shared table back.
TEST(OwnStateRows, RowsOfTheParsersOwnUntilItIsDestroyed) {
    const auto rules = bracketRules();
    for (const int32_t type : {TORV_EXTENSION_NONE, TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
        TorvParserRecord parser;
        torvParserInitialize(&parser, type, nullptr, nullptr);
        const void *extension = parser.extension;
        giveRules(&parser, rules.get());
        TorvStateRow *own = parser.stateTable;
        ASSERT_NE(own, torvStateTable) << type;
        EXPECT_EQ(parser.currentState, own + TORV_STATE_CONTENT) << type;
        EXPECT_EQ(own[TORV_STATE_CONTENT].firstRule, rules.get()) << type;
        EXPECT_EQ(own[TORV_STATE_TAG_NAME].firstRule, rules.get() + 1) << type;
        EXPECT_EQ(own[TORV_STATE_TAG_NAME].ruleCount, 8u) << type;
        EXPECT_EQ(parser.extension,
                  type == TORV_EXTENSION_NONE ? static_cast<void *>(own) : extension)
            << type;
        EXPECT_TRUE(sharedRowsAsShipped());

        parser.currentState = own + TORV_STATE_QUOTED;
        giveRules(&parser, rules.get()); // again: the same rows
        EXPECT_EQ(parser.stateTable, own) << type;
        torvParserDestroy(&parser, 0);
        EXPECT_EQ(parser.stateTable, torvStateTable) << type;
        EXPECT_EQ(parser.currentState, torvStateTable + TORV_STATE_QUOTED) << type;
    }
}

// Rules that give the shared index need no rows of their own; a caller's own state rows are
// written as before; a parser without extension whose extension field is the caller's keeps
// the shared table.
TEST(OwnStateRows, OnlyAnIndexThatDiffersGetsRowsOfItsOwn) {
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, nullptr, nullptr);
    giveRules(&parser, torvStateTableRules);
    EXPECT_EQ(parser.stateTable, torvStateTable);
    EXPECT_EQ(parser.extension, nullptr);

    const auto rules = bracketRules();
    TorvStateRow mine[6] = {};
    parser.stateTable = mine;
    giveRules(&parser, rules.get());
    EXPECT_EQ(parser.stateTable, mine);
    EXPECT_EQ(mine[TORV_STATE_COMMENT].firstRule, rules.get() + 21);
    EXPECT_EQ(parser.extension, nullptr);
    torvParserDestroy(&parser, 0);
    EXPECT_EQ(parser.stateTable, mine);

    int callers = 0;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, nullptr, nullptr);
    parser.extension = &callers;
    giveRules(&parser, rules.get());
    EXPECT_EQ(parser.stateTable, torvStateTable);
    EXPECT_EQ(parser.extension, &callers);
    EXPECT_TRUE(sharedRowsAsShipped());
    torvParserDestroy(&parser, 0);
    EXPECT_EQ(parser.extension, &callers);
}

// A builder with rules of its own builds its tree with them.
TEST(OwnStateRows, ABuilderBuildsWithItsOwnGrammar) {
    const auto rules = bracketRules();
    TorvParserRecord own;
    torvParserInitialize(&own, TORV_EXTENSION_XML, nullptr, nullptr);
    giveRules(&own, rules.get());
    TorvParserRecord shipped;
    torvParserInitialize(&shipped, TORV_EXTENSION_XML, nullptr, nullptr);
    torvParserParseString(&own, kInput.data(), static_cast<uint32_t>(kInput.size()));
    torvParserParseString(&shipped, kInput.data(), static_cast<uint32_t>(kInput.size()));
    char *ownMarkup = nullptr;
    char *shippedMarkup = nullptr;
    domNodeSerializeToString(torvExtensionXmlGetDocument(&own), &ownMarkup);
    domNodeSerializeToString(torvExtensionXmlGetDocument(&shipped), &shippedMarkup);
    EXPECT_STREQ(ownMarkup, "<a>x<b></a>");
    EXPECT_STREQ(shippedMarkup, "[a>x<b/>");
    std::free(ownMarkup);
    std::free(shippedMarkup);
    torvParserDestroy(&own, 0);
    torvParserDestroy(&shipped, 0);
}

TEST(ParserLifecycle, InitializationWritesNoSharedRow) {
    const TorvStateRow saved = torvStateTable[TORV_STATE_TAG_NAME];
    torvStateTable[TORV_STATE_TAG_NAME].ruleCount = 3; // a caller's own doing
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, nullptr, nullptr);
    EXPECT_EQ(torvStateTable[TORV_STATE_TAG_NAME].ruleCount, 3u);
    torvStateTable[TORV_STATE_TAG_NAME] = saved;
    EXPECT_TRUE(sharedRowsAsShipped());
}

} // namespace
