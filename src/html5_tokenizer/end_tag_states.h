// The states of Tokenizer<Sink> after "<" in RCDATA, RAWTEXT and script data, which tell an end
// tag from text. Included by tokenizer_machine.h.
#pragma once

namespace torv::html5 {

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

} // namespace torv::html5
