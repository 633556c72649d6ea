// The comment states of Tokenizer<Sink>, with bogus comments and the markup declaration open
// state. Included by tokenizer_machine.h.
#pragma once

namespace torv::html5 {

// Bogus comments, the markup declaration open state and the comment states. The comment's data
// is read as a field that also takes the dashes (and "--!") that may end it; the states that
// hold such characters say how many, and the end of the comment leaves them off.
template <class Sink>
TORV_HTML5_INLINE auto Tokenizer<Sink>::commentStep(Ptr p) -> Ptr {
    // Each case reads from p and returns where reading goes on. Returning p itself after changing
    // state_ leaves the same byte for the new state, which matters when that byte is a stop of its
    // own, such as a zero byte or "<".
    switch (state_) {
        case State::kBogusComment:
            for (;;) {
                p = findStopOrHigh<'>', '\0', '\r'>(p, end_);
                // The input ran out inside the comment: state_ stays, so the next piece carries on
                // here.
                if (p == end_) {
                    return p;
                }
                if (*p == '>') {
                    emitComment(p, at(p + 1), 0);
                    runBegin_ = p + 1;
                    return p + 1;
                }
                // What is left is a zero byte, a carriage return or a byte from 0x80 up;
                // fieldSpecial may stall on it, and then the loop must not go on.
                p = fieldSpecial(p);
                if (stalled_) {
                    return p;
                }
            }
        case State::kMarkupDeclarationOpen: {
            // The token starts at its "<", which lies before p.
            tokenStart_ = lessThanOffset_;
            const int dashes = spells(p, "--", 2, false);
            if (dashes == 1) {
                arena_.clear();
                // The field begins behind the opening dashes, so they are never part of the data.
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
                // Outside foreign content the section is a bogus comment whose field starts at the
                // bracket: "<![CDATA[x]]>" gives the data "[CDATA[x]]".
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
            // A negative answer means the bytes so far fit but are too few, as with "<!-" at the
            // end of a piece. Stalling keeps p in place; going on would make a bogus comment of
            // what may become a real one.
            if (dashes < 0 || doctype < 0 || cdata < 0) {
                stalled_ = true;
                return p;
            }
            arena_.clear();
            beginField(p);
            state_ = State::kBogusComment;
            // p is not passed over, as it may already be the ">": "<!>" is an empty comment.
            return p;
        }
        case State::kCommentStart:
            if (*p == '-') {
                state_ = State::kCommentStartDash;
                return p + 1;
            }
            if (*p == '>') {
                // "<!-->" ends at once: no dash was read into the field, so none is left off.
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
                // "<!--->" has one dash in the field, which is left off, so the data is empty.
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
            // Stays in this state, so in "<<!--" the last "<" is the one that counts.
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
        // The two dashes of an inner "<!--" may also end the comment, so the byte is judged as
        // after any "--": "<!--a<!-->" gives the data "a<!".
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
            // A further dash keeps the state, and only the last two are left off: "<!--a--->"
            // gives "a-".
            if (*p == '-') {
                return p + 1;
            }
            state_ = State::kComment;
            return p;
        case State::kCommentEndBang:
            // The "--!" turns out to be data and this dash starts a new count: "<!--a--!-->" gives
            // "a--!".
            if (*p == '-') {
                state_ = State::kCommentEndDash;
                return p + 1;
            }
            if (*p == '>') {
                // "--!>" ends the comment too, with all three characters left off.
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

} // namespace torv::html5
