// The text states of Tokenizer<Sink>: RCDATA, RAWTEXT, PLAINTEXT, script data with its escaped
// states, and CDATA sections (the data state is with the tag states, in tag_states.h).
// Included by tokenizer_machine.h.
#pragma once

namespace torv::html5 {

// Data, RCDATA, RAWTEXT, PLAINTEXT, script data with its escaped states, CDATA sections.
template <class Sink>
TORV_HTML5_INLINE auto Tokenizer<Sink>::textStep(Ptr p) -> Ptr {
    using detail::isAsciiAlpha;
    using detail::isWhitespace;
    // Each call takes one step: it returns where reading goes on and leaves the next state in
    // state_. A case that returns p unmoved has only changed the state, and the same byte is then
    // read again there. The cases without a loop read *p with no test against end_, so there must
    // be a byte at p.
    switch (state_) {
        case State::kRcdata:
            for (;;) {
                // Bytes passed over stay in the open run from runBegin_ and go out later as one
                // view, which is why reaching end_ emits nothing here.
                p = findStopOrHigh<'<', '&', '\0', '\r'>(p, end_);
                if (p == end_) {
                    return p;
                }
                if (*p == '<') {
                    // The run closes before "<", which may turn out to be markup. Its stream
                    // offset is kept because beginTag takes the token's start from it.
                    emitRun(p);
                    lessThanOffset_ = at(p);
                    state_ = State::kRcdataLessThanSign;
                    return p + 1;
                }
                if (*p == '&') {
                    // Null means only that the piece ended inside the reference. In "a & b" the
                    // result is p + 1 and the "&" stays in the run.
                    if (Ptr next = quickReference<false>(p)) {
                        p = next;
                        continue;
                    }
                    emitRun(p);
                    return startReference(p, State::kRcdata);
                }
                p = textSpecial(p, true);
                // A stall leaves p on a CR or a cut UTF-8 sequence. Without this return the scan
                // would stop at the same byte forever.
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
                    // Both states share the scan, so state_ still tells which of them met the "<".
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
                // No byte leads out of this state: "<" and "&" are plain text here.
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
                    // This field now holds the offset of the first "]", so that the brackets can
                    // still be emitted with the right source span.
                    lessThanOffset_ = at(p);
                    state_ = State::kCdataSectionBracket;
                    return p + 1;
                }
                // With false, a NUL goes to the sink's nullCharacter instead of becoming U+FFFD.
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
            // The "]" was left out of the run and may lie in an earlier piece, so it goes out from
            // a constant. The run restarts at p, which the section state reads again in case it is
            // a CR or NUL.
            emitLiteral(kBrackets, 1, lessThanOffset_, at(p));
            runBegin_ = p;
            state_ = State::kCdataSection;
            return p;
        case State::kCdataSectionEnd:
            if (*p == ']') {
                // Only the last two brackets can close the section. For "]]]>" starting at offset
                // 10, the first goes out as 10 to 11, the pair now starts at 11, and ">" then ends
                // the section.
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
            // The dashes stay in the run; only the state counts them. The second leads straight to
            // the dash-dash state, so a ">" right after it already returns to plain script data.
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
                // Further dashes keep this state, so "--->" ends the escape just as "-->" does.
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
            // After a single dash ">" is ordinary text and lands here too. The byte is read again
            // so that a CR, NUL or non-ASCII byte reaches textSpecial.
            state_ = State::kScriptDataEscaped;
            return p;
        case State::kScriptDataDoubleEscapeStart:
        case State::kScriptDataDoubleEscapeEnd: {
            const uint8_t byte = *p;
            if (isWhitespace(byte) || byte == '/' || byte == '>') {
                // The length must be exactly 6: "scripts" fills the buffer to 7 and fails.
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
                    // Setting bit 0x20 lowercases a letter, so "SCRIPT" matches too.
                    scriptBuffer_[scriptBufferLength_++] = static_cast<char>(byte | 0x20);
                }
                return p + 1;
            }
            // Any other byte, as in "script1", means the word doesn't count, and the state from
            // before it comes back.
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
                    // Unlike in the escaped state, the run isn't cut and no offset is kept: no tag
                    // can start here, so "<" is text in any case.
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
            // This leaves both levels of escape at once, without a closing "script" word.
            if (*p == '>' && state_ == State::kScriptDataDoubleEscapedDashDash) {
                state_ = State::kScriptData;
                return p + 1;
            }
            state_ = State::kScriptDataDoubleEscaped;
            return p;
        case State::kScriptDataDoubleEscapedLessThanSign:
            if (*p == '/') {
                // Letters left from an earlier word would spoil the comparison when this one ends.
                scriptBufferLength_ = 0;
                state_ = State::kScriptDataDoubleEscapeEnd;
                return p + 1;
            }
            state_ = State::kScriptDataDoubleEscaped;
            return p;
        // Any other state comes back with p and state_ unchanged, so a caller looping on it here
        // would make no progress.
        default:
            break;
    }
    return p;
}

} // namespace torv::html5
