// What the end of the input does in each state of Tokenizer<Sink>. Included by
// tokenizer_machine.h.
#pragma once

namespace torv::html5 {

// The end of the input in each state.
template <class Sink>
void Tokenizer<Sink>::endOfFile() {
    // The length of the whole stream is the end offset for whatever is emitted below, while p
    // marks the same place in the last piece.
    const uint64_t end = streamLength_;
    Ptr p = end_;
    switch (state_) {
        case State::kTagOpen:
        case State::kRcdataLessThanSign:
        case State::kRawtextLessThanSign:
        case State::kScriptDataLessThanSign:
        case State::kScriptDataEscapedLessThanSign:
            // The "<" was held back until the next byte could decide its meaning. No byte follows,
            // so it goes out as text, starting at the offset saved when it was met.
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
            // temporary_ holds the "</" and the letters after it, as endTagStep() gathered them.
            // An end tag cut short, such as "</scr" in a script, therefore comes out as text.
            emitLiteral(temporary_.data(), temporary_.size(), lessThanOffset_, end);
            break;
        case State::kCdataSectionBracket:
            // The held brackets, one here and two in the next case, turn out to be text.
            // lessThanOffset_ serves as their start offset.
            emitLiteral(kBrackets, 1, lessThanOffset_, end);
            break;
        case State::kCdataSectionEnd:
            emitLiteral(kBrackets, 2, lessThanOffset_, end);
            break;
        case State::kMarkupDeclarationOpen:
            // The input stopped before the kind of declaration was settled, so no comment has been
            // set up yet. The start, the arena and a field beginning at the very end are prepared
            // here, which gives an empty comment.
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
            // The last argument is the number of trailing bytes that belong to an unfinished
            // comment end rather than to the text: 0 here, 1 for "-", 2 for "--" and 3 for "--!".
            // So "<!--a--" gives the comment "a".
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
            // These two states come before doctypeStep() begins the DOCTYPE. Without this call the
            // fields of an earlier one could be emitted again.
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
            // The DOCTYPE has been begun, so what was gathered is kept, and quirks are forced even
            // when the name is complete, as in "<!DOCTYPE html".
            forceQuirks_ = true;
            emitDoctype(end);
            break;
        case State::kBogusDoctype:
            // The flag is left alone, because quirks were already decided on the way into the
            // bogus state.
            emitDoctype(end);
            break;
        case State::kCharacterReference:
        case State::kNumericCharacterReference:
        case State::kHexadecimalCharacterReferenceStart:
        case State::kDecimalCharacterReferenceStart:
            // Not one digit or letter of the reference was accepted, so "&", "&#" or "&#x" stays
            // text.
            keepReferenceAsText(p);
            break;
        case State::kNamedCharacterReference:
            // The second argument is the byte after the name; -1 says there is none and cannot be
            // confused with a byte value.
            finishNamedReference(p, -1);
            break;
        case State::kHexadecimalCharacterReference:
        case State::kDecimalCharacterReference:
            finishNumericReference(p);
            // The digits read so far are finished in the same way as when a byte other than ";"
            // follows them.
            break;
        default:
            // Text has gone out already; a tag cut by the end of the input is dropped.
            break;
    }
    // The sink hears of the end after the last token, and not at all once the tokenizer has
    // failed.
    if (!failed_) {
        sink_.endOfFile();
    }
}

} // namespace torv::html5
