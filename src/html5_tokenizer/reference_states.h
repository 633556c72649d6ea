// The character reference states of Tokenizer<Sink>. Included by tokenizer_machine.h.
#pragma once

namespace torv::html5 {

// The character reference states. The bytes of the reference gather in reference_, so that a
// reference cut by the end of a piece is decided as one.
template <class Sink>
TORV_HTML5_INLINE auto Tokenizer<Sink>::referenceStep(Ptr p) -> Ptr {
    using detail::isAsciiAlphanumeric;
    switch (state_) {
        case State::kCharacterReference:
            // The byte is not consumed, so the named state stores it as the first of the name.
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
            // The - 1 leaves out the byte that stands before the name in reference_. The limit
            // bounds what is written to the buffer; a longer run is decided with the bytes
            // gathered so far.
            while (isAsciiAlphanumeric(*p) && referenceLength_ - 1 < kLongestReferenceRun) {
                reference_[referenceLength_++] = static_cast<char>(*p);
                if (++p == end_) {
                    return p;
                }
            }
            return finishNamedReference(p, *p);
        case State::kNumericCharacterReference:
            if (*p == 'x' || *p == 'X') {
                // The "x" or "X" is stored as written, so the reference can be given back
                // unchanged if it turns out to be text.
                reference_[referenceLength_++] = static_cast<char>(*p);
                state_ = State::kHexadecimalCharacterReferenceStart;
                return p + 1;
            }
            state_ = State::kDecimalCharacterReferenceStart;
            return p;
        case State::kHexadecimalCharacterReferenceStart:
            // At least one digit is required: "&#x;" is not a reference and goes back as text.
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
                    // Setting bit 0x20 folds capitals to small letters: "F" is 0x46, becomes 0x66,
                    // and 0x66 - 0x61 + 10 is 15.
                    addDigit((byte | 0x20) - 'a' + 10, 16);
                } else {
                    // A ";" belongs to the reference and is swallowed. Any other byte is left to
                    // be read again in the state the reference came from.
                    return finishNumericReference(byte == ';' ? p + 1 : p);
                }
            }
            // The digits ran to the end of the piece. The value so far is kept in the tokenizer,
            // and the next piece adds to it.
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

} // namespace torv::html5
