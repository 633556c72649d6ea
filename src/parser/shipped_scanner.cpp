#include "shipped_scanner.h"

#include "dispatch.h"
#include "inline_always.h"
#include "rule_interpreter.h"
#include "shipped_grammar.h"
#include "shipped_scan_cursor.h"
#include "simd_level.h"
#include "stop_finder.h"
#include "text_block.h"
#include "tracked_names.h"

#include <cstdlib>
#include <utility>

namespace torv::parser {
namespace {

using grammar::Attributes;
using grammar::Comment;
using grammar::Content;
using grammar::Quoted;
using grammar::TagName;
using grammar::Value;

constexpr uint32_t kNoState = UINT32_MAX;

constexpr int32_t targetOf(uint32_t row) {
    return kShippedRules[row].nextState;
}

// The state each transition row's code goes on in, as written in scanAsShipped below.
static_assert(targetOf(0) == TORV_STATE_TAG_NAME);
static_assert(targetOf(2) == TORV_STATE_CONTENT && targetOf(5) == TORV_STATE_COMMENT &&
              targetOf(6) == TORV_STATE_ATTRIBUTES);
static_assert(targetOf(10) == TORV_STATE_CONTENT && targetOf(11) == TORV_STATE_VALUE &&
              targetOf(13) == TORV_STATE_ATTRIBUTES);
static_assert(targetOf(15) == TORV_STATE_CONTENT && targetOf(16) == TORV_STATE_ATTRIBUTES &&
              targetOf(17) == TORV_STATE_QUOTED && targetOf(18) == TORV_STATE_QUOTED);
static_assert(targetOf(19) == TORV_STATE_ATTRIBUTES && targetOf(20) == TORV_STATE_ATTRIBUTES);
static_assert(targetOf(21) == TORV_STATE_CONTENT);
// And the rows each state's code handles.
static_assert(grammar::firstRowOf(TORV_STATE_CONTENT) == 0 &&
              grammar::rowCountOf(TORV_STATE_CONTENT) == 1);
static_assert(grammar::firstRowOf(TORV_STATE_TAG_NAME) == 1 &&
              grammar::rowCountOf(TORV_STATE_TAG_NAME) == 8);
static_assert(grammar::firstRowOf(TORV_STATE_ATTRIBUTES) == 9 &&
              grammar::rowCountOf(TORV_STATE_ATTRIBUTES) == 6);
static_assert(grammar::firstRowOf(TORV_STATE_VALUE) == 15 &&
              grammar::rowCountOf(TORV_STATE_VALUE) == 4);
static_assert(grammar::firstRowOf(TORV_STATE_QUOTED) == 19 &&
              grammar::rowCountOf(TORV_STATE_QUOTED) == 2);
static_assert(grammar::firstRowOf(TORV_STATE_COMMENT) == 21 &&
              grammar::rowCountOf(TORV_STATE_COMMENT) == 4);

// The number of the shipped state row, or kNoState for any other pointer.
uint32_t shippedStateOf(const TorvStateRow *row) {
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(row) - reinterpret_cast<uintptr_t>(torvStateTable);
    const uintptr_t state = offset / sizeof(TorvStateRow);
    if (offset % sizeof(TorvStateRow) != 0 || state >= kShippedStateCount) {
        return kNoState;
    }
    return static_cast<uint32_t>(state);
}

// Whether the shared row of a state still holds the index the code was written for.
TORV_INLINE_ALWAYS bool rowAsShipped(uint32_t state) {
    const TorvStateRow &row = torvStateTable[state];
    return (static_cast<unsigned>(row.firstRule ==
                                  torvStateTableRules +
                                      grammar::firstRowOf(static_cast<int32_t>(state))) &
            static_cast<unsigned>(row.ruleCount ==
                                  grammar::rowCountOf(static_cast<int32_t>(state)))) != 0;
}

TORV_INLINE_ALWAYS bool unwatched(const TorvParserRecord &parser) {
    return parser.onStateChange == nullptr || parser.onStateChange == _torvOnStateChange;
}

// What the interpreter reads of the record besides the current state and the flags.
TORV_INLINE_ALWAYS bool scansLikeShippedTables(const TorvParserRecord &parser) {
    return (static_cast<unsigned>(unwatched(parser)) &
            static_cast<unsigned>(parser.stateTable == torvStateTable) &
            static_cast<unsigned>(parser.stateCount == kShippedStateCount)) != 0;
}

template <typename Handler>
bool isOneOf(Handler handler, Handler xml, Handler html) {
    return handler == nullptr || handler == xml || handler == html;
}

// The builders' own handlers work on their builder's record and the tree, never on the parser
// record: after them nothing needs to be read again.
bool handlersAreBuilders(const TorvHandlerSet &handlers) {
    return isOneOf(handlers.elementBegin, torvExtensionXmlElementBegin,
                   torvExtensionHtmlElementBegin) &&
           isOneOf(handlers.elementEnd, torvExtensionXmlElementEnd, torvExtensionHtmlElementEnd) &&
           isOneOf(handlers.attributeNew, torvExtensionXmlAttributeNew,
                   torvExtensionHtmlAttributeNew) &&
           isOneOf(handlers.textNew, torvExtensionXmlTextNew, torvExtensionHtmlTextNew) &&
           isOneOf(handlers.commentNew, torvExtensionXmlCommentNew, torvExtensionHtmlCommentNew);
}

// Between the ends of tags the HTML builder's hook only hands each transition on to the
// dispatcher, as long as it chains to the dispatcher and no attribute is to be skipped.
TORV_INLINE_ALWAYS bool builderStandsAside(const HtmlBuilderRecord *builder) {
    return (static_cast<unsigned>(builder->nextDivert == _torvOnDivert) &
            static_cast<unsigned>(builder->skipNextAttribute == 0)) != 0;
}

// How a transition reaches the divert hook.
enum class Divert : uint8_t {
    kDispatcher,  // the hook is _torvOnDivert: its decisions are made here
    kHtmlBuilder, // the HTML builder's: called at the end of a tag, its hand-over made here
                  // elsewhere
    kOther,       // none, and the text is dropped; or any other, called through the pointer
};

struct Hooks {
    TorvDivertHook hook; // onDivert as read
    HtmlBuilderRecord *builder;
    Divert divert;
    bool buildersOnly; // every handler is a builder's own
};

Hooks hooksOf(const TorvParserRecord &parser) {
    Hooks hooks{parser.onDivert, nullptr, Divert::kOther, handlersAreBuilders(parser.handlers)};
    auto *builder = static_cast<HtmlBuilderRecord *>(parser.userContext);
    if (hooks.hook == _torvOnDivert) {
        hooks.divert = Divert::kDispatcher;
    } else if (hooks.hook == torvExtensionOnDivert && builder != nullptr &&
               builderStandsAside(builder)) {
        hooks.divert = Divert::kHtmlBuilder;
        hooks.builder = builder;
    }
    return hooks;
}

// The rest of the chunk goes to the interpreter, which reads the record. Its text buffer is
// empty, as after every transition; the scan's block is released.
TORV_INLINE_NEVER void handOver(TorvParserRecord *parser, char *block, const uint8_t *at,
                                const uint8_t *end) {
    std::free(block);
    parser->textBuffer = nullptr;
    parser->textLength = 0;
    if (at != end) {
        interpretRules(parser, reinterpret_cast<const char *>(at), static_cast<uint32_t>(end - at));
    }
}

// What the record says after code of others changed it during a transition.
struct AfterChange {
    uint32_t state; // kNoState: beyond the shipped tables
    bool blockGone; // the block shown is no longer the scan's
};

TORV_INLINE_NEVER AfterChange readAfterChange(TorvParserRecord *parser, char *shown) {
    AfterChange after{kNoState, false};
    // The plain scanner releases whatever the record holds after the hook; a block that was
    // shown and is no longer there is the hook's.
    if (parser->textBuffer != shown) {
        after.blockGone = shown != nullptr;
        std::free(parser->textBuffer);
    }
    parser->textBuffer = nullptr;
    parser->textLength = 0;
    if (scansLikeShippedTables(*parser)) {
        const uint32_t state = shippedStateOf(parser->currentState);
        after.state = state != kNoState && rowAsShipped(state) ? state : kNoState;
    }
    return after;
}

TORV_INLINE_ALWAYS char *orNoText(char *text) {
    return text != nullptr ? text : dispatch::noText();
}

// What the scan keeps from one byte to the next. It never leaves the scanning function (the slow
// paths take and give values), so its fields can live in registers.
struct Scan : ShippedScanCursor {
    TorvParserRecord *parser;
    char *shown; // the text as the last hook or handler call was shown it
    Hooks hooks;
    TorvStateChangeHook stateChangeHook; // as last read: none or the default
    uint32_t state;  // where the scan goes on when it leaves its plan, and where it ends
    bool othersRan;  // code of others ran during this chunk call: the shared rows may differ
    bool handedOver; // the interpreter scanned the rest of the chunk
    bool chunkEnded; // every byte is scanned
    TrackedNames names;

    // The record as a hook or handler must find it at a transition into state: the new state
    // and flags, and the text shown.
    TORV_INLINE_ALWAYS void show(int32_t into) {
        parser->currentState = &torvStateTable[into];
        parser->flags = flags;
        parser->textBuffer = shown;
        parser->textLength = text.length();
    }

    // The text collected up to a transition at the byte at, terminated; null when there is none.
    TORV_INLINE_ALWAYS char *collect(const uint8_t *at) {
        text.append(runStart, at, end);
        shown = text.terminated();
        return shown;
    }

    // The dispatcher's decisions for a transition into Next, as _torvOnDivert makes them. Tells
    // whether a handler was called.
    template <int32_t Next>
    TORV_INLINE_ALWAYS bool dispatchInline(const uint8_t *at, uint32_t oldFlags) {
        bool called = false;
        if constexpr (Next == TORV_STATE_TAG_NAME) {
            if ((oldFlags & TORV_FLAG_CONTENT) != 0 && parser->handlers.textNew != nullptr) {
                char *collected = orNoText(collect(at));
                show(Next);
                called = dispatch::deliverText(parser, collected);
            }
        } else if constexpr (Next == TORV_STATE_ATTRIBUTES) {
            char *collected = orNoText(collect(at));
            show(Next);
            called =
                dispatch::onAttributeListGoesOn(parser, oldFlags, collected, text.length(), names);
        } else if constexpr (Next == TORV_STATE_VALUE) {
            // No handler runs: an attribute name all in the chunk is saved straight from it.
            if (parser->handlers.attributeNew != nullptr) {
                if (text.length() == 0 && !text.skipping() &&
                    fitsInText(static_cast<size_t>(at - runStart))) {
                    names.saveAttributeRun(parser, reinterpret_cast<const char *>(runStart),
                                           static_cast<size_t>(at - runStart));
                } else {
                    const char *collected = orNoText(collect(at));
                    names.saveAttribute(parser, collected, text.length());
                }
            }
        } else if constexpr (Next == TORV_STATE_CONTENT) {
            char *collected = orNoText(collect(at));
            show(Next);
            called = dispatch::onContentResumes(parser, oldFlags, collected, text.length(), names);
        }
        // Into a quoted value or a comment the text before is dropped.
        text.empty();
        return called;
    }

    // The HTML builder's hook at the end of a tag, called directly. Tells whether the record must
    // be read again: code other than the library's own ran, or the hook no longer stands aside.
    template <int32_t Next>
    TORV_INLINE_ALWAYS bool callBuilderHook(const uint8_t *at, uint32_t oldFlags) {
        char *collected = collect(at);
        show(Next);
        torvExtensionOnDivert(parser, Next, oldFlags, flags, collected, text.length());
        text.empty();
        return !hooks.buildersOnly || !builderStandsAside(hooks.builder);
    }

    template <int32_t Next>
    TORV_INLINE_ALWAYS void callHook(const uint8_t *at, uint32_t oldFlags) {
        char *collected = collect(at);
        show(Next);
        hooks.hook(parser, Next, oldFlags, flags, collected, text.length());
        text.empty();
    }

    // The rest of the chunk goes to the interpreter.
    TORV_INLINE_ALWAYS bool handOverAt(const uint8_t *at) {
        handOver(parser, text.bytes(), at, end);
        text.disown();
        handedOver = true;
        return false;
    }

    // Code of others ran during a transition into state at: whether the record is as the scan
    // left it, tested field by field as it nearly always is. Otherwise the scan goes on from what
    // the record says (false, with state telling where), or the interpreter takes over.
    template <Divert Mode>
    TORV_INLINE_ALWAYS bool asLeftAfterOthers(int32_t into, const uint8_t *at) {
        othersRan = true;
        // One compare and branch per field: the branches always go the same way.
        bool same =
            parser->textBuffer == shown && parser->currentState == &torvStateTable[into] &&
            parser->flags == flags && parser->onDivert == hooks.hook &&
            parser->onStateChange == stateChangeHook && parser->stateTable == torvStateTable &&
            parser->stateCount == kShippedStateCount && rowAsShipped(static_cast<uint32_t>(into));
        if constexpr (Mode == Divert::kHtmlBuilder) {
            same =
                same && parser->userContext == hooks.builder && builderStandsAside(hooks.builder);
        }
        if (same) [[likely]] {
            return true;
        }
        const AfterChange after = readAfterChange(parser, shown);
        shown = nullptr;
        if (after.blockGone) {
            text.disown();
        }
        if (after.state == kNoState) {
            return handOverAt(at);
        }
        state = after.state;
        flags = parser->flags;
        hooks = hooksOf(*parser);
        stateChangeHook = parser->onStateChange;
        return false;
    }

    // Entering a state whose shared row may have changed since others ran.
    TORV_INLINE_ALWAYS bool enteredAsShipped(int32_t into, const uint8_t *at) {
        if (rowAsShipped(static_cast<uint32_t>(into))) {
            return true;
        }
        parser->currentState = &torvStateTable[into];
        parser->flags = flags;
        return handOverAt(at);
    }

    // The transition by rule row Row at the byte at: the flag update and the divert hook's work.
    // at moves past the byte. True when the scan goes on in the row's target state; otherwise
    // state tells where it goes on, unless the interpreter took over.
    template <Divert Mode, uint32_t Row>
    TORV_INLINE_ALWAYS bool transit(const uint8_t *&at) {
        constexpr const TorvRuleRow &kRule = kShippedRules[Row];
        constexpr int32_t kNext = kRule.nextState;
        const uint32_t oldFlags = flags;
        if constexpr ((kRule.action & TORV_ACTION_FLAGS) != 0) {
            flags = flagsAfter(kRule, oldFlags);
        }
        bool others;
        if constexpr (Mode == Divert::kDispatcher) {
            others = dispatchInline<kNext>(at, oldFlags) && !hooks.buildersOnly;
        } else if constexpr (Mode == Divert::kHtmlBuilder) {
            if ((oldFlags & TORV_FLAG_MARKUP) != 0 && (flags & TORV_FLAG_CONTENT) != 0) {
                others = callBuilderHook<kNext>(at, oldFlags);
            } else {
                others = dispatchInline<kNext>(at, oldFlags) && !hooks.buildersOnly;
            }
        } else if (hooks.hook == nullptr) {
            text.empty();
            others = false;
        } else {
            callHook<kNext>(at, oldFlags);
            others = true;
        }
        runStart = ++at;
        if (others) {
            return asLeftAfterOthers<Mode>(kNext, at);
        }
        return !othersRan || enteredAsShipped(kNext, at);
    }

    // One block of code per state. Each finds its next stop byte, selects the row as the grammar
    // says and applies it; a transition that goes as planned jumps straight to its target state's
    // code. Returns when the chunk ends, the interpreter took over, or the divert hook asks for
    // another mode.
    template <Divert Mode>
    TORV_INLINE_ALWAYS void run(const uint8_t *&at) {
    resume:
        if (handedOver || hooks.divert != Mode) {
            return;
        }
        switch (state) {
            case TORV_STATE_CONTENT:
            content:
                at = nextStop<Content>(at);
                if (at == end) {
                    state = TORV_STATE_CONTENT;
                    break;
                }
                if (!transit<Mode, 0>(at)) {
                    goto resume;
                }
                goto tagName;
            case TORV_STATE_TAG_NAME:
            tagName:
                at = nextStop<TagName>(at);
                if (at == end) {
                    state = TORV_STATE_TAG_NAME;
                    break;
                }
                switch (TagName::rowFor(*at, flags)) {
                    case 1:
                        stay<TagName, 1>(at);
                        goto tagName;
                    case 2:
                        if (!transit<Mode, 2>(at)) {
                            goto resume;
                        }
                        goto content;
                    case 3:
                        stay<TagName, 3>(at);
                        goto tagName;
                    case 4:
                        stay<TagName, 4>(at);
                        goto tagName;
                    case 5:
                        if (!transit<Mode, 5>(at)) {
                            goto resume;
                        }
                        goto comment;
                    case 6:
                        if (!transit<Mode, 6>(at)) {
                            goto resume;
                        }
                        goto attributes;
                    case 7:
                        stay<TagName, 7>(at);
                        goto tagName;
                    case 8:
                        stay<TagName, 8>(at);
                        goto tagName;
                    default:
                        ++at; // no row: the byte is kept
                        goto tagName;
                }
            case TORV_STATE_ATTRIBUTES:
            attributes:
                at = nextStop<Attributes>(at);
                if (at == end) {
                    state = TORV_STATE_ATTRIBUTES;
                    break;
                }
                switch (Attributes::rowFor(*at, flags)) {
                    case 9:
                        stay<Attributes, 9>(at);
                        goto attributes;
                    case 10:
                        if (!transit<Mode, 10>(at)) {
                            goto resume;
                        }
                        goto content;
                    case 11:
                        if (!transit<Mode, 11>(at)) {
                            goto resume;
                        }
                        goto value;
                    case 12:
                        stay<Attributes, 12>(at);
                        goto attributes;
                    case 13:
                        if (!transit<Mode, 13>(at)) {
                            goto resume;
                        }
                        goto attributes;
                    case 14:
                        stay<Attributes, 14>(at);
                        goto attributes;
                    default:
                        ++at;
                        goto attributes;
                }
            case TORV_STATE_VALUE:
            value:
                at = nextStop<Value>(at);
                if (at == end) {
                    state = TORV_STATE_VALUE;
                    break;
                }
                switch (Value::rowFor(*at, flags)) {
                    case 15:
                        if (!transit<Mode, 15>(at)) {
                            goto resume;
                        }
                        goto content;
                    case 16:
                        if (!transit<Mode, 16>(at)) {
                            goto resume;
                        }
                        goto attributes;
                    case 17:
                        if (!transit<Mode, 17>(at)) {
                            goto resume;
                        }
                        goto quoted;
                    case 18:
                        if (!transit<Mode, 18>(at)) {
                            goto resume;
                        }
                        goto quoted;
                    default:
                        ++at;
                        goto value;
                }
            case TORV_STATE_QUOTED:
            quoted:
                at = nextStop<Quoted>(at);
                if (at == end) {
                    state = TORV_STATE_QUOTED;
                    break;
                }
                switch (Quoted::rowFor(*at, flags)) {
                    case 19:
                        if (!transit<Mode, 19>(at)) {
                            goto resume;
                        }
                        goto attributes;
                    case 20:
                        if (!transit<Mode, 20>(at)) {
                            goto resume;
                        }
                        goto attributes;
                    default:
                        ++at;
                        goto quoted;
                }
            default:
            comment:
                at = nextStop<Comment>(at);
                if (at == end) {
                    state = TORV_STATE_COMMENT;
                    break;
                }
                switch (Comment::rowFor(*at, flags)) {
                    case 21:
                        if (!transit<Mode, 21>(at)) {
                            goto resume;
                        }
                        goto content;
                    case 22:
                        stay<Comment, 22>(at);
                        goto comment;
                    case 23:
                        stay<Comment, 23>(at);
                        goto comment;
                    case 24:
                        stay<Comment, 24>(at);
                        goto comment;
                    default:
                        ++at;
                        goto comment;
                }
        }
        chunkEnded = true;
    }

    // The record at the end of the chunk, as the plain scanner leaves it.
    TORV_INLINE_ALWAYS void finish() {
        text.append(runStart, end, end);
        parser->currentState = &torvStateTable[state];
        parser->flags = flags;
        const uint32_t length = text.recordLength();
        if (text.length() == 0) {
            text.release();
        }
        parser->textBuffer = text.bytes();
        parser->textLength = length;
    }
};

} // namespace

bool scansAsShipped(const TorvParserRecord &parser) {
    // A buffer without text would be shown as it is; this scanner shows text only.
    const bool textOrNone = parser.textBuffer == nullptr || parser.textLength > 0;
    if (!textOrNone || !scansLikeShippedTables(parser) || parser.ruleTable != torvStateTableRules ||
        parser.ruleCount != kShippedRuleCount || shippedStateOf(parser.currentState) == kNoState) {
        return false;
    }
    for (uint32_t state = 0; state < kShippedStateCount; ++state) {
        if (!rowAsShipped(state)) {
            return false;
        }
    }
    return true;
}

void scanAsShipped(TorvParserRecord *parser, const char *chunk, uint32_t count) {
    const uint8_t *const begin = reinterpret_cast<const uint8_t *>(chunk);
    Scan scan{};
    scan.parser = parser;
    scan.begin = begin;
    scan.end = begin + count;
    scan.runStart = begin;
    scan.hooks = hooksOf(*parser);
    scan.stateChangeHook = parser->onStateChange;
    scan.level = simdLevel();
    scan.flags = parser->flags;
    scan.state = shippedStateOf(parser->currentState);
    scan.text.adopt(parser->textBuffer, parser->textLength);
    const uint8_t *at = begin;
    while (!scan.chunkEnded && !scan.handedOver) {
        switch (scan.hooks.divert) {
            case Divert::kDispatcher:
                scan.run<Divert::kDispatcher>(at);
                break;
            case Divert::kHtmlBuilder:
                scan.run<Divert::kHtmlBuilder>(at);
                break;
            default:
                scan.run<Divert::kOther>(at);
                break;
        }
    }
    if (scan.chunkEnded) {
        scan.finish();
    }
}

} // namespace torv::parser
