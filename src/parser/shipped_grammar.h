// The shipped grammar written as code: for each state, which rule row a byte selects under given
// flags, and which bytes may select a row that does something. The scanner for the shipped tables
// is built from these pieces and takes every flag update, target state and keep-or-drop from the
// rows themselves. Each piece is checked below against the rows when the library is compiled, for
// every byte value and every combination of the flags the state's rows look at, so a change of
// the table breaks the build instead of the scanner.
#pragma once

#include "byte_set.h"
#include "rule_index.h"
#include "rule_matching.h"
#include "shipped_rules.h"

#include <bit>
#include <utility>

namespace torv::parser::grammar {

inline constexpr uint32_t kNoRow = UINT32_MAX; // no rule applies: the byte is kept
inline constexpr StateIndex kIndex = indexOf(kShippedRules, kShippedRuleCount);

constexpr uint32_t firstRowOf(int32_t state) {
    return static_cast<uint32_t>(kIndex.rows[state].firstRule - kShippedRules);
}

constexpr uint32_t rowCountOf(int32_t state) {
    return kIndex.rows[state].ruleCount;
}

constexpr ByteSet allBut(uint8_t byte) {
    ByteSet others{};
    for (uint32_t value = 0; value < 256; ++value) {
        others = value != byte ? others.with(static_cast<uint8_t>(value)) : others;
    }
    return others;
}

// The bytes the rows name, each in a class of its own, and the blanks; every other byte is kOther.
// The selection below looks a byte's class up once and then tests only the flags.
enum ByteClass : uint8_t {
    kOther,
    kBlank,
    kLess,
    kGreater,
    kSlash,
    kBang,
    kDash,
    kEquals,
    kDoubleQuote,
    kSingleQuote,
};

struct ByteClasses {
    uint8_t of[256];
};

constexpr ByteClasses classesOfBytes() {
    ByteClasses classes{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        classes.of[byte] = isBlank(static_cast<uint8_t>(byte)) ? kBlank : kOther;
    }
    classes.of[static_cast<uint8_t>('<')] = kLess;
    classes.of[static_cast<uint8_t>('>')] = kGreater;
    classes.of[static_cast<uint8_t>('/')] = kSlash;
    classes.of[static_cast<uint8_t>('!')] = kBang;
    classes.of[static_cast<uint8_t>('-')] = kDash;
    classes.of[static_cast<uint8_t>('=')] = kEquals;
    classes.of[static_cast<uint8_t>('"')] = kDoubleQuote;
    classes.of[static_cast<uint8_t>('\'')] = kSingleQuote;
    return classes;
}

inline constexpr ByteClasses kClasses = classesOfBytes();

constexpr ByteClass classOf(uint8_t byte) {
    return static_cast<ByteClass>(kClasses.of[byte]);
}

// Each state: the flag bits its rows test or change (kKeyBits); its stop modes, the groups of
// flag values with the same stop bytes; whether a search for the next stop mostly ends at its
// first byte (kStopsAtOnce); the stop bytes of each mode; and the row a byte selects.

struct Content {
    static constexpr int32_t kState = TORV_STATE_CONTENT;
    static constexpr uint32_t kKeyBits = 0;
    static constexpr uint32_t kStopModes = 1;
    static constexpr bool kStopsAtOnce = false;
    static constexpr uint32_t stopModeOf(uint32_t) { return 0; }
    static constexpr ByteSet stopsIn(uint32_t) { return ByteSet{}.with('<'); }
    static constexpr uint32_t rowFor(uint8_t byte, uint32_t) { return byte == '<' ? 0 : kNoRow; }
};

struct TagName {
    static constexpr int32_t kState = TORV_STATE_TAG_NAME;
    static constexpr uint32_t kKeyBits =
        TORV_FLAG_NAME_STARTED | TORV_FLAG_SLASH | TORV_FLAG_BANG | TORV_FLAG_DASH1;
    // Before the name has started every byte does something but a "!" after a "!". Then ">" and
    // the blanks do, the first "/" of the tag, and "-" once a "!" or a "-" was noted.
    static constexpr uint32_t kStopModes = 6;
    static constexpr bool kStopsAtOnce = false;
    static constexpr uint32_t stopModeOf(uint32_t flags) {
        if ((flags & TORV_FLAG_NAME_STARTED) == 0) {
            return (flags & TORV_FLAG_BANG) == 0 ? 0 : 5;
        }
        const uint32_t slashSeen = (flags & TORV_FLAG_SLASH) != 0 ? 1 : 0;
        const uint32_t dashMatters = (flags & (TORV_FLAG_BANG | TORV_FLAG_DASH1)) != 0 ? 2 : 0;
        return 1 + slashSeen + dashMatters;
    }
    static constexpr ByteSet stopsIn(uint32_t mode) {
        if (mode == 0) {
            return ByteSet::all();
        }
        if (mode == 5) {
            return allBut('!');
        }
        ByteSet stops = kBlanks.with('>');
        stops = ((mode - 1) & 1) == 0 ? stops.with('/') : stops;
        return ((mode - 1) & 2) != 0 ? stops.with('-') : stops;
    }
    static constexpr uint32_t rowFor(uint8_t byte, uint32_t flags) {
        const bool started = (flags & TORV_FLAG_NAME_STARTED) != 0;
        switch (classOf(byte)) {
            case kSlash:
                if ((flags & TORV_FLAG_SLASH) == 0) {
                    return 1;
                }
                break;
            case kGreater:
                return 2;
            case kBang:
                if (!started) {
                    return 3;
                }
                break;
            case kDash:
                if ((flags & (TORV_FLAG_BANG | TORV_FLAG_DASH1)) == TORV_FLAG_BANG) {
                    return 4;
                }
                if ((flags & TORV_FLAG_DASH1) != 0) {
                    return 5;
                }
                break;
            case kBlank:
                return started ? 6 : 7;
            default:
                break;
        }
        return started ? kNoRow : 8;
    }
};

struct Attributes {
    static constexpr int32_t kState = TORV_STATE_ATTRIBUTES;
    static constexpr uint32_t kKeyBits = TORV_FLAG_SLASH | TORV_FLAG_ATTR_NAME;
    // Outside a name every byte does something; inside one ">", "=", the blanks and the first "/"
    // of the tag.
    static constexpr uint32_t kStopModes = 3;
    static constexpr bool kStopsAtOnce = false;
    static constexpr uint32_t stopModeOf(uint32_t flags) {
        if ((flags & TORV_FLAG_ATTR_NAME) == 0) {
            return 0;
        }
        return (flags & TORV_FLAG_SLASH) == 0 ? 1 : 2;
    }
    static constexpr ByteSet stopsIn(uint32_t mode) {
        if (mode == 0) {
            return ByteSet::all();
        }
        const ByteSet stops = kBlanks.with('>').with('=');
        return mode == 1 ? stops.with('/') : stops;
    }
    static constexpr uint32_t rowFor(uint8_t byte, uint32_t flags) {
        const bool inName = (flags & TORV_FLAG_ATTR_NAME) != 0;
        switch (classOf(byte)) {
            case kSlash:
                if ((flags & TORV_FLAG_SLASH) == 0) {
                    return 9;
                }
                break;
            case kGreater:
                return 10;
            case kEquals:
                return 11;
            case kBlank:
                return inName ? 13 : 12;
            default:
                break;
        }
        return inName ? kNoRow : 14;
    }
};

struct Value {
    static constexpr int32_t kState = TORV_STATE_VALUE;
    static constexpr uint32_t kKeyBits = 0;
    static constexpr uint32_t kStopModes = 1;
    // After "=" the quote that opens a value mostly comes at once.
    static constexpr bool kStopsAtOnce = true;
    static constexpr uint32_t stopModeOf(uint32_t) { return 0; }
    static constexpr ByteSet stopsIn(uint32_t) { return kBlanks.with('>').with('"').with('\''); }
    static constexpr uint32_t rowFor(uint8_t byte, uint32_t) {
        switch (classOf(byte)) {
            case kGreater:
                return 15;
            case kBlank:
                return 16;
            case kDoubleQuote:
                return 17;
            case kSingleQuote:
                return 18;
            default:
                return kNoRow;
        }
    }
};

struct Quoted {
    static constexpr int32_t kState = TORV_STATE_QUOTED;
    static constexpr uint32_t kKeyBits = TORV_FLAG_DOUBLE_QUOTE;
    static constexpr uint32_t kStopModes = 2;
    static constexpr bool kStopsAtOnce = false;
    static constexpr uint32_t stopModeOf(uint32_t flags) {
        return (flags & TORV_FLAG_DOUBLE_QUOTE) != 0 ? 1 : 0;
    }
    static constexpr ByteSet stopsIn(uint32_t mode) {
        return ByteSet{}.with(mode == 1 ? '"' : '\'');
    }
    static constexpr uint32_t rowFor(uint8_t byte, uint32_t flags) {
        const bool doubleQuoted = (flags & TORV_FLAG_DOUBLE_QUOTE) != 0;
        if (byte == '"' && doubleQuoted) {
            return 19;
        }
        return byte == '\'' && !doubleQuoted ? 20 : kNoRow;
    }
};

struct Comment {
    static constexpr int32_t kState = TORV_STATE_COMMENT;
    static constexpr uint32_t kKeyBits = TORV_FLAG_DASH1 | TORV_FLAG_DASH2;
    // Without a dash pending only "-" does something; after one, every byte does, and after two
    // every byte but a further "-".
    static constexpr uint32_t kStopModes = 3;
    static constexpr bool kStopsAtOnce = false;
    static constexpr uint32_t stopModeOf(uint32_t flags) {
        const uint32_t dashes = flags & kKeyBits;
        return dashes == 0 ? 0 : dashes == kKeyBits ? 2 : 1;
    }
    static constexpr ByteSet stopsIn(uint32_t mode) {
        return mode == 0 ? ByteSet{}.with('-') : mode == 1 ? ByteSet::all() : allBut('-');
    }
    static constexpr uint32_t rowFor(uint8_t byte, uint32_t flags) {
        if (byte == '>' && (flags & kKeyBits) != 0) {
            return 21;
        }
        if (byte != '-') {
            return 22;
        }
        if ((flags & TORV_FLAG_DASH1) == 0) {
            return 23;
        }
        return (flags & TORV_FLAG_DASH2) == 0 ? 24 : kNoRow;
    }
};

namespace checks {

// What the rows say, as the rule interpreter reads them.
constexpr uint32_t rowInTable(int32_t state, uint8_t byte, uint32_t flags) {
    const TorvStateRow &row = kIndex.rows[state];
    for (uint32_t at = 0; at < row.ruleCount; ++at) {
        const TorvRuleRow &rule = row.firstRule[at];
        if (matchesByte(rule, byte) && flagsAllow(rule, flags) &&
            targetExists(rule, kShippedStateCount)) {
            return static_cast<uint32_t>(&rule - kShippedRules);
        }
    }
    return kNoRow;
}

// A row that keeps its byte and leaves the flags as they are changes nothing anyone can see
// while no state-change hook watches.
constexpr bool doesSomething(uint32_t row, uint32_t flags) {
    if (row == kNoRow) {
        return false;
    }
    const TorvRuleRow &rule = kShippedRules[row];
    if ((rule.action & TORV_ACTION_TRANSITION) != 0 || (rule.action & TORV_ACTION_KEEP) == 0) {
        return true;
    }
    return (rule.action & TORV_ACTION_FLAGS) != 0 && flagsAfter(rule, flags) != flags;
}

constexpr ByteSet stopsInTable(int32_t state, uint32_t flags) {
    ByteSet stops{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        if (doesSomething(rowInTable(state, static_cast<uint8_t>(byte), flags), flags)) {
            stops = stops.with(static_cast<uint8_t>(byte));
        }
    }
    return stops;
}

// The bits a state's rows test, and those its rows that stay in the state change.
constexpr uint32_t keyBitsInTable(int32_t state) {
    uint32_t bits = 0;
    for (uint32_t at = 0; at < rowCountOf(state); ++at) {
        const TorvRuleRow &rule = kShippedRules[firstRowOf(state) + at];
        bits |= rule.requireAny | rule.forbidAny;
        if ((rule.action & TORV_ACTION_TRANSITION) == 0) {
            bits |= rule.setFlags | rule.clearFlags;
        }
    }
    return bits;
}

template <typename State>
constexpr bool agreesUnder(uint32_t flags) {
    const uint32_t mode = State::stopModeOf(flags);
    if (mode >= State::kStopModes || State::stopsIn(mode) != stopsInTable(State::kState, flags)) {
        return false;
    }
    for (uint32_t byte = 0; byte < 256; ++byte) {
        const uint8_t value = static_cast<uint8_t>(byte);
        if (State::rowFor(value, flags) != rowInTable(State::kState, value, flags)) {
            return false;
        }
    }
    return true;
}

// The key bits of a state's combination number c: bit i of c gives the i-th lowest key bit.
template <typename State>
constexpr uint32_t keysOf(uint32_t combination) {
    uint32_t keys = 0;
    uint32_t at = 0;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if (((State::kKeyBits >> bit) & 1) != 0) {
            keys |= ((combination >> at++) & 1) << bit;
        }
    }
    return keys;
}

// One combination of the key bits, with all other bits clear and with all of them set; each
// check on its own, so that none exceeds what a compiler evaluates in one constant expression.
template <typename State, uint32_t Combination>
struct CheckedUnder {
    static constexpr uint32_t kKeys = keysOf<State>(Combination);
    static_assert(agreesUnder<State>(kKeys), "the state's code differs from its rule rows");
    static_assert(agreesUnder<State>(kKeys | ~State::kKeyBits),
                  "the state's code differs from its rule rows");
    static constexpr bool kChecked = true;
};

template <typename State, uint32_t... Combinations>
constexpr bool checkedUnderAll(std::integer_sequence<uint32_t, Combinations...>) {
    return (CheckedUnder<State, Combinations>::kChecked && ...);
}

template <typename State>
constexpr bool writtenAsTheRowsSay() {
    constexpr uint32_t kCombinations = 1u << std::popcount(State::kKeyBits);
    return (keyBitsInTable(State::kState) & ~State::kKeyBits) == 0 &&
           checkedUnderAll<State>(std::make_integer_sequence<uint32_t, kCombinations>{});
}

constexpr bool transitionsLeadToStates() {
    for (const TorvRuleRow &rule : kShippedRules) {
        if (!targetExists(rule, kShippedStateCount)) {
            return false;
        }
    }
    return true;
}

} // namespace checks

static_assert(checks::writtenAsTheRowsSay<Content>());
static_assert(checks::writtenAsTheRowsSay<TagName>());
static_assert(checks::writtenAsTheRowsSay<Attributes>());
static_assert(checks::writtenAsTheRowsSay<Value>());
static_assert(checks::writtenAsTheRowsSay<Quoted>());
static_assert(checks::writtenAsTheRowsSay<Comment>());
static_assert(checks::transitionsLeadToStates());
static_assert(kShippedStateCount == 6 && kIndexStateCount == 6);

} // namespace torv::parser::grammar
