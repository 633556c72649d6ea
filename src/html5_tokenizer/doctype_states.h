// The DOCTYPE states of Tokenizer<Sink>. Included by tokenizer_machine.h.
#pragma once

namespace torv::html5 {

// DOCTYPE through bogus DOCTYPE.
template <class Sink>
TORV_HTML5_INLINE auto Tokenizer<Sink>::doctypeStep(Ptr p) -> Ptr {
    using detail::isWhitespace;
    // A quoted identifier starts; the quote is at p.
    const auto openIdentifier = [this](Ptr at, bool system) {
        // The flag is set as soon as the quote is seen, before any byte of the identifier, so an
        // empty identifier as in PUBLIC "" still counts as present. The kind of quote is kept in
        // the state, which is how the closing quote is recognised after a break between pieces.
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
        // Steps over the quote, so the identifier state starts at the first byte of the content.
        // The result may be end_, which that state's loop accepts.
        return at + 1;
    };
    const auto bogus = [this](Ptr at, bool quirks) {
        // The flag can be raised here but not lowered: passing false keeps quirks that were forced
        // earlier. The byte at `at` is not consumed; the bogus state reads it again.
        forceQuirks_ = forceQuirks_ || quirks;
        state_ = State::kBogusDoctype;
        return at;
    };
    switch (state_) {
        case State::kDoctype:
            state_ = State::kBeforeDoctypeName;
            // Whitespace is optional here. In "<!DOCTYPEhtml>" the "h" is left in place and
            // becomes the first letter of the name.
            return isWhitespace(*p) ? p + 1 : p;
        case State::kBeforeDoctypeName:
            // The byte at p is read without a test against end_, so this step has to be entered
            // with at least one byte. When the whitespace runs to the end of the piece, the state
            // stays as it is and the next piece goes on in this loop.
            while (isWhitespace(*p)) {
                if (++p == end_) {
                    return p;
                }
            }
            // The DOCTYPE is begun only once a byte other than whitespace turns up. Until then
            // nothing has been reset, which is why endOfFile() calls newDoctype() itself for this
            // state and the one before it.
            newDoctype();
            if (*p == '>') {
                forceQuirks_ = true;
                return emitDoctypeAfter(p + 1);
            }
            // The state changes before the first character is appended. If that append stalls,
            // work resumes in the name state, which does not call newDoctype() a second time.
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
                // A stall leaves the state alone, so the name is taken up again from the returned
                // position.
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
            // The keyword may be cut by the end of a piece, so spells() has three outcomes: 1 is a
            // match, a negative result is undecided, and anything else is a mismatch. The 6 is the
            // length of either keyword, and also what is skipped on a match.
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
            // With only "pub" at hand neither keyword has matched, but one still may. Stalling at
            // p keeps those bytes for another try; going to the bogus state here would make the
            // result depend on where the input was cut.
            if (isPublic < 0 || isSystem < 0) {
                stalled_ = true;
                return p;
            }
            // Both keywords are ruled out, as in "<!DOCTYPE html foo>". The name gathered so far
            // is kept and quirks are forced.
            return bogus(p, true);
        }
        case State::kAfterDoctypePublicKeyword:
        case State::kAfterDoctypeSystemKeyword: {
            // Taken before state_ is assigned below, since the choice of the next state depends on
            // it.
            const bool system = state_ == State::kAfterDoctypeSystemKeyword;
            if (isWhitespace(*p)) {
                state_ = system ? State::kBeforeDoctypeSystemIdentifier
                                : State::kBeforeDoctypePublicIdentifier;
                return p + 1;
            }
            // The whitespace before the identifier may be missing: PUBLIC"x" opens the identifier
            // straight away.
            if (*p == '"' || *p == '\'') {
                return openIdentifier(p, system);
            }
            // A keyword with no identifier after it still emits the DOCTYPE, but with quirks
            // forced.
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
            // This relies on the order of the State enumeration: both quoted system states must
            // come after both quoted public ones. Reordering them would send bytes to the wrong
            // identifier.
            const bool system = state_ >= State::kDoctypeSystemIdentifierDoubleQuoted;
            const uint8_t quote = state_ == State::kDoctypePublicIdentifierDoubleQuoted ||
                                          state_ == State::kDoctypeSystemIdentifierDoubleQuoted
                                      ? '"'
                                      : '\'';
            ByteBuffer &identifier = system ? systemId_ : publicId_;
            while (p != end_) {
                // Only the kind of quote that opened the identifier closes it, so "it's" in double
                // quotes keeps its apostrophe.
                if (*p == quote) {
                    state_ = system ? State::kAfterDoctypeSystemIdentifier
                                    : State::kAfterDoctypePublicIdentifier;
                    return p + 1;
                }
                // A ">" ends the DOCTYPE even between quotes. For PUBLIC "abc> the public
                // identifier is abc, quirks are forced, and the input after the ">" is no longer
                // part of the DOCTYPE.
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
            // A public identifier with no system identifier is accepted here without forcing
            // quirks.
            if (*p == '>') {
                return emitDoctypeAfter(p + 1);
            }
            // A second quoted string is the system identifier, even with no whitespace between the
            // two, as in PUBLIC "a""b".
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
            // Extra bytes after a complete system identifier do not force quirks, unlike the other
            // ways into the bogus state.
            return bogus(p, false);
        case State::kBogusDoctype: {
            // Quotes have no meaning here; the first ">" ends the DOCTYPE. Without one, the rest
            // of the piece is skipped and the state stays, so the search goes on in the next
            // piece.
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

} // namespace torv::html5
