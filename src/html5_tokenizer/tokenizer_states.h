// The states of the HTML standard's tokenizer ("Tokenization"), by the names of its sections.
// The states whose characters go out as text as they are read come first, so that one compare
// tells them apart from the states that hold a token or a few characters back.
#pragma once

#include "tokens.h"

#include <cstdint>

namespace torv::html5::detail {

enum class State : uint8_t {
    kData,
    kRcdata,
    kRawtext,
    kScriptData,
    kPlaintext,
    kCdataSection,
    kScriptDataEscapeStart,
    kScriptDataEscapeStartDash,
    kScriptDataEscaped,
    kScriptDataEscapedDash,
    kScriptDataEscapedDashDash,
    kScriptDataDoubleEscapeStart,
    kScriptDataDoubleEscaped,
    kScriptDataDoubleEscapedDash,
    kScriptDataDoubleEscapedDashDash,
    kScriptDataDoubleEscapedLessThanSign,
    kScriptDataDoubleEscapeEnd, // the last state of text
    kTagOpen,
    kEndTagOpen,
    kTagName,
    kRcdataLessThanSign,
    kRcdataEndTagOpen,
    kRcdataEndTagName,
    kRawtextLessThanSign,
    kRawtextEndTagOpen,
    kRawtextEndTagName,
    kScriptDataLessThanSign,
    kScriptDataEndTagOpen,
    kScriptDataEndTagName,
    kScriptDataEscapedLessThanSign,
    kScriptDataEscapedEndTagOpen,
    kScriptDataEscapedEndTagName,
    kBeforeAttributeName,
    kAttributeName,
    kAfterAttributeName,
    kBeforeAttributeValue,
    kAttributeValueDoubleQuoted,
    kAttributeValueSingleQuoted,
    kAttributeValueUnquoted,
    kAfterAttributeValueQuoted,
    kSelfClosingStartTag,
    kBogusComment,
    kMarkupDeclarationOpen,
    kCommentStart,
    kCommentStartDash,
    kComment,
    kCommentLessThanSign,
    kCommentLessThanSignBang,
    kCommentLessThanSignBangDash,
    kCommentLessThanSignBangDashDash,
    kCommentEndDash,
    kCommentEnd,
    kCommentEndBang,
    kDoctype,
    kBeforeDoctypeName,
    kDoctypeName,
    kAfterDoctypeName,
    kAfterDoctypePublicKeyword,
    kBeforeDoctypePublicIdentifier,
    kDoctypePublicIdentifierDoubleQuoted,
    kDoctypePublicIdentifierSingleQuoted,
    kAfterDoctypePublicIdentifier,
    kBetweenDoctypePublicAndSystemIdentifiers,
    kAfterDoctypeSystemKeyword,
    kBeforeDoctypeSystemIdentifier,
    kDoctypeSystemIdentifierDoubleQuoted,
    kDoctypeSystemIdentifierSingleQuoted,
    kAfterDoctypeSystemIdentifier,
    kBogusDoctype,
    kCdataSectionBracket,
    kCdataSectionEnd,
    kCharacterReference,
    kNamedCharacterReference,
    kNumericCharacterReference,
    kHexadecimalCharacterReferenceStart,
    kDecimalCharacterReferenceStart,
    kHexadecimalCharacterReference,
    kDecimalCharacterReference,
};

constexpr bool isTextState(State state) {
    return state <= State::kScriptDataDoubleEscapeEnd;
}

constexpr State stateOf(TokenizerState state) {
    switch (state) {
        case TokenizerState::kRcdata:
            return State::kRcdata;
        case TokenizerState::kRawtext:
            return State::kRawtext;
        case TokenizerState::kScriptData:
            return State::kScriptData;
        case TokenizerState::kPlaintext:
            return State::kPlaintext;
        case TokenizerState::kCdataSection:
            return State::kCdataSection;
        case TokenizerState::kData:
            break;
    }
    return State::kData;
}

// The characters of the HTML standard's tokenizer as bytes of ASCII. A CR is whitespace
// wherever the standard tests for it: the input stream turns it into a LF.
constexpr bool isAsciiAlpha(uint8_t byte) {
    return static_cast<uint8_t>((byte | 0x20) - 'a') < 26;
}
constexpr bool isAsciiUpper(uint8_t byte) {
    return static_cast<uint8_t>(byte - 'A') < 26;
}
constexpr bool isAsciiDigit(uint8_t byte) {
    return static_cast<uint8_t>(byte - '0') < 10;
}
constexpr bool isAsciiAlphanumeric(uint8_t byte) {
    return isAsciiAlpha(byte) || isAsciiDigit(byte);
}
constexpr bool isAsciiHexDigit(uint8_t byte) {
    return isAsciiDigit(byte) || static_cast<uint8_t>((byte | 0x20) - 'a') < 6;
}
constexpr uint8_t toAsciiLower(uint8_t byte) {
    return isAsciiUpper(byte) ? static_cast<uint8_t>(byte + 0x20) : byte;
}
constexpr bool isWhitespace(uint8_t byte) {
    return byte == ' ' || byte == '\n' || byte == '\t' || byte == '\f' || byte == '\r';
}

// The bytes a tag or attribute name takes as they are (but for the case of letters): printable
// ASCII other than "/" and ">".
struct NameByteTable {
    uint8_t bytes[256];
};
constexpr NameByteTable nameByteTable() {
    NameByteTable table{};
    for (unsigned byte = 0x21; byte < 0x7f; ++byte) {
        table.bytes[byte] = byte != '/' && byte != '>' ? 1 : 0;
    }
    return table;
}
inline constexpr NameByteTable kNameByteTable = nameByteTable();
inline constexpr const uint8_t *kNameBytes = kNameByteTable.bytes;

} // namespace torv::html5::detail
