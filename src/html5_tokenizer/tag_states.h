// The data state and the tag states of Tokenizer<Sink>. Included by tokenizer_machine.h.
#pragma once

namespace torv::html5 {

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
    // Each label below expects p to be at a readable byte, or first tests it against end_.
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
            // The text before the "<" goes out first, and the offset of the "<" is saved before p
            // moves on. Should it turn out to be text, tagOpen, endTagStep() or endOfFile() still
            // needs that offset, perhaps in a later piece.
            emitRun(p);
            lessThanOffset_ = at(p);
            ++p;
            TORV_HTML5_GO(kTagOpen, tagOpen);
        }
        if (*p == '&') {
            // A null result means the reference could not be settled on the spot. The pending text
            // is then emitted before the slow path starts, so that order is kept, and the state
            // passed along is the one to return to.
            if (Ptr next = quickReference<false>(p)) {
                p = next;
                continue;
            }
            emitRun(p);
            return startReference(p, State::kData);
        }
        // What remains is a NUL, a carriage return or a byte outside ASCII.
        p = textSpecial(p, false);
        if (stalled_) {
            return p;
        }
    }
tagOpen:
    // The letter stays unconsumed, so tagName copies it as the first of the name.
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
    // The "?" itself is part of the comment: "<?xml>" gives the comment "?xml".
    if (*p == '?') {
        tokenStart_ = lessThanOffset_;
        arena_.clear();
        beginField(p);
        state_ = State::kBogusComment;
        return p;
    }
    // As in "a < b" or "<3". The "<" was left out of the run that ended before it, so it is
    // emitted by itself, and a new run starts at p, where the data state reads the same byte
    // again.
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
    // "</>" produces nothing at all. Moving runBegin_ past it keeps its bytes out of the next run
    // of text.
    if (*p == '>') {
        ++p;
        runBegin_ = p;
        TORV_HTML5_GO(kData, data);
    }
    // An end tag that does not start with a letter becomes a comment, without its "</": "</3>"
    // gives the comment "3".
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
            // Attribute names are appended to the same arena, so the length of the tag name has to
            // be recorded before the first of them starts.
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
        // copyName() stopped at a byte that does not end the name, so that character is added
        // separately and the loop goes on.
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
    // On false the state has not been changed yet, so the tokenizer is still before the attribute
    // name.
    if (!startAttribute(p)) {
        return p;
    }
    state_ = State::kAttributeName;
    // An "=" in first place is part of the name: "<a =x>" has an attribute called "=x". It must be
    // taken here, since attributeName would read it as the end of an empty name. The state is
    // already set, so a piece ending right after it resumes inside the name.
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
            // The byte that ended the name is not consumed; afterAttributeName decides on it. As p
            // is at a readable byte, no test for the end of the piece is needed.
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
    // Whitespace may stand between a name and its "=", so "a = b" is one attribute with a value.
    if (*p == '=') {
        ++p;
        TORV_HTML5_GO(kBeforeAttributeValue, beforeAttributeValue);
    }
    if (*p == '>') {
        TORV_HTML5_AFTER_TAG(p + 1);
    }
    // Another name begins, so the attribute before it has no value, like "b" in "<a b c>".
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
        // The field begins after the quote, which is not part of the value. It is begun before the
        // test for the end of the piece, because a resumed machine goes straight to doubleQuoted.
        beginField(p);
        TORV_HTML5_GO(kAttributeValueDoubleQuoted, doubleQuoted);
    }
    if (*p == '\'') {
        ++p;
        beginField(p);
        TORV_HTML5_GO(kAttributeValueSingleQuoted, singleQuoted);
    }
    // "<a b=>" ends the tag with no value started, so there is no finishValue() call.
    if (*p == '>') {
        TORV_HTML5_AFTER_TAG(p + 1);
    }
    // The byte at p is the first of the value and stays unconsumed.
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
            // The value ends before the quote, but the attribute ends after it, hence two
            // positions. An unquoted value passes p for both.
            finishValue(p, p + 1);
            ++p;
            TORV_HTML5_GO(kAfterAttributeValueQuoted, afterValueQuoted);
        }
        if (*p == '&') {
            // The template argument is true in attribute values and false in text. If the result
            // is null, the field is broken off before the "&", so that the bytes ahead of the
            // reference are kept apart from it.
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
            // The state to return to must be the one with the matching quote; otherwise the value
            // would end at the wrong byte.
            return startReference(p, State::kAttributeValueSingleQuoted);
        }
        p = fieldSpecial(p);
        if (stalled_) {
            return p;
        }
    }
unquoted:
    for (;;) {
        // Quotes and "/" are not in this list, so they belong to the value: "<a href=x/>" has the
        // value "x/" and is not self-closing.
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
            // The value has to be finished before the tag is emitted, since the ">" ends both.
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
    // With no whitespace after the closing quote, as in a="1"b, the next attribute starts at this
    // same byte.
    state_ = State::kBeforeAttributeName;
    goto beforeAttributeName;
selfClosing:
    // Only a ">" directly after the "/" makes the tag self-closing. In "<br / >" the flag is not
    // set here.
    if (*p == '>') {
        selfClosing_ = true;
        TORV_HTML5_AFTER_TAG(p + 1);
    }
    // The "/" is dropped and acts as a separator: "<a/b>" is the tag "a" with the attribute "b".
    state_ = State::kBeforeAttributeName;
    goto beforeAttributeName;
#undef TORV_HTML5_GO
#undef TORV_HTML5_AFTER_TAG
}

} // namespace torv::html5
