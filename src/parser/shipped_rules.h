// The shipped grammar: every rule row, as the exported torvStateTableRules holds it. Visible to
// the compiler wherever it is included, so that what is derived from it is worked out when the
// library is compiled.
#pragma once

#include <torv/parser.h>

namespace torv::parser {

// States are numbered 0 to 5. shippedStateOf turns away a state pointer at index 6 or above, and
// the grammar asserts this count, because its code has one block per state.
inline constexpr uint32_t kShippedStateCount = 6;
// Rows are numbered 0 to 24 by their place in the table, and the grammar and the scanner name them
// by that number. The rows of one state must stay adjacent, and the first one that matches wins,
// so moving a row changes meaning as well as numbering.
inline constexpr uint32_t kShippedRuleCount = 25;

namespace shipped_rows {

// Cleared when ">" ends a tag straight after its name. A SLASH left over would stop row 1 from
// noting the first "/" of the next tag.
constexpr uint32_t kMarkupEnd = TORV_FLAG_MARKUP | TORV_FLAG_NAME_PENDING | TORV_FLAG_NAME_STARTED |
                                TORV_FLAG_SLASH | TORV_FLAG_BANG | TORV_FLAG_DASH1;
// MARKUP stays set because the tag is still open: the scanner later tests it in the old flags to
// recognise the end of a tag. Clearing DASH1 makes a comment start with no dash counted, so the
// ">" in "<!-->" does not close it.
constexpr uint32_t kNameEnd = kMarkupEnd & ~TORV_FLAG_MARKUP;
constexpr uint32_t kAttributeEnd = TORV_FLAG_ATTR_LIST | TORV_FLAG_ATTR_NAME;
// Row 21 accepts either bit, while row 22 clears both at any byte other than "-". In "-->" the
// first dash sets DASH1, the second DASH2, and ">" then closes the comment.
constexpr uint32_t kDashes = TORV_FLAG_DASH1 | TORV_FLAG_DASH2;
// DOUBLE_QUOTE tells which quote closes the value: in "it's" within double quotes, the single
// quote matches no row and is kept.
constexpr uint32_t kQuotes = TORV_FLAG_QUOTED | TORV_FLAG_DOUBLE_QUOTE;
// Without KEEP, the byte that causes the transition belongs neither to the text before it nor to
// the text after it.
constexpr uint32_t kStep = TORV_ACTION_TRANSITION | TORV_ACTION_FLAGS;
// The byte stays in the pending run, so the "/" of "</a>" reaches the collected name as "/a".
constexpr uint32_t kNoteAndKeep = TORV_ACTION_FLAGS | TORV_ACTION_KEEP;
// The flags count the dash but the text omits it: "x-->" in a comment collects just "x".
constexpr uint32_t kNoteAndDrop = TORV_ACTION_FLAGS;
// Still a match, unlike no row at all, where the byte is kept. It skips blanks before a tag name
// or an attribute name.
constexpr uint32_t kDrop = 0;

struct RuleFields {
    int32_t state;
    uint8_t match;
    char character;
    uint32_t action;
    // Read for transitions; rows that stay put 0 here. Row 13 targets its own state, which ends
    // one attribute name and begins another.
    int32_t nextState;
    // One of these bits is enough, and 0 demands nothing. With BANG alone a "-" selects row 4;
    // once DASH1 is set, row 5.
    uint32_t requireAny;
    uint32_t forbidAny;
    uint32_t setFlags;
    // No row sets and clears the same bit, so the order of the two updates does not matter.
    uint32_t clearFlags;
};

constexpr TorvRuleRow row(RuleFields f) {
    // The cast makes the character comparable with input bytes, which are unsigned.
    return TorvRuleRow{f.state,      f.match,     static_cast<uint8_t>(f.character),
                       {0, 0},       f.action,    f.nextState,
                       f.requireAny, f.forbidAny, f.setFlags,
                       f.clearFlags};
}

} // namespace shipped_rows

// Internal linkage (a constexpr array of its own in each file): the address of a variable with
// vague linkage cannot be compared with null in a constant expression under the sanitizers.
constexpr TorvRuleRow kShippedRules[kShippedRuleCount] = {

    // Content: only "<" matters.
    shipped_rows::row({TORV_STATE_CONTENT, TORV_MATCH_CHAR, '<', shipped_rows::kStep,
                       TORV_STATE_TAG_NAME, 0, 0, TORV_FLAG_MARKUP | TORV_FLAG_NAME_PENDING,
                       TORV_FLAG_CONTENT}),
    // Tag name.
    shipped_rows::row({TORV_STATE_TAG_NAME, TORV_MATCH_CHAR, '/', shipped_rows::kNoteAndKeep, 0, 0,
                       TORV_FLAG_SLASH, TORV_FLAG_SLASH, 0}),
    shipped_rows::row({TORV_STATE_TAG_NAME, TORV_MATCH_CHAR, '>', shipped_rows::kStep,
                       TORV_STATE_CONTENT, 0, 0, TORV_FLAG_CONTENT, shipped_rows::kMarkupEnd}),
    shipped_rows::row({TORV_STATE_TAG_NAME, TORV_MATCH_CHAR, '!', shipped_rows::kNoteAndKeep, 0, 0,
                       TORV_FLAG_NAME_STARTED, TORV_FLAG_BANG, 0}),
    shipped_rows::row({TORV_STATE_TAG_NAME, TORV_MATCH_CHAR, '-', shipped_rows::kNoteAndKeep, 0,
                       TORV_FLAG_BANG, TORV_FLAG_DASH1, TORV_FLAG_DASH1, 0}),
    shipped_rows::row({TORV_STATE_TAG_NAME, TORV_MATCH_CHAR, '-', shipped_rows::kStep,
                       TORV_STATE_COMMENT, TORV_FLAG_DASH1, 0, TORV_FLAG_COMMENT,
                       shipped_rows::kNameEnd}),
    shipped_rows::row({TORV_STATE_TAG_NAME, TORV_MATCH_BLANK, 0, shipped_rows::kStep,
                       TORV_STATE_ATTRIBUTES, TORV_FLAG_NAME_STARTED, 0, TORV_FLAG_ATTR_LIST,
                       shipped_rows::kNameEnd}),
    shipped_rows::row({TORV_STATE_TAG_NAME, TORV_MATCH_BLANK, 0, shipped_rows::kDrop, 0, 0,
                       TORV_FLAG_NAME_STARTED, 0, 0}),
    shipped_rows::row({TORV_STATE_TAG_NAME, TORV_MATCH_NOT_BLANK, 0, shipped_rows::kNoteAndKeep, 0,
                       0, TORV_FLAG_NAME_STARTED, TORV_FLAG_NAME_STARTED, 0}),
    // Attribute list.
    shipped_rows::row({TORV_STATE_ATTRIBUTES, TORV_MATCH_CHAR, '/', shipped_rows::kNoteAndKeep, 0,
                       0, TORV_FLAG_SLASH, TORV_FLAG_SLASH, 0}),
    shipped_rows::row({TORV_STATE_ATTRIBUTES, TORV_MATCH_CHAR, '>', shipped_rows::kStep,
                       TORV_STATE_CONTENT, 0, 0, TORV_FLAG_CONTENT,
                       TORV_FLAG_MARKUP | TORV_FLAG_SLASH | shipped_rows::kAttributeEnd}),
    shipped_rows::row({TORV_STATE_ATTRIBUTES, TORV_MATCH_CHAR, '=', shipped_rows::kStep,
                       TORV_STATE_VALUE, 0, 0, TORV_FLAG_ATTR_VALUE, shipped_rows::kAttributeEnd}),
    shipped_rows::row({TORV_STATE_ATTRIBUTES, TORV_MATCH_BLANK, 0, shipped_rows::kDrop, 0, 0,
                       TORV_FLAG_ATTR_NAME, 0, 0}),
    shipped_rows::row({TORV_STATE_ATTRIBUTES, TORV_MATCH_BLANK, 0, shipped_rows::kStep,
                       TORV_STATE_ATTRIBUTES, TORV_FLAG_ATTR_NAME, 0, TORV_FLAG_ATTR_LIST,
                       TORV_FLAG_ATTR_NAME}),
    shipped_rows::row({TORV_STATE_ATTRIBUTES, TORV_MATCH_NOT_BLANK, 0, shipped_rows::kNoteAndKeep,
                       0, 0, TORV_FLAG_ATTR_NAME, TORV_FLAG_ATTR_NAME, 0}),
    // Unquoted value.
    shipped_rows::row({TORV_STATE_VALUE, TORV_MATCH_CHAR, '>', shipped_rows::kStep,
                       TORV_STATE_CONTENT, 0, 0, TORV_FLAG_CONTENT,
                       TORV_FLAG_MARKUP | TORV_FLAG_ATTR_VALUE}),
    shipped_rows::row({TORV_STATE_VALUE, TORV_MATCH_BLANK, 0, shipped_rows::kStep,
                       TORV_STATE_ATTRIBUTES, 0, 0, TORV_FLAG_ATTR_LIST, TORV_FLAG_ATTR_VALUE}),
    shipped_rows::row({TORV_STATE_VALUE, TORV_MATCH_CHAR, '"', shipped_rows::kStep,
                       TORV_STATE_QUOTED, 0, 0, shipped_rows::kQuotes, TORV_FLAG_ATTR_VALUE}),
    shipped_rows::row({TORV_STATE_VALUE, TORV_MATCH_CHAR, '\'', shipped_rows::kStep,
                       TORV_STATE_QUOTED, 0, 0, TORV_FLAG_QUOTED, TORV_FLAG_ATTR_VALUE}),
    // Quoted value.
    shipped_rows::row({TORV_STATE_QUOTED, TORV_MATCH_CHAR, '"', shipped_rows::kStep,
                       TORV_STATE_ATTRIBUTES, TORV_FLAG_DOUBLE_QUOTE, 0, TORV_FLAG_ATTR_LIST,
                       shipped_rows::kQuotes}),
    shipped_rows::row({TORV_STATE_QUOTED, TORV_MATCH_CHAR, '\'', shipped_rows::kStep,
                       TORV_STATE_ATTRIBUTES, 0, TORV_FLAG_DOUBLE_QUOTE, TORV_FLAG_ATTR_LIST,
                       TORV_FLAG_QUOTED}),
    // Comment.
    shipped_rows::row({TORV_STATE_COMMENT, TORV_MATCH_CHAR, '>', shipped_rows::kStep,
                       TORV_STATE_CONTENT, shipped_rows::kDashes, 0, TORV_FLAG_CONTENT,
                       TORV_FLAG_COMMENT | shipped_rows::kDashes}),
    shipped_rows::row({TORV_STATE_COMMENT, TORV_MATCH_NOT_CHAR, '-', shipped_rows::kNoteAndKeep, 0,
                       0, 0, 0, shipped_rows::kDashes}),
    shipped_rows::row({TORV_STATE_COMMENT, TORV_MATCH_CHAR, '-', shipped_rows::kNoteAndDrop, 0, 0,
                       TORV_FLAG_DASH1, TORV_FLAG_DASH1, 0}),
    shipped_rows::row({TORV_STATE_COMMENT, TORV_MATCH_CHAR, '-', shipped_rows::kNoteAndDrop, 0, 0,
                       TORV_FLAG_DASH2, TORV_FLAG_DASH2, 0}),
};

} // namespace torv::parser
