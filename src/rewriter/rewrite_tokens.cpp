// The tokens as they come from the tokenizer: each first settles the bytes before it, then is
// written back as it came unless a handler wants otherwise.
#include "blank_text.h"
#include "rewriter.h"

namespace torv::rewriter {

namespace {

enum ContentKind { kTextContent, kCommentContent, kDoctypeContent, kEndContent };

} // namespace

uint64_t Rewriter::currentTextMask() const {
    return frames_.empty() ? documentTextMask_ : frames_[frames_.size() - 1].textHandlers;
}

uint64_t Rewriter::currentCommentMask() const {
    return frames_.empty() ? documentCommentMask_ : frames_[frames_.size() - 1].commentHandlers;
}

// Calls the handlers of the list whose bits are in mask, in order, on the token in edit_.
bool Rewriter::runContentHandlers(const Growable<ContentHandlerEntry> &list, uint64_t mask,
                                  int kind) {
    for (size_t i = 0; i < list.size() && ok(); ++i) {
        if (mask != ~uint64_t{0} && ((mask >> i) & 1) == 0) {
            continue;
        }
        int32_t result = 0;
        switch (kind) {
            case kTextContent: {
                TorvRewriterText handle{this};
                result = reinterpret_cast<TorvRewriterTextHandler>(list[i].handler)(
                    &handle, list[i].context);
                break;
            }
            case kCommentContent: {
                TorvRewriterComment handle{this};
                result = reinterpret_cast<TorvRewriterCommentHandler>(list[i].handler)(
                    &handle, list[i].context);
                break;
            }
            case kDoctypeContent: {
                TorvRewriterDoctype handle{this};
                result = reinterpret_cast<TorvRewriterDoctypeHandler>(list[i].handler)(
                    &handle, list[i].context);
                break;
            }
            default: {
                TorvRewriterDocumentEnd handle{this};
                result = reinterpret_cast<TorvRewriterEndHandler>(list[i].handler)(&handle,
                                                                                   list[i].context);
                break;
            }
        }
        if (result == 0) {
            fail(TORV_REWRITER_HANDLER_FAILED, "a handler failed");
        }
    }
    return ok();
}

// What handlers did to the last token is forgotten before the next one's handlers run.
void Rewriter::clearTokenEdit() {
    edit_ = TokenEdit{};
    tokenInsertions_.clear();
    scratch_.clear();
}

// Writes the token [begin, end) as its handlers left it: what goes before, the token or its
// replacement or nothing, what goes after.
void Rewriter::emitTokenEdits(uint64_t begin, uint64_t end) {
    catchUp(begin);
    for (size_t i = 0; i < tokenInsertions_.size(); ++i) {
        const Insertion &insertion = tokenInsertions_[i];
        if (insertion.where == TORV_REWRITER_BEFORE) {
            emitBytes(scratch_.data() + insertion.content.offset, insertion.content.length);
        }
    }
    if (edit_.replaced) {
        emitBytes(scratch_.data() + edit_.replacement.offset, edit_.replacement.length);
        skipTo(end);
    } else if (edit_.removed) {
        skipTo(end);
    } else {
        catchUp(end);
    }
    for (size_t i = tokenInsertions_.size(); i-- > 0;) {
        const Insertion &insertion = tokenInsertions_[i];
        if (insertion.where == TORV_REWRITER_AFTER) {
            emitBytes(scratch_.data() + insertion.content.offset, insertion.content.length);
        }
    }
    clearTokenEdit();
}

// Hands the text gathered so far to the text handlers (last: the text ends here).
void Rewriter::flushText(bool last) {
    if (!textActive_) {
        return;
    }
    if (ok()) {
        textLast_ = last;
        clearTokenEdit();
        if (runContentHandlers(textHandlers_, textMask_, kTextContent)) {
            emitTokenEdits(textBegin_, textEnd_);
        }
    }
    text_.clear();
    textBegin_ = textEnd_;
    textHeldOver_ = false;
    if (last) {
        textActive_ = false;
    }
}

// Characters before the body, at offset at, told to the nesting; false when memory ran short.
bool Rewriter::followBeforeBody(std::string_view text, uint64_t at) {
    if (nesting_.opensBody(text)) {
        // The blanks before were a text of their own, in the head.
        flushText(true);
        impliedAt_ = at;
    }
    if (!nesting_.characters(text)) {
        outOfMemory();
        return false;
    }
    return true;
}

void Rewriter::characters(std::string_view text, html5::SourceSpan source) {
    if (!ok()) {
        return;
    }
    if (anyMatcher_ && nesting_.beforeBody()) {
        // Blanks before the body stay where they are; the first other character opens the
        // body, wherever the piece cut the run. The text is split where its bytes stop being
        // blanks (references and CR LF pairs are fewer characters than bytes).
        const size_t blanks = text.find_first_not_of(" \t\n\f\r");
        if (blanks != std::string_view::npos && blanks > 0) {
            const char *bytes = nullptr;
            if (!contiguousInput(source.begin, source.end, bytes)) {
                return;
            }
            const size_t blankBytes =
                blankPrefix(bytes, static_cast<size_t>(source.end - source.begin));
            if (blankBytes > 0 && source.begin + blankBytes < source.end) {
                characters(text.substr(0, blanks), {source.begin, source.begin + blankBytes});
                characters(text.substr(blanks), {source.begin + blankBytes, source.end});
                return;
            }
        }
        if (!followBeforeBody(text, source.begin)) {
            return;
        }
    }
    if (textActive_) {
        if (textHeldOver_) {
            flushText(false);
        }
    } else {
        const uint64_t mask = currentTextMask();
        if (mask == 0) {
            catchUp(source.end);
            return;
        }
        catchUp(source.begin);
        textActive_ = true;
        textHandled_ = true;
        textMask_ = mask;
        textBegin_ = source.begin;
        textRaw_ = nesting_.depth() != 0 &&
                   holdsRawText(nesting_.current(), (options_ & TORV_REWRITER_SCRIPTING) != 0);
    }
    if (!text_.append(text.data(), text.size())) {
        outOfMemory();
        return;
    }
    textEnd_ = source.end;
}

void Rewriter::nullCharacter(html5::SourceSpan source) {
    // Before the body it opens the body, as any character but a blank does; the tree then
    // drops it, but its byte is still the input's.
    const std::string_view nul("\0", 1);
    if (anyMatcher_ && nesting_.beforeBody()) {
        if (!followBeforeBody(nul, source.begin)) {
            return;
        }
    }
    characters(std::string_view(), source);
}

// Settles what comes before a tag, where elements it implies or closes take place; false once
// the rewrite has failed.
bool Rewriter::reachTag(const html5::TagToken &tag) {
    if (!ok()) {
        return false;
    }
    flushText(true);
    if (!scanning_) {
        catchUp(tag.source.begin);
    }
    impliedAt_ = tag.source.begin;
    return true;
}

void Rewriter::startTag(html5::TagToken &tag) {
    if (!reachTag(tag)) {
        return;
    }
    bool opened = false;
    html5::TokenizerState state = html5::TokenizerState::kData;
    if (!nesting_.startTag(tag, opened, state)) {
        outOfMemory();
        return;
    }
    // A start tag leaves the tokenizer in the data state unless its element holds raw text.
    if (state != html5::TokenizerState::kData) {
        switchState(state, tag.name);
    }
    if (!opened && !scanning_) {
        catchUp(tag.source.end);
    }
}

void Rewriter::endTag(html5::TagToken &tag) {
    if (!reachTag(tag)) {
        return;
    }
    bool closed = false;
    currentEndTag_ = &tag;
    if (!nesting_.endTag(tag, closed)) {
        outOfMemory();
    }
    currentEndTag_ = nullptr;
    if (!closed && !scanning_) {
        catchUp(tag.source.end);
    }
}

void Rewriter::comment(const html5::CommentToken &token) {
    if (!ok()) {
        return;
    }
    flushText(true);
    const uint64_t mask = currentCommentMask();
    if (mask == 0) {
        catchUp(token.source.end);
        return;
    }
    catchUp(token.source.begin);
    comment_ = &token;
    clearTokenEdit();
    if (runContentHandlers(commentHandlers_, mask, kCommentContent)) {
        emitTokenEdits(token.source.begin, token.source.end);
    }
    comment_ = nullptr;
}

void Rewriter::doctype(const html5::DoctypeToken &token) {
    if (!ok()) {
        return;
    }
    flushText(true);
    if (doctypeHandlers_.empty()) {
        catchUp(token.source.end);
        return;
    }
    catchUp(token.source.begin);
    doctype_ = &token;
    doctypeStrings_.clear();
    clearTokenEdit();
    if (runContentHandlers(doctypeHandlers_, ~uint64_t{0}, kDoctypeContent)) {
        emitTokenEdits(token.source.begin, token.source.end);
    }
    doctype_ = nullptr;
}

void Rewriter::endOfFile() {
    if (!ok()) {
        return;
    }
    flushText(true);
    // Bytes that made no token (a tag cut off by the end) are still the input's.
    catchUp(pieceBase_);
    impliedAt_ = pieceBase_;
    if (!nesting_.endOfFile()) {
        outOfMemory();
        return;
    }
    scratch_.clear();
    tokenInsertions_.clear();
    runContentHandlers(endHandlers_, ~uint64_t{0}, kEndContent);
}

} // namespace torv::rewriter
