// The states of the tokenizer's machine (tokenizer_impl.h includes this after the class), in the
// order of the HTML standard's "Tokenization" section. Each function reads from p in the state
// it handles, returns where it stopped, and leaves the next state in state_; the machine stops
// at the end of the piece or where a state needs bytes that have not come yet.
#pragma once

#if defined(__GNUC__)
#define TORV_HTML5_INLINE [[gnu::always_inline]] inline
#else
#define TORV_HTML5_INLINE inline
#endif

namespace torv::html5 {

template <class Sink>
auto Tokenizer<Sink>::machine(Ptr p) -> Ptr {
    while (p != end_ && !stalled_ && !failed_) {
        if (state_ == State::kData) {
            p = tagStates(p);
        } else if (detail::isTextState(state_)) {
            p = textStates(p);
        } else if (state_ <= State::kTagName) {
            p = tagStates(p);
        } else if (state_ <= State::kScriptDataEscapedEndTagName) {
            p = endTagStates(p);
        } else if (state_ <= State::kSelfClosingStartTag) {
            p = tagStates(p);
        } else if (state_ <= State::kCommentEndBang) {
            p = commentStates(p);
        } else if (state_ <= State::kBogusDoctype) {
            p = doctypeStates(p);
        } else if (state_ <= State::kCdataSectionEnd) {
            p = textStates(p);
        } else {
            p = referenceStates(p);
        }
    }
    return p;
}

// Each group of states runs in a loop of its own while the machine stays in the group, so that
// the common paths through a tag or a run of text need no dispatch beyond the state's case.
template <class Sink>
auto Tokenizer<Sink>::textStates(Ptr p) -> Ptr {
    do {
        p = textStep(p);
    } while (p != end_ && !stalled_ && !failed_ && state_ != State::kData &&
             (detail::isTextState(state_) || state_ == State::kCdataSectionBracket ||
              state_ == State::kCdataSectionEnd));
    return p;
}

template <class Sink>
auto Tokenizer<Sink>::endTagStates(Ptr p) -> Ptr {
    do {
        p = endTagStep(p);
    } while (p != end_ && !stalled_ && !failed_ && state_ >= State::kRcdataLessThanSign &&
             state_ <= State::kScriptDataEscapedEndTagName);
    return p;
}

template <class Sink>
auto Tokenizer<Sink>::tagStates(Ptr p) -> Ptr {
    do {
        p = tagStep(p);
    } while (p != end_ && !stalled_ && !failed_ &&
             (state_ == State::kData || (state_ >= State::kTagOpen && state_ <= State::kTagName) ||
              (state_ >= State::kBeforeAttributeName && state_ <= State::kSelfClosingStartTag)));
    return p;
}

template <class Sink>
auto Tokenizer<Sink>::commentStates(Ptr p) -> Ptr {
    do {
        p = commentStep(p);
    } while (p != end_ && !stalled_ && !failed_ && state_ >= State::kBogusComment &&
             state_ <= State::kCommentEndBang);
    return p;
}

template <class Sink>
auto Tokenizer<Sink>::doctypeStates(Ptr p) -> Ptr {
    do {
        p = doctypeStep(p);
    } while (p != end_ && !stalled_ && !failed_ && state_ >= State::kDoctype &&
             state_ <= State::kBogusDoctype);
    return p;
}

template <class Sink>
auto Tokenizer<Sink>::referenceStates(Ptr p) -> Ptr {
    do {
        p = referenceStep(p);
    } while (p != end_ && !stalled_ && !failed_ && state_ >= State::kCharacterReference);
    return p;
}

// Data, RCDATA, RAWTEXT, PLAINTEXT, script data with its escaped states, CDATA sections.
template <class Sink>
TORV_HTML5_INLINE auto Tokenizer<Sink>::textStep(Ptr p) -> Ptr {
    using detail::isAsciiAlpha;
    using detail::isWhitespace;
    switch (state_) {
        case State::kRcdata:
            for (;;) {
                p = findStopOrHigh<'<', '&', '\0', '\r'>(p, end_);
                if (p == end_) {
                    return p;
                }
                if (*p == '<') {
                    emitRun(p);
                    lessThanOffset_ = at(p);
                    state_ = State::kRcdataLessThanSign;
                    return p + 1;
                }
                if (*p == '&') {
                    if (Ptr next = quickReference<false>(p)) {
                        p = next;
                        continue;
                    }
                    emitRun(p);
                    return startReference(p, State::kRcdata);
                }
                p = textSpecial(p, true);
                if (stalled_) {
                    return p;
                }
            }
        case State::kRawtext:
        case State::kScriptData:
            for (;;) {
                p = findStopOrHigh<'<', '\0', '\r'>(p, end_);
                if (p == end_) {
                    return p;
                }
                if (*p == '<') {
                    emitRun(p);
                    lessThanOffset_ = at(p);
                    state_ = state_ == State::kRawtext ? State::kRawtextLessThanSign
                                                       : State::kScriptDataLessThanSign;
                    return p + 1;
                }
                p = textSpecial(p, true);
                if (stalled_) {
                    return p;
                }
            }
        case State::kPlaintext:
            for (;;) {
                p = findStopOrHigh<'\0', '\r'>(p, end_);
                if (p == end_) {
                    return p;
                }
                p = textSpecial(p, true);
                if (stalled_) {
                    return p;
                }
            }
        case State::kCdataSection:
            for (;;) {
                p = findStopOrHigh<']', '\0', '\r'>(p, end_);
                if (p == end_) {
                    return p;
                }
                if (*p == ']') {
                    emitRun(p);
                    lessThanOffset_ = at(p);
                    state_ = State::kCdataSectionBracket;
                    return p + 1;
                }
                p = textSpecial(p, false);
                if (stalled_) {
                    return p;
                }
            }
        case State::kCdataSectionBracket:
            if (*p == ']') {
                state_ = State::kCdataSectionEnd;
                return p + 1;
            }
            emitLiteral(kBrackets, 1, lessThanOffset_, at(p));
            runBegin_ = p;
            state_ = State::kCdataSection;
            return p;
        case State::kCdataSectionEnd:
            if (*p == ']') {
                emitLiteral(kBrackets, 1, lessThanOffset_, lessThanOffset_ + 1);
                ++lessThanOffset_;
                return p + 1;
            }
            if (*p == '>') {
                state_ = State::kData;
                runBegin_ = p + 1;
                return p + 1;
            }
            emitLiteral(kBrackets, 2, lessThanOffset_, at(p));
            runBegin_ = p;
            state_ = State::kCdataSection;
            return p;
        case State::kScriptDataEscapeStart:
        case State::kScriptDataEscapeStartDash:
            if (*p == '-') {
                state_ = state_ == State::kScriptDataEscapeStart
                             ? State::kScriptDataEscapeStartDash
                             : State::kScriptDataEscapedDashDash;
                return p + 1;
            }
            state_ = State::kScriptData;
            return p;
        case State::kScriptDataEscaped:
            for (;;) {
                p = findStopOrHigh<'-', '<', '\0', '\r'>(p, end_);
                if (p == end_) {
                    return p;
                }
                if (*p == '-') {
                    state_ = State::kScriptDataEscapedDash;
                    return p + 1;
                }
                if (*p == '<') {
                    emitRun(p);
                    lessThanOffset_ = at(p);
                    state_ = State::kScriptDataEscapedLessThanSign;
                    return p + 1;
                }
                p = textSpecial(p, true);
                if (stalled_) {
                    return p;
                }
            }
        case State::kScriptDataEscapedDash:
        case State::kScriptDataEscapedDashDash:
            if (*p == '-') {
                state_ = State::kScriptDataEscapedDashDash;
                return p + 1;
            }
            if (*p == '<') {
                emitRun(p);
                lessThanOffset_ = at(p);
                state_ = State::kScriptDataEscapedLessThanSign;
                return p + 1;
            }
            if (*p == '>' && state_ == State::kScriptDataEscapedDashDash) {
                state_ = State::kScriptData;
                return p + 1;
            }
            state_ = State::kScriptDataEscaped;
            return p;
        case State::kScriptDataDoubleEscapeStart:
        case State::kScriptDataDoubleEscapeEnd: {
            const uint8_t byte = *p;
            if (isWhitespace(byte) || byte == '/' || byte == '>') {
                const bool script =
                    scriptBufferLength_ == 6 && memcmp(scriptBuffer_, "script", 6) == 0;
                const bool start = state_ == State::kScriptDataDoubleEscapeStart;
                // The byte goes out as text in the next state, as it would here.
                state_ =
                    script == start ? State::kScriptDataDoubleEscaped : State::kScriptDataEscaped;
                return p;
            }
            if (isAsciiAlpha(byte)) {
                // Seven letters are enough to tell that they are not "script".
                if (scriptBufferLength_ < sizeof(scriptBuffer_)) {
                    scriptBuffer_[scriptBufferLength_++] = static_cast<char>(byte | 0x20);
                }
                return p + 1;
            }
            state_ = state_ == State::kScriptDataDoubleEscapeStart
                         ? State::kScriptDataEscaped
                         : State::kScriptDataDoubleEscaped;
            return p;
        }
        case State::kScriptDataDoubleEscaped:
            for (;;) {
                p = findStopOrHigh<'-', '<', '\0', '\r'>(p, end_);
                if (p == end_) {
                    return p;
                }
                if (*p == '-') {
                    state_ = State::kScriptDataDoubleEscapedDash;
                    return p + 1;
                }
                if (*p == '<') {
                    state_ = State::kScriptDataDoubleEscapedLessThanSign;
                    return p + 1;
                }
                p = textSpecial(p, true);
                if (stalled_) {
                    return p;
                }
            }
        case State::kScriptDataDoubleEscapedDash:
        case State::kScriptDataDoubleEscapedDashDash:
            if (*p == '-') {
                state_ = State::kScriptDataDoubleEscapedDashDash;
                return p + 1;
            }
            if (*p == '<') {
                state_ = State::kScriptDataDoubleEscapedLessThanSign;
                return p + 1;
            }
            if (*p == '>' && state_ == State::kScriptDataDoubleEscapedDashDash) {
                state_ = State::kScriptData;
                return p + 1;
            }
            state_ = State::kScriptDataDoubleEscaped;
            return p;
        case State::kScriptDataDoubleEscapedLessThanSign:
            if (*p == '/') {
                scriptBufferLength_ = 0;
                state_ = State::kScriptDataDoubleEscapeEnd;
                return p + 1;
            }
            state_ = State::kScriptDataDoubleEscaped;
            return p;
        default:
            break;
    }
    return p;
}

// After "<" in RCDATA, RAWTEXT and script data: an end tag for the element they belong to, or
// text. The "<", "</" and the letters after it are held until that is known.
template <class Sink>
TORV_HTML5_INLINE auto Tokenizer<Sink>::endTagStep(Ptr p) -> Ptr {
    using detail::isAsciiAlpha;
    State text;
    switch (state_) {
        case State::kRcdataLessThanSign:
        case State::kRcdataEndTagOpen:
        case State::kRcdataEndTagName:
            text = State::kRcdata;
            break;
        case State::kRawtextLessThanSign:
        case State::kRawtextEndTagOpen:
        case State::kRawtextEndTagName:
            text = State::kRawtext;
            break;
        case State::kScriptDataLessThanSign:
        case State::kScriptDataEndTagOpen:
        case State::kScriptDataEndTagName:
            text = State::kScriptData;
            break;
        default:
            text = State::kScriptDataEscaped;
            break;
    }
    switch (state_) {
        case State::kRcdataLessThanSign:
        case State::kRawtextLessThanSign:
        case State::kScriptDataLessThanSign:
        case State::kScriptDataEscapedLessThanSign:
            if (*p == '/') {
                temporary_.clear();
                append(temporary_, kLessThanSolidus, 2);
                state_ = static_cast<State>(static_cast<uint8_t>(state_) + 1);
                return p + 1;
            }
            if (state_ == State::kScriptDataLessThanSign && *p == '!') {
                emitLiteral(kScriptEscape, 2, lessThanOffset_, at(p + 1));
                runBegin_ = p + 1;
                state_ = State::kScriptDataEscapeStart;
                return p + 1;
            }
            emitLiteral(kLessThan, 1, lessThanOffset_, at(p));
            runBegin_ = p;
            if (state_ == State::kScriptDataEscapedLessThanSign && isAsciiAlpha(*p)) {
                scriptBufferLength_ = 0;
                state_ = State::kScriptDataDoubleEscapeStart;
                return p;
            }
            state_ = text;
            return p;
        case State::kRcdataEndTagOpen:
        case State::kRawtextEndTagOpen:
        case State::kScriptDataEndTagOpen:
        case State::kScriptDataEscapedEndTagOpen:
            if (isAsciiAlpha(*p)) {
                state_ = static_cast<State>(static_cast<uint8_t>(state_) + 1);
                return p;
            }
            emitLiteral(kLessThanSolidus, 2, lessThanOffset_, at(p));
            runBegin_ = p;
            state_ = text;
            return p;
        default:
            break;
    }
    // The end tag name states.
    Ptr letters = p;
    while (letters < end_ && isAsciiAlpha(*letters)) {
        ++letters;
    }
    append(temporary_, p, static_cast<size_t>(letters - p));
    p = letters;
    // A name longer than the last start tag's can no longer be its end tag.
    const bool tooLong = temporary_.size() - 2 > lastStartTag_.size();
    if (p == end_ && !tooLong) {
        return p;
    }
    if (!tooLong) {
        const uint8_t byte = *p;
        if ((detail::isWhitespace(byte) || byte == '/' || byte == '>') && isAppropriateEndTag()) {
            beginTag(true);
            appendLowered(reinterpret_cast<Ptr>(temporary_.data()) + 2,
                          reinterpret_cast<Ptr>(temporary_.data()) + temporary_.size());
            tagNameLength_ = arena_.size();
            if (byte == '>') {
                return emitTag(p + 1);
            }
            state_ = byte == '/' ? State::kSelfClosingStartTag : State::kBeforeAttributeName;
            return p + 1;
        }
    }
    emitLiteral(temporary_.data(), temporary_.size(), lessThanOffset_, at(p));
    runBegin_ = p;
    state_ = text;
    return p;
}

// The data state, and tag open through the self-closing start tag state. The common ways
// through a tag go from state to state directly rather than through the switch; the switch is
// where the machine resumes.
template <class Sink>
TORV_HTML5_INLINE auto Tokenizer<Sink>::tagStep(Ptr p) -> Ptr {
    using detail::isAsciiAlpha;
    using detail::isWhitespace;
// To the state `next` at p, or a stop there at the end of the piece.
#define TORV_HTML5_GO(next, label)                                                                 \
    do {                                                                                           \
        state_ = State::next;                                                                      \
        if (p == end_) {                                                                           \
            return p;                                                                              \
        }                                                                                          \
        goto label;                                                                                \
    } while (0)
// After a tag, the data state goes on unless the consumer switched to another one.
#define TORV_HTML5_AFTER_TAG(after)                                                                \
    do {                                                                                           \
        p = emitTag(after);                                                                        \
        if (state_ != State::kData || p == end_ || failed_) {                                      \
            return p;                                                                              \
        }                                                                                          \
        goto data;                                                                                 \
    } while (0)
    switch (state_) {
        case State::kData:
            goto data;
        case State::kTagOpen:
            goto tagOpen;
        case State::kEndTagOpen:
            goto endTagOpen;
        case State::kTagName:
            goto tagName;
        case State::kBeforeAttributeName:
            goto beforeAttributeName;
        case State::kAttributeName:
            goto attributeName;
        case State::kAfterAttributeName:
            goto afterAttributeName;
        case State::kBeforeAttributeValue:
            goto beforeAttributeValue;
        case State::kAttributeValueDoubleQuoted:
            goto doubleQuoted;
        case State::kAttributeValueSingleQuoted:
            goto singleQuoted;
        case State::kAttributeValueUnquoted:
            goto unquoted;
        case State::kAfterAttributeValueQuoted:
            goto afterValueQuoted;
        case State::kSelfClosingStartTag:
            goto selfClosing;
        default:
            return p;
    }
data:
    for (;;) {
        p = findStopOrHigh<'<', '&', '\0', '\r'>(p, end_);
        if (p == end_) {
            return p;
        }
        if (*p == '<') {
            emitRun(p);
            lessThanOffset_ = at(p);
            ++p;
            TORV_HTML5_GO(kTagOpen, tagOpen);
        }
        if (*p == '&') {
            if (Ptr next = quickReference<false>(p)) {
                p = next;
                continue;
            }
            emitRun(p);
            return startReference(p, State::kData);
        }
        p = textSpecial(p, false);
        if (stalled_) {
            return p;
        }
    }
tagOpen:
    if (isAsciiAlpha(*p)) {
        beginTag(false);
        state_ = State::kTagName;
        goto tagName;
    }
    if (*p == '!') {
        state_ = State::kMarkupDeclarationOpen;
        return p + 1;
    }
    if (*p == '/') {
        ++p;
        TORV_HTML5_GO(kEndTagOpen, endTagOpen);
    }
    if (*p == '?') {
        tokenStart_ = lessThanOffset_;
        arena_.clear();
        beginField(p);
        state_ = State::kBogusComment;
        return p;
    }
    emitLiteral(kLessThan, 1, lessThanOffset_, at(p));
    runBegin_ = p;
    state_ = State::kData;
    goto data;
endTagOpen:
    if (isAsciiAlpha(*p)) {
        beginTag(true);
        state_ = State::kTagName;
        goto tagName;
    }
    if (*p == '>') {
        ++p;
        runBegin_ = p;
        TORV_HTML5_GO(kData, data);
    }
    tokenStart_ = lessThanOffset_;
    arena_.clear();
    beginField(p);
    state_ = State::kBogusComment;
    return p;
tagName:
    for (;;) {
        p = copyName<false>(p);
        if (p == end_) {
            return p;
        }
        const uint8_t byte = *p;
        if (isWhitespace(byte) || byte == '/' || byte == '>') {
            tagNameLength_ = arena_.size();
            ++p;
            if (byte == '>') {
                TORV_HTML5_AFTER_TAG(p);
            }
            if (byte == '/') {
                TORV_HTML5_GO(kSelfClosingStartTag, selfClosing);
            }
            TORV_HTML5_GO(kBeforeAttributeName, beforeAttributeName);
        }
        p = appendCharacter(arena_, p, true);
        if (stalled_) {
            return p;
        }
    }
beforeAttributeName:
    while (isWhitespace(*p)) {
        if (++p == end_) {
            return p;
        }
    }
    if (*p == '/') {
        ++p;
        TORV_HTML5_GO(kSelfClosingStartTag, selfClosing);
    }
    if (*p == '>') {
        TORV_HTML5_AFTER_TAG(p + 1);
    }
    if (!startAttribute(p)) {
        return p;
    }
    state_ = State::kAttributeName;
    if (*p == '=') {
        append(arena_, p, 1);
        if (++p == end_) {
            return p;
        }
    }
attributeName:
    for (;;) {
        p = copyName<true>(p);
        if (p == end_) {
            return p;
        }
        const uint8_t byte = *p;
        if (byte == '=') {
            finishAttributeName(p);
            ++p;
            TORV_HTML5_GO(kBeforeAttributeValue, beforeAttributeValue);
        }
        if (isWhitespace(byte) || byte == '/' || byte == '>') {
            finishAttributeName(p);
            state_ = State::kAfterAttributeName;
            goto afterAttributeName;
        }
        p = appendCharacter(arena_, p, true);
        if (stalled_) {
            return p;
        }
    }
afterAttributeName:
    while (isWhitespace(*p)) {
        if (++p == end_) {
            return p;
        }
    }
    if (*p == '/') {
        ++p;
        TORV_HTML5_GO(kSelfClosingStartTag, selfClosing);
    }
    if (*p == '=') {
        ++p;
        TORV_HTML5_GO(kBeforeAttributeValue, beforeAttributeValue);
    }
    if (*p == '>') {
        TORV_HTML5_AFTER_TAG(p + 1);
    }
    if (!startAttribute(p)) {
        return p;
    }
    state_ = State::kAttributeName;
    goto attributeName;
beforeAttributeValue:
    while (isWhitespace(*p)) {
        if (++p == end_) {
            return p;
        }
    }
    if (*p == '"') {
        ++p;
        beginField(p);
        TORV_HTML5_GO(kAttributeValueDoubleQuoted, doubleQuoted);
    }
    if (*p == '\'') {
        ++p;
        beginField(p);
        TORV_HTML5_GO(kAttributeValueSingleQuoted, singleQuoted);
    }
    if (*p == '>') {
        TORV_HTML5_AFTER_TAG(p + 1);
    }
    beginField(p);
    state_ = State::kAttributeValueUnquoted;
    goto unquoted;
doubleQuoted:
    for (;;) {
        p = findStopOrHigh<'"', '&', '\0', '\r'>(p, end_);
        if (p == end_) {
            return p;
        }
        if (*p == '"') {
            finishValue(p, p + 1);
            ++p;
            TORV_HTML5_GO(kAfterAttributeValueQuoted, afterValueQuoted);
        }
        if (*p == '&') {
            if (Ptr next = quickReference<true>(p)) {
                p = next;
                continue;
            }
            breakField(p);
            return startReference(p, State::kAttributeValueDoubleQuoted);
        }
        p = fieldSpecial(p);
        if (stalled_) {
            return p;
        }
    }
singleQuoted:
    for (;;) {
        p = findStopOrHigh<'\'', '&', '\0', '\r'>(p, end_);
        if (p == end_) {
            return p;
        }
        if (*p == '\'') {
            finishValue(p, p + 1);
            ++p;
            TORV_HTML5_GO(kAfterAttributeValueQuoted, afterValueQuoted);
        }
        if (*p == '&') {
            if (Ptr next = quickReference<true>(p)) {
                p = next;
                continue;
            }
            breakField(p);
            return startReference(p, State::kAttributeValueSingleQuoted);
        }
        p = fieldSpecial(p);
        if (stalled_) {
            return p;
        }
    }
unquoted:
    for (;;) {
        p = findStopOrHigh<'\t', '\n', '\f', '\r', ' ', '&', '>', '\0'>(p, end_);
        if (p == end_) {
            return p;
        }
        const uint8_t byte = *p;
        if (isWhitespace(byte)) {
            finishValue(p, p);
            ++p;
            TORV_HTML5_GO(kBeforeAttributeName, beforeAttributeName);
        }
        if (byte == '>') {
            finishValue(p, p);
            TORV_HTML5_AFTER_TAG(p + 1);
        }
        if (byte == '&') {
            if (Ptr next = quickReference<true>(p)) {
                p = next;
                continue;
            }
            breakField(p);
            return startReference(p, State::kAttributeValueUnquoted);
        }
        p = fieldSpecial(p);
        if (stalled_) {
            return p;
        }
    }
afterValueQuoted:
    if (isWhitespace(*p)) {
        ++p;
        TORV_HTML5_GO(kBeforeAttributeName, beforeAttributeName);
    }
    if (*p == '/') {
        ++p;
        TORV_HTML5_GO(kSelfClosingStartTag, selfClosing);
    }
    if (*p == '>') {
        TORV_HTML5_AFTER_TAG(p + 1);
    }
    state_ = State::kBeforeAttributeName;
    goto beforeAttributeName;
selfClosing:
    if (*p == '>') {
        selfClosing_ = true;
        TORV_HTML5_AFTER_TAG(p + 1);
    }
    state_ = State::kBeforeAttributeName;
    goto beforeAttributeName;
#undef TORV_HTML5_GO
#undef TORV_HTML5_AFTER_TAG
}

// Bogus comments, the markup declaration open state and the comment states. The comment's data
// is read as a field that also takes the dashes (and "--!") that may end it; the states that
// hold such characters say how many, and the end of the comment leaves them off.
template <class Sink>
TORV_HTML5_INLINE auto Tokenizer<Sink>::commentStep(Ptr p) -> Ptr {
    switch (state_) {
        case State::kBogusComment:
            for (;;) {
                p = findStopOrHigh<'>', '\0', '\r'>(p, end_);
                if (p == end_) {
                    return p;
                }
                if (*p == '>') {
                    emitComment(p, at(p + 1), 0);
                    runBegin_ = p + 1;
                    return p + 1;
                }
                p = fieldSpecial(p);
                if (stalled_) {
                    return p;
                }
            }
        case State::kMarkupDeclarationOpen: {
            tokenStart_ = lessThanOffset_;
            const int dashes = spells(p, "--", 2, false);
            if (dashes == 1) {
                arena_.clear();
                beginField(p + 2);
                state_ = State::kCommentStart;
                return p + 2;
            }
            const int doctype = spells(p, "doctype", 7, true);
            if (doctype == 1) {
                state_ = State::kDoctype;
                return p + 7;
            }
            const int cdata = spells(p, "[CDATA[", 7, false);
            if (cdata == 1) {
                if (sink_.inForeignContent()) {
                    state_ = State::kCdataSection;
                    runBegin_ = p + 7;
                    return p + 7;
                }
                arena_.clear();
                beginField(p);
                state_ = State::kBogusComment;
                return p + 7;
            }
            if (dashes < 0 || doctype < 0 || cdata < 0) {
                stalled_ = true;
                return p;
            }
            arena_.clear();
            beginField(p);
            state_ = State::kBogusComment;
            return p;
        }
        case State::kCommentStart:
            if (*p == '-') {
                state_ = State::kCommentStartDash;
                return p + 1;
            }
            if (*p == '>') {
                emitComment(p, at(p + 1), 0);
                runBegin_ = p + 1;
                return p + 1;
            }
            state_ = State::kComment;
            return p;
        case State::kCommentStartDash:
            if (*p == '-') {
                state_ = State::kCommentEnd;
                return p + 1;
            }
            if (*p == '>') {
                emitComment(p, at(p + 1), 1);
                runBegin_ = p + 1;
                return p + 1;
            }
            state_ = State::kComment;
            return p;
        case State::kComment:
            for (;;) {
                p = findStopOrHigh<'<', '-', '\0', '\r'>(p, end_);
                if (p == end_) {
                    return p;
                }
                if (*p == '<') {
                    state_ = State::kCommentLessThanSign;
                    return p + 1;
                }
                if (*p == '-') {
                    state_ = State::kCommentEndDash;
                    return p + 1;
                }
                p = fieldSpecial(p);
                if (stalled_) {
                    return p;
                }
            }
        case State::kCommentLessThanSign:
            if (*p == '!') {
                state_ = State::kCommentLessThanSignBang;
                return p + 1;
            }
            if (*p == '<') {
                return p + 1;
            }
            state_ = State::kComment;
            return p;
        case State::kCommentLessThanSignBang:
            if (*p == '-') {
                state_ = State::kCommentLessThanSignBangDash;
                return p + 1;
            }
            state_ = State::kComment;
            return p;
        case State::kCommentLessThanSignBangDash:
            if (*p == '-') {
                state_ = State::kCommentLessThanSignBangDashDash;
                return p + 1;
            }
            state_ = State::kCommentEndDash;
            return p;
        case State::kCommentLessThanSignBangDashDash:
            state_ = State::kCommentEnd;
            return p;
        case State::kCommentEndDash:
            if (*p == '-') {
                state_ = State::kCommentEnd;
                return p + 1;
            }
            state_ = State::kComment;
            return p;
        case State::kCommentEnd:
            if (*p == '>') {
                emitComment(p, at(p + 1), 2);
                runBegin_ = p + 1;
                return p + 1;
            }
            if (*p == '!') {
                state_ = State::kCommentEndBang;
                return p + 1;
            }
            if (*p == '-') {
                return p + 1;
            }
            state_ = State::kComment;
            return p;
        case State::kCommentEndBang:
            if (*p == '-') {
                state_ = State::kCommentEndDash;
                return p + 1;
            }
            if (*p == '>') {
                emitComment(p, at(p + 1), 3);
                runBegin_ = p + 1;
                return p + 1;
            }
            state_ = State::kComment;
            return p;
        default:
            break;
    }
    return p;
}

// DOCTYPE through bogus DOCTYPE.
template <class Sink>
TORV_HTML5_INLINE auto Tokenizer<Sink>::doctypeStep(Ptr p) -> Ptr {
    using detail::isWhitespace;
    // A quoted identifier starts; the quote is at p.
    const auto openIdentifier = [this](Ptr at, bool system) {
        if (system) {
            hasSystemId_ = true;
            systemId_.clear();
            state_ = *at == '"' ? State::kDoctypeSystemIdentifierDoubleQuoted
                                : State::kDoctypeSystemIdentifierSingleQuoted;
        } else {
            hasPublicId_ = true;
            publicId_.clear();
            state_ = *at == '"' ? State::kDoctypePublicIdentifierDoubleQuoted
                                : State::kDoctypePublicIdentifierSingleQuoted;
        }
        return at + 1;
    };
    const auto bogus = [this](Ptr at, bool quirks) {
        forceQuirks_ = forceQuirks_ || quirks;
        state_ = State::kBogusDoctype;
        return at;
    };
    switch (state_) {
        case State::kDoctype:
            state_ = State::kBeforeDoctypeName;
            return isWhitespace(*p) ? p + 1 : p;
        case State::kBeforeDoctypeName:
            while (isWhitespace(*p)) {
                if (++p == end_) {
                    return p;
                }
            }
            newDoctype();
            if (*p == '>') {
                forceQuirks_ = true;
                return emitDoctypeAfter(p + 1);
            }
            hasDoctypeName_ = true;
            state_ = State::kDoctypeName;
            return appendCharacter(doctypeName_, p, true);
        case State::kDoctypeName:
            while (p != end_) {
                if (isWhitespace(*p)) {
                    state_ = State::kAfterDoctypeName;
                    return p + 1;
                }
                if (*p == '>') {
                    return emitDoctypeAfter(p + 1);
                }
                p = appendCharacter(doctypeName_, p, true);
                if (stalled_) {
                    return p;
                }
            }
            return p;
        case State::kAfterDoctypeName: {
            while (isWhitespace(*p)) {
                if (++p == end_) {
                    return p;
                }
            }
            if (*p == '>') {
                return emitDoctypeAfter(p + 1);
            }
            const int isPublic = spells(p, "public", 6, true);
            if (isPublic == 1) {
                state_ = State::kAfterDoctypePublicKeyword;
                return p + 6;
            }
            const int isSystem = spells(p, "system", 6, true);
            if (isSystem == 1) {
                state_ = State::kAfterDoctypeSystemKeyword;
                return p + 6;
            }
            if (isPublic < 0 || isSystem < 0) {
                stalled_ = true;
                return p;
            }
            return bogus(p, true);
        }
        case State::kAfterDoctypePublicKeyword:
        case State::kAfterDoctypeSystemKeyword: {
            const bool system = state_ == State::kAfterDoctypeSystemKeyword;
            if (isWhitespace(*p)) {
                state_ = system ? State::kBeforeDoctypeSystemIdentifier
                                : State::kBeforeDoctypePublicIdentifier;
                return p + 1;
            }
            if (*p == '"' || *p == '\'') {
                return openIdentifier(p, system);
            }
            if (*p == '>') {
                forceQuirks_ = true;
                return emitDoctypeAfter(p + 1);
            }
            return bogus(p, true);
        }
        case State::kBeforeDoctypePublicIdentifier:
        case State::kBeforeDoctypeSystemIdentifier: {
            while (isWhitespace(*p)) {
                if (++p == end_) {
                    return p;
                }
            }
            if (*p == '"' || *p == '\'') {
                return openIdentifier(p, state_ == State::kBeforeDoctypeSystemIdentifier);
            }
            if (*p == '>') {
                forceQuirks_ = true;
                return emitDoctypeAfter(p + 1);
            }
            return bogus(p, true);
        }
        case State::kDoctypePublicIdentifierDoubleQuoted:
        case State::kDoctypePublicIdentifierSingleQuoted:
        case State::kDoctypeSystemIdentifierDoubleQuoted:
        case State::kDoctypeSystemIdentifierSingleQuoted: {
            const bool system = state_ >= State::kDoctypeSystemIdentifierDoubleQuoted;
            const uint8_t quote = state_ == State::kDoctypePublicIdentifierDoubleQuoted ||
                                          state_ == State::kDoctypeSystemIdentifierDoubleQuoted
                                      ? '"'
                                      : '\'';
            ByteBuffer &identifier = system ? systemId_ : publicId_;
            while (p != end_) {
                if (*p == quote) {
                    state_ = system ? State::kAfterDoctypeSystemIdentifier
                                    : State::kAfterDoctypePublicIdentifier;
                    return p + 1;
                }
                if (*p == '>') {
                    forceQuirks_ = true;
                    return emitDoctypeAfter(p + 1);
                }
                p = appendCharacter(identifier, p, false);
                if (stalled_) {
                    return p;
                }
            }
            return p;
        }
        case State::kAfterDoctypePublicIdentifier:
            if (isWhitespace(*p)) {
                state_ = State::kBetweenDoctypePublicAndSystemIdentifiers;
                return p + 1;
            }
            if (*p == '>') {
                return emitDoctypeAfter(p + 1);
            }
            if (*p == '"' || *p == '\'') {
                return openIdentifier(p, true);
            }
            return bogus(p, true);
        case State::kBetweenDoctypePublicAndSystemIdentifiers:
            while (isWhitespace(*p)) {
                if (++p == end_) {
                    return p;
                }
            }
            if (*p == '>') {
                return emitDoctypeAfter(p + 1);
            }
            if (*p == '"' || *p == '\'') {
                return openIdentifier(p, true);
            }
            return bogus(p, true);
        case State::kAfterDoctypeSystemIdentifier:
            while (isWhitespace(*p)) {
                if (++p == end_) {
                    return p;
                }
            }
            if (*p == '>') {
                return emitDoctypeAfter(p + 1);
            }
            return bogus(p, false);
        case State::kBogusDoctype: {
            const void *close = memchr(p, '>', static_cast<size_t>(end_ - p));
            if (close == nullptr) {
                return end_;
            }
            return emitDoctypeAfter(static_cast<Ptr>(close) + 1);
        }
        default:
            break;
    }
    return p;
}

// The character reference states. The bytes of the reference gather in reference_, so that a
// reference cut by the end of a piece is decided as one.
template <class Sink>
TORV_HTML5_INLINE auto Tokenizer<Sink>::referenceStep(Ptr p) -> Ptr {
    using detail::isAsciiAlphanumeric;
    switch (state_) {
        case State::kCharacterReference:
            if (isAsciiAlphanumeric(*p)) {
                state_ = State::kNamedCharacterReference;
                return p;
            }
            if (*p == '#') {
                reference_[referenceLength_++] = '#';
                state_ = State::kNumericCharacterReference;
                return p + 1;
            }
            return keepReferenceAsText(p);
        case State::kNamedCharacterReference:
            while (isAsciiAlphanumeric(*p) && referenceLength_ - 1 < kLongestReferenceRun) {
                reference_[referenceLength_++] = static_cast<char>(*p);
                if (++p == end_) {
                    return p;
                }
            }
            return finishNamedReference(p, *p);
        case State::kNumericCharacterReference:
            if (*p == 'x' || *p == 'X') {
                reference_[referenceLength_++] = static_cast<char>(*p);
                state_ = State::kHexadecimalCharacterReferenceStart;
                return p + 1;
            }
            state_ = State::kDecimalCharacterReferenceStart;
            return p;
        case State::kHexadecimalCharacterReferenceStart:
            if (detail::isAsciiHexDigit(*p)) {
                state_ = State::kHexadecimalCharacterReference;
                return p;
            }
            return keepReferenceAsText(p);
        case State::kDecimalCharacterReferenceStart:
            if (detail::isAsciiDigit(*p)) {
                state_ = State::kDecimalCharacterReference;
                return p;
            }
            return keepReferenceAsText(p);
        case State::kHexadecimalCharacterReference:
            for (; p != end_; ++p) {
                const uint8_t byte = *p;
                if (detail::isAsciiDigit(byte)) {
                    addDigit(byte - '0', 16);
                } else if (detail::isAsciiHexDigit(byte)) {
                    addDigit((byte | 0x20) - 'a' + 10, 16);
                } else {
                    return finishNumericReference(byte == ';' ? p + 1 : p);
                }
            }
            return p;
        case State::kDecimalCharacterReference:
            for (; p != end_; ++p) {
                const uint8_t byte = *p;
                if (!detail::isAsciiDigit(byte)) {
                    return finishNumericReference(byte == ';' ? p + 1 : p);
                }
                addDigit(byte - '0', 10);
            }
            return p;
        default:
            break;
    }
    return p;
}

// The end of the input in each state.
template <class Sink>
void Tokenizer<Sink>::endOfFile() {
    const uint64_t end = streamLength_;
    Ptr p = end_;
    switch (state_) {
        case State::kTagOpen:
        case State::kRcdataLessThanSign:
        case State::kRawtextLessThanSign:
        case State::kScriptDataLessThanSign:
        case State::kScriptDataEscapedLessThanSign:
            emitLiteral(kLessThan, 1, lessThanOffset_, end);
            break;
        case State::kEndTagOpen:
        case State::kRcdataEndTagOpen:
        case State::kRawtextEndTagOpen:
        case State::kScriptDataEndTagOpen:
        case State::kScriptDataEscapedEndTagOpen:
            emitLiteral(kLessThanSolidus, 2, lessThanOffset_, end);
            break;
        case State::kRcdataEndTagName:
        case State::kRawtextEndTagName:
        case State::kScriptDataEndTagName:
        case State::kScriptDataEscapedEndTagName:
            emitLiteral(temporary_.data(), temporary_.size(), lessThanOffset_, end);
            break;
        case State::kCdataSectionBracket:
            emitLiteral(kBrackets, 1, lessThanOffset_, end);
            break;
        case State::kCdataSectionEnd:
            emitLiteral(kBrackets, 2, lessThanOffset_, end);
            break;
        case State::kMarkupDeclarationOpen:
            tokenStart_ = lessThanOffset_;
            arena_.clear();
            beginField(p);
            emitComment(p, end, 0);
            break;
        case State::kBogusComment:
        case State::kCommentStart:
        case State::kComment:
        case State::kCommentLessThanSign:
        case State::kCommentLessThanSignBang:
            emitComment(p, end, 0);
            break;
        case State::kCommentStartDash:
        case State::kCommentEndDash:
        case State::kCommentLessThanSignBangDash:
            emitComment(p, end, 1);
            break;
        case State::kCommentEnd:
        case State::kCommentLessThanSignBangDashDash:
            emitComment(p, end, 2);
            break;
        case State::kCommentEndBang:
            emitComment(p, end, 3);
            break;
        case State::kDoctype:
        case State::kBeforeDoctypeName:
            newDoctype();
            forceQuirks_ = true;
            emitDoctype(end);
            break;
        case State::kDoctypeName:
        case State::kAfterDoctypeName:
        case State::kAfterDoctypePublicKeyword:
        case State::kBeforeDoctypePublicIdentifier:
        case State::kDoctypePublicIdentifierDoubleQuoted:
        case State::kDoctypePublicIdentifierSingleQuoted:
        case State::kAfterDoctypePublicIdentifier:
        case State::kBetweenDoctypePublicAndSystemIdentifiers:
        case State::kAfterDoctypeSystemKeyword:
        case State::kBeforeDoctypeSystemIdentifier:
        case State::kDoctypeSystemIdentifierDoubleQuoted:
        case State::kDoctypeSystemIdentifierSingleQuoted:
        case State::kAfterDoctypeSystemIdentifier:
            forceQuirks_ = true;
            emitDoctype(end);
            break;
        case State::kBogusDoctype:
            emitDoctype(end);
            break;
        case State::kCharacterReference:
        case State::kNumericCharacterReference:
        case State::kHexadecimalCharacterReferenceStart:
        case State::kDecimalCharacterReferenceStart:
            keepReferenceAsText(p);
            break;
        case State::kNamedCharacterReference:
            finishNamedReference(p, -1);
            break;
        case State::kHexadecimalCharacterReference:
        case State::kDecimalCharacterReference:
            finishNumericReference(p);
            break;
        default:
            // Text has gone out already; a tag cut by the end of the input is dropped.
            break;
    }
    if (!failed_) {
        sink_.endOfFile();
    }
}

} // namespace torv::html5
