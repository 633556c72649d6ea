// The scan that builds as it reads: for a parser whose tables, hooks and handlers are exactly
// those torvParserInitialize installed for a tree builder, the shipped grammar (as the scanner for
// the shipped tables runs it), the dispatcher's decisions and the builder's work are one loop.
// Nodes are made straight from the bytes of the chunk with their lengths known: no handler is
// called through the record, no string is measured again and no text is copied twice; when the
// chunk is the whole input, which the builder's document keeps, they point into it. The
// dispatcher's two saved names are followed as runs of bytes, and reach the record at the end of
// the chunk, as everything else the record carries from one chunk to the next.
//
// Build is XmlBuild or HtmlBuild: the builder's work on each event, the same code its handlers
// run. Runs hold no zero byte: a chunk with one is scanned the usual way.
#pragma once

#include "../dom/built_nodes.h"
#include "../parser/inline_always.h"
#include "../parser/shipped_grammar.h"
#include "../parser/shipped_scan_cursor.h"
#include "../parser/simd_level.h"
#include "../parser/stop_finder.h"
#include "../parser/text_block.h"
#include "../parser/text_limit.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <torv/parser.h>
#include <utility>

namespace torv::builder {

namespace scan {

using parser::kShippedRules;
namespace grammar = parser::grammar;

// One of the dispatcher's saved names during a chunk: a run that stays readable until the chunk
// ends (in the chunk, in a node of the tree, or in the record's own copy).
struct SavedName {
    std::string_view name;
    bool present = false; // false: missing, as when the record holds null
    bool changed = false; // the record's copy is no longer the name
    bool maySlash = true; // false: the name holds no "/" (no slash was noted in its tag)
    bool inPlace = false; // a node may point at it (dom::Run)
};

// Stores the name in a record's slot as the dispatcher keeps it: a block of its own, reused when
// it holds the name. Out of memory, the slot holds null (the name is missing).
void writeSavedName(char **slot, std::string_view name);

// What a transition collected: a run of the chunk, or the text block's bytes.
struct Collected {
    std::string_view text;
    bool inChunk;
};

template <typename Build>
struct BuildingScan : parser::ShippedScanCursor {
    BuildingScan(TorvParserRecord *scanned, Build builder) : parser(scanned), build(builder) {}

    TorvParserRecord *parser;
    Build build;
    uint32_t state = 0;  // where the scan ends
    SavedName element;   // lastElementName
    SavedName attribute; // lastAttributeName
    // The chunk is the input the builder's document keeps: runs that lie in it stay in place.
    bool inPlace = false;

    TORV_INLINE_ALWAYS dom::Run runOf(const Collected &collected) const {
        return {collected.text, inPlace && collected.inChunk};
    }

    static dom::Run runOf(const SavedName &saved) { return {saved.name, saved.inPlace}; }

    // The text collected up to a transition at the byte at: straight from the chunk when nothing
    // was collected before it, else in the text block; "" when it was lost or too long.
    TORV_INLINE_ALWAYS Collected collect(const uint8_t *at) {
        const size_t run = static_cast<size_t>(at - runStart);
        if (text.length() == 0 && !text.skipping() && parser::fitsInText(run)) [[likely]] {
            return {std::string_view(reinterpret_cast<const char *>(runStart), run), true};
        }
        text.append(runStart, at, end);
        const char *collected = text.terminated();
        return {collected != nullptr ? std::string_view(collected, text.length())
                                     : std::string_view(),
                false};
    }

    // Saves a name the transition collected. One that lies in the text block, which the next
    // transition reuses, is copied to the record's slot at once.
    TORV_INLINE_ALWAYS void save(SavedName &saved, char **slot, const Collected &name,
                                 bool maySlash = true) {
        if (name.inChunk) {
            saved = {name.text, true, true, maySlash, inPlace};
            return;
        }
        writeSavedName(slot, name.text);
        saved = {*slot != nullptr ? std::string_view(*slot, name.text.size()) : std::string_view(),
                 *slot != nullptr, false, maySlash, false};
    }

    // An element begins: the new element's name, when it made one, is where the saved name stays
    // readable. oldFlags tell whether a "/" may be in it.
    TORV_INLINE_ALWAYS void beginElement(const Collected &name, uint32_t oldFlags) {
        const bool maySlash = (oldFlags & TORV_FLAG_SLASH) != 0;
        const char *made = build.elementBegin(runOf(name));
        if (made != nullptr) {
            element = {std::string_view(made, name.text.size()), true, true, maySlash, false};
        } else {
            save(element, &parser->lastElementName, name, maySlash);
        }
    }

    // An end tag or a self-closing tag, as the dispatcher tells them apart. The name is the text
    // when it ends at this ">", otherwise the saved name, which a self-closing "/" shortens.
    // OnlyLeadingSlash: the text is known to hold no "/" but its first byte.
    template <bool OnlyLeadingSlash = false>
    TORV_INLINE_ALWAYS void closeSlashedTag(uint32_t oldFlags, const Collected &collected) {
        const bool nameInText = (oldFlags & TORV_FLAG_NAME_PENDING) != 0;
        std::string_view name = nameInText ? collected.text : element.name;
        const size_t slash = !OnlyLeadingSlash && (nameInText || element.maySlash) &&
                                     name.size() > 1
                                 ? name.rfind('/')
                                 : std::string_view::npos;
        if (slash != std::string_view::npos && slash > 0) {
            const std::string_view cut = name.substr(0, slash);
            if (nameInText) {
                beginElement({cut, collected.inChunk}, TORV_FLAG_SLASH);
            } else {
                element.name = cut; // the saved copy is shortened in place
                element.changed = true;
                // The first element's name holds these bytes: the second gets a copy.
                build.elementBegin(dom::Run{cut});
            }
            build.elementEnd(cut);
            return;
        }
        if (nameInText) {
            if (!name.empty()) {
                name.remove_prefix(1); // the "/" of "</"
            }
        } else if ((oldFlags & TORV_FLAG_ATTR_NAME) != 0) {
            // In <input checked/> the attribute name and the slash arrive together.
            std::string_view valueless = collected.text;
            if (!valueless.empty() && valueless.back() == '/') {
                valueless.remove_suffix(1);
            }
            if (!valueless.empty()) {
                build.attribute(dom::Run(valueless, inPlace && collected.inChunk), dom::Run());
            }
        }
        build.elementEnd(name);
    }

    // The dispatcher's decisions for a transition into Next, with the builder's work for each
    // event: oldFlags are the flags before the rule's update, collected what the transition
    // collected (for a "<" only when it ends content).
    template <int32_t Next, bool OnlyLeadingSlash = false>
    TORV_INLINE_ALWAYS void deliver(const Collected &collected, uint32_t oldFlags) {
        if constexpr (Next == TORV_STATE_TAG_NAME) {
            if ((oldFlags & TORV_FLAG_CONTENT) != 0) {
                build.text(runOf(collected));
            }
        } else if constexpr (Next == TORV_STATE_ATTRIBUTES) {
            if ((oldFlags & TORV_FLAG_NAME_PENDING) != 0) {
                beginElement(collected, oldFlags);
            }
            if ((oldFlags & TORV_FLAG_ATTR_LIST) != 0) {
                build.attribute(runOf(collected), dom::Run());
            }
            if ((oldFlags & (TORV_FLAG_ATTR_VALUE | TORV_FLAG_QUOTED)) != 0) {
                build.attribute(runOf(attribute), runOf(collected));
            }
        } else if constexpr (Next == TORV_STATE_VALUE) {
            save(attribute, &parser->lastAttributeName, collected);
        } else if constexpr (Next == TORV_STATE_CONTENT) {
            if ((oldFlags & TORV_FLAG_SLASH) != 0) {
                closeSlashedTag<OnlyLeadingSlash>(oldFlags, collected);
            } else if ((oldFlags & TORV_FLAG_NAME_PENDING) != 0) {
                beginElement(collected, oldFlags);
            } else if ((oldFlags & TORV_FLAG_ATTR_LIST) != 0 && !collected.text.empty()) {
                build.attribute(runOf(collected), dom::Run());
            } else if ((oldFlags & TORV_FLAG_ATTR_VALUE) != 0) {
                build.attribute(runOf(attribute), runOf(collected));
            } else if ((oldFlags & TORV_FLAG_COMMENT) != 0) {
                build.comment(runOf(collected));
            }
        }
        // Into a quoted value or a comment the text before is dropped.
    }

    // The transition by rule row Row at the byte at, which at moves past. With the HTML builder
    // its hook acts first at the end of a tag, seeing the same text. OnlyLeadingSlash: an end
    // tag's text is known to hold no "/" after its first byte.
    template <uint32_t Row, bool OnlyLeadingSlash = false>
    TORV_INLINE_ALWAYS void transit(const uint8_t *&at) {
        constexpr const TorvRuleRow &kRule = kShippedRules[Row];
        static_assert((kRule.action & TORV_ACTION_FLAGS) != 0);
        constexpr int32_t kNext = kRule.nextState;
        constexpr bool kCollects = kNext == TORV_STATE_TAG_NAME || kNext == TORV_STATE_ATTRIBUTES ||
                                   kNext == TORV_STATE_VALUE || kNext == TORV_STATE_CONTENT;
        const uint32_t oldFlags = flags;
        flags = parser::flagsAfter(kRule, oldFlags);
        bool hooked = false;
        if constexpr (Build::kHasEndOfTagHook) {
            if (Build::isEndOfTag(oldFlags, flags)) {
                const Collected collected = collect(at);
                build.endOfTag(oldFlags, runOf(collected), runOf(attribute));
                deliver<kNext, OnlyLeadingSlash>(collected, oldFlags);
                build.afterEndOfTag();
                hooked = true;
            }
        }
        if (!hooked) {
            if constexpr (kNext == TORV_STATE_TAG_NAME) {
                if ((oldFlags & TORV_FLAG_CONTENT) != 0) {
                    deliver<kNext>(collect(at), oldFlags);
                }
            } else if constexpr (kCollects) {
                deliver<kNext, OnlyLeadingSlash>(collect(at), oldFlags);
            }
        }
        text.empty();
        runStart = ++at;
    }

    // Quoted attributes, name="value" or name='value' after blanks, each taken as the four rows
    // the grammar applies to it (the name's first byte, "=", the opening and the closing quote)
    // without looking at the bytes in between one by one. Only while the flags hold none of the
    // bits those rows would see otherwise, and nothing is pending: the generic code takes over at
    // the first byte that makes anything else of the list, or where the chunk ends.
    static constexpr uint32_t kQuotedAttributeBlockers =
        TORV_FLAG_CONTENT | TORV_FLAG_NAME_PENDING | TORV_FLAG_ATTR_NAME | TORV_FLAG_ATTR_VALUE |
        TORV_FLAG_QUOTED | TORV_FLAG_DOUBLE_QUOTE;

    TORV_INLINE_ALWAYS void quotedAttributes(const uint8_t *&at) {
        if ((flags & kQuotedAttributeBlockers) != 0 || runStart != at || text.length() != 0 ||
            text.skipping()) {
            return;
        }
        for (;;) {
            const uint8_t *name = at;
            while (name != end && parser::isBlank(*name)) {
                ++name; // row 12 drops it
            }
            at = name;
            runStart = name;
            if (name == end || grammar::Attributes::rowFor(*name, flags) != 14) {
                return;
            }
            const uint32_t listFlags = flags;
            flags = parser::flagsAfter(kShippedRules[14], listFlags);
            const uint8_t *equals = this->template nextStop<grammar::Attributes>(name + 1);
            if (end - equals < 3 || *equals != '=' || (equals[1] != '"' && equals[1] != '\'')) {
                at = equals; // the generic code goes on with the name pending
                return;
            }
            const bool doubleQuoted = equals[1] == '"';
            const uint32_t valueFlags = parser::flagsAfter(kShippedRules[11], flags);
            const uint32_t quotedFlags =
                parser::flagsAfter(kShippedRules[doubleQuoted ? 17 : 18], valueFlags);
            const uint8_t *value = equals + 2;
            const uint8_t *close =
                doubleQuoted
                    ? parser::findStop<StopsOf<grammar::Quoted, 1>>(value, end, begin, level)
                    : parser::findStop<StopsOf<grammar::Quoted, 0>>(value, end, begin, level);
            // A name or value too long to collect is the generic code's to drop.
            if (close == end || !parser::fitsInText(static_cast<size_t>(equals - name)) ||
                !parser::fitsInText(static_cast<size_t>(close - value))) {
                at = equals;
                return;
            }
            save(attribute, &parser->lastAttributeName,
                 {std::string_view(reinterpret_cast<const char *>(name),
                                   static_cast<size_t>(equals - name)),
                  true});
            flags = parser::flagsAfter(kShippedRules[doubleQuoted ? 19 : 20], quotedFlags);
            deliver<TORV_STATE_ATTRIBUTES>({std::string_view(reinterpret_cast<const char *>(value),
                                                             static_cast<size_t>(close - value)),
                                            true},
                                           quotedFlags);
            at = close + 1;
            runStart = at;
            if ((flags & kQuotedAttributeBlockers) != 0) {
                return;
            }
        }
    }

    // Where a tag taken whole leaves the scan: in the tag's name still, for the generic code to go
    // on with, or past the tag, or in its attribute list.
    enum class AfterTag { kTagName, kContent, kAttributes };

    // The flags right after the "<" that opens a tag in content.
    static constexpr uint32_t kTagOpened = parser::flagsAfter(kShippedRules[0], TORV_FLAG_CONTENT);
    static_assert(kTagOpened ==
                  parser::flagsAfter(kShippedRules[0], TORV_FLAG_CONTENT | TORV_FLAG_MARKUP));

    // The tags markup is mostly made of, taken whole right after their "<": a start tag whose
    // name ends at ">", at a blank or at "/>", and an end tag "</name>". The grammar's rows do it
    // all (8 for the name's first byte, 1 for a "/", 2 or 6 where the name ends), but the name's
    // end is found with one search and every decision on the flags is known beforehand. Any other
    // tag, or one the chunk cuts, is left to the generic code where this stopped.
    TORV_INLINE_ALWAYS AfterTag wholeTag(const uint8_t *&at) {
        using grammar::TagName;
        constexpr uint32_t kNamed = parser::flagsAfter(kShippedRules[8], kTagOpened);
        constexpr uint32_t kSlashed = parser::flagsAfter(kShippedRules[1], kTagOpened);
        constexpr uint32_t kSlashedNamed = parser::flagsAfter(kShippedRules[8], kSlashed);
        if (flags != kTagOpened || at == end) {
            return AfterTag::kTagName;
        }
        const uint8_t *name = at;
        if (TagName::rowFor(*name, kTagOpened) == 1) { // "</"
            if (end - name < 2 || TagName::rowFor(name[1], kSlashed) != 8) {
                return AfterTag::kTagName;
            }
            // A second "/" stops the search too, though no row takes it: without one, the end
            // tag cannot be self-closing. The name's first byte may be that "/".
            const uint8_t *stop = parser::findStop<StopsOf<TagName, TagName::stopModeOf(kNamed)>>(
                name + 1, end, begin, level);
            if (stop == end) {
                return AfterTag::kTagName;
            }
            flags = kSlashedNamed;
            at = stop;
            switch (TagName::rowFor(*stop, kSlashedNamed)) {
                case 2:
                    transit<2, true>(at);
                    return AfterTag::kContent;
                case 6:
                    transit<6>(at);
                    return AfterTag::kAttributes;
                default: // the "/" is a name byte
                    return AfterTag::kTagName;
            }
        }
        if (TagName::rowFor(*name, kTagOpened) != 8) {
            return AfterTag::kTagName;
        }
        const uint8_t *stop = parser::findStop<StopsOf<TagName, TagName::stopModeOf(kNamed)>>(
            name + 1, end, begin, level);
        if (stop == end) {
            return AfterTag::kTagName;
        }
        flags = kNamed;
        at = stop;
        switch (TagName::rowFor(*stop, kNamed)) {
            case 2:
                transit<2>(at);
                return AfterTag::kContent;
            case 6:
                transit<6>(at);
                return AfterTag::kAttributes;
            default: // "/": a self-closing tag when ">" follows
                if (end - stop < 2 ||
                    TagName::rowFor(stop[1], parser::flagsAfter(kShippedRules[1], kNamed)) != 2) {
                    return AfterTag::kTagName;
                }
                stay<TagName, 1>(at);
                transit<2>(at);
                return AfterTag::kContent;
        }
    }

    // One block of code per state, as in the scanner for the shipped tables: each finds its next
    // stop byte, selects the row and applies it, and a transition goes straight on in its target
    // state's code. Returns when the chunk ends.
    TORV_INLINE_ALWAYS void run(const uint8_t *at) {
        switch (state) {
            case TORV_STATE_CONTENT:
            content:
                at = nextStop<grammar::Content>(at);
                if (at == end) {
                    state = TORV_STATE_CONTENT;
                    return;
                }
                transit<0>(at);
                switch (wholeTag(at)) {
                    case AfterTag::kContent:
                        goto content;
                    case AfterTag::kAttributes:
                        goto attributes;
                    default:
                        goto tagName;
                }
            case TORV_STATE_TAG_NAME:
            tagName:
                at = nextStop<grammar::TagName>(at);
                if (at == end) {
                    state = TORV_STATE_TAG_NAME;
                    return;
                }
                switch (grammar::TagName::rowFor(*at, flags)) {
                    case 1:
                        stay<grammar::TagName, 1>(at);
                        goto tagName;
                    case 2:
                        transit<2>(at);
                        goto content;
                    case 3:
                        stay<grammar::TagName, 3>(at);
                        goto tagName;
                    case 4:
                        stay<grammar::TagName, 4>(at);
                        goto tagName;
                    case 5:
                        transit<5>(at);
                        goto comment;
                    case 6:
                        transit<6>(at);
                        goto attributes;
                    case 7:
                        stay<grammar::TagName, 7>(at);
                        goto tagName;
                    case 8:
                        stay<grammar::TagName, 8>(at);
                        goto tagName;
                    default:
                        ++at; // no row: the byte is kept
                        goto tagName;
                }
            case TORV_STATE_ATTRIBUTES:
            attributes:
                quotedAttributes(at);
                at = nextStop<grammar::Attributes>(at);
                if (at == end) {
                    state = TORV_STATE_ATTRIBUTES;
                    return;
                }
                switch (grammar::Attributes::rowFor(*at, flags)) {
                    case 9:
                        stay<grammar::Attributes, 9>(at);
                        goto attributes;
                    case 10:
                        transit<10>(at);
                        goto content;
                    case 11:
                        transit<11>(at);
                        goto value;
                    case 12:
                        stay<grammar::Attributes, 12>(at);
                        goto attributes;
                    case 13:
                        transit<13>(at);
                        goto attributes;
                    case 14:
                        stay<grammar::Attributes, 14>(at);
                        goto attributes;
                    default:
                        ++at;
                        goto attributes;
                }
            case TORV_STATE_VALUE:
            value:
                at = nextStop<grammar::Value>(at);
                if (at == end) {
                    state = TORV_STATE_VALUE;
                    return;
                }
                switch (grammar::Value::rowFor(*at, flags)) {
                    case 15:
                        transit<15>(at);
                        goto content;
                    case 16:
                        transit<16>(at);
                        goto attributes;
                    case 17:
                        transit<17>(at);
                        goto quoted;
                    case 18:
                        transit<18>(at);
                        goto quoted;
                    default:
                        ++at;
                        goto value;
                }
            case TORV_STATE_QUOTED:
            quoted:
                at = nextStop<grammar::Quoted>(at);
                if (at == end) {
                    state = TORV_STATE_QUOTED;
                    return;
                }
                switch (grammar::Quoted::rowFor(*at, flags)) {
                    case 19:
                        transit<19>(at);
                        goto attributes;
                    case 20:
                        transit<20>(at);
                        goto attributes;
                    default:
                        ++at;
                        goto quoted;
                }
            default:
            comment:
                at = nextStop<grammar::Comment>(at);
                if (at == end) {
                    state = TORV_STATE_COMMENT;
                    return;
                }
                switch (grammar::Comment::rowFor(*at, flags)) {
                    case 21:
                        transit<21>(at);
                        goto content;
                    case 22:
                        stay<grammar::Comment, 22>(at);
                        goto comment;
                    case 23:
                        stay<grammar::Comment, 23>(at);
                        goto comment;
                    case 24:
                        stay<grammar::Comment, 24>(at);
                        goto comment;
                    default:
                        ++at;
                        goto comment;
                }
        }
    }

    // The record at the end of the chunk, as the other scanners leave it, with the saved names.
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
        if (element.changed) {
            writeSavedName(&parser->lastElementName, element.name);
        }
        if (attribute.changed) {
            writeSavedName(&parser->lastAttributeName, attribute.name);
        }
        build.commit();
    }
};

} // namespace scan

} // namespace torv::builder
