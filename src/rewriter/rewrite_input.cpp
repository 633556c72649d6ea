// Setting a rewriter up, and feeding it.
#include "rewriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace torv::rewriter {

namespace {

// Collects handlers, then drives the input through one of three paths fixed by the first call of
// feed. With no handlers the input goes straight to the output function; with only element or end
// handlers the scanner reads it; otherwise the tokenizer does. Each selector given is compiled
// into selectors_, which owns it until the destructor, and handler entries refer to it by index,
// with UINT32_MAX for none. Handlers must be added before the first feed, since the matchers and
// masks are built there once. After a failure, feed and finish return false.
void explain(DomSelectorErrorRecord *error, const char *why) {
    if (error != nullptr) {
        // -1 stands for no position in the selector.
        error->offset = -1;
        snprintf(error->message, sizeof(error->message), "%s", why);
    }
}

// Content handlers are told apart by bits of a 64-bit mask per open element.
constexpr size_t kMostContentHandlers = 64;

} // namespace

Rewriter::Rewriter(TorvRewriterOutputFunction output, void *context, uint32_t options)
    : output_(output), outputContext_(context), options_(options), tokenizer_(*this),
      scanner_(*this), tagTokenizer_(capture_),
      nesting_(*this, (options & TORV_REWRITER_SCRIPTING) != 0) {}

Rewriter::~Rewriter() {
    for (size_t i = 0; i < selectors_.size(); ++i) {
        Selector *selector = selectors_[i];
        // The matcher is null until the first feed builds it, and stays null if that stopped
        // halfway. It was built from the compiled selector, so it is destroyed first. Both objects
        // live in malloc memory, hence the explicit destructor calls.
        if (selector->matcher != nullptr) {
            selector->matcher->~StreamMatcher();
            std::free(selector->matcher);
        }
        selector->~Selector();
        std::free(selector);
    }
}

void Rewriter::fail(int32_t status, const char *message) {
    // The first failure is kept; later ones, often its consequences, do not replace its status or
    // message.
    if (status_ != TORV_REWRITER_OK) {
        return;
    }
    status_ = status;
    snprintf(message_, sizeof(message_), "%s", message);
    scanner_.stop();
    // Nothing more is written: what was gathered is dropped.
    out_.clear();
    // Equal ends mean that no run of input is pending, so a later flush finds nothing to write.
    pendingFrom_ = pendingTo_ = 0;
}

void Rewriter::outOfMemory() {
    fail(TORV_REWRITER_OUT_OF_MEMORY, "out of memory");
}

bool Rewriter::hasHandlers() const {
    return !elementHandlers_.empty() || !textHandlers_.empty() || !commentHandlers_.empty() ||
           !doctypeHandlers_.empty() || !endHandlers_.empty();
}

bool Rewriter::compileInto(const char *selector, DomSelectorErrorRecord *error, uint32_t &index) {
    if (started_) {
        explain(error, "handlers are added before the first piece of input");
        return false;
    }
    void *memory = std::malloc(sizeof(Selector));
    if (memory == nullptr) {
        explain(error, "out of memory");
        return false;
    }
    Selector *entry = new (memory) Selector();
    entry->matcher = nullptr;
    DomSelectorErrorRecord local;
    // A caller may pass no record, but the message is read below, so a local one takes its place.
    DomSelectorErrorRecord &why = error != nullptr ? *error : local;
    // Once pushed, the entry belongs to selectors_; until then a failure has to destroy it here.
    if (!compileStreamSelector(selector, entry->compiled, why) || !selectors_.push(entry)) {
        if (why.message[0] == '\0') {
            explain(&why, "out of memory");
        }
        entry->~Selector();
        std::free(entry);
        return false;
    }
    index = static_cast<uint32_t>(selectors_.size() - 1);
    return true;
}

bool Rewriter::addElementHandler(const char *selector, TorvRewriterElementHandler handler,
                                 void *context, DomSelectorErrorRecord *error) {
    uint32_t index = UINT32_MAX;
    if (handler == nullptr) {
        explain(error, "no handler");
        return false;
    }
    if (!compileInto(selector, error, index)) {
        return false;
    }
    if (!elementHandlers_.push({index, handler, context})) {
        explain(error, "out of memory");
        return false;
    }
    return true;
}

bool Rewriter::addContentHandler(Growable<ContentHandlerEntry> &list, const char *selector,
                                 void *handler, void *context, DomSelectorErrorRecord *error) {
    if (handler == nullptr) {
        explain(error, "no handler");
        return false;
    }
    // The limit holds for each list by itself, as the position in the list is the bit in the mask:
    // the 64th handler takes bit 63, the last one.
    if (list.size() >= kMostContentHandlers) {
        explain(error, "at most 64 text and 64 comment handlers");
        return false;
    }
    // compileInto checks this too, but it is not called for a handler without a selector.
    if (started_) {
        explain(error, "handlers are added before the first piece of input");
        return false;
    }
    uint32_t index = UINT32_MAX;
    // A null selector leaves index at UINT32_MAX, which makeMatchers turns into a bit of the
    // document-wide mask.
    if (selector != nullptr && !compileInto(selector, error, index)) {
        return false;
    }
    if (!list.push({index, handler, context})) {
        explain(error, "out of memory");
        return false;
    }
    return true;
}

bool Rewriter::addTextHandler(const char *selector, TorvRewriterTextHandler handler, void *context,
                              DomSelectorErrorRecord *error) {
    return addContentHandler(textHandlers_, selector, reinterpret_cast<void *>(handler), context,
                             error);
}

bool Rewriter::addCommentHandler(const char *selector, TorvRewriterCommentHandler handler,
                                 void *context, DomSelectorErrorRecord *error) {
    return addContentHandler(commentHandlers_, selector, reinterpret_cast<void *>(handler), context,
                             error);
}

bool Rewriter::addDoctypeHandler(TorvRewriterDoctypeHandler handler, void *context) {
    // No error record here: a null handler, a late call and a lack of memory all just give false.
    return handler != nullptr && !started_ &&
           doctypeHandlers_.push({UINT32_MAX, reinterpret_cast<void *>(handler), context});
}

bool Rewriter::addEndHandler(TorvRewriterEndHandler handler, void *context) {
    return handler != nullptr && !started_ &&
           endHandlers_.push({UINT32_MAX, reinterpret_cast<void *>(handler), context});
}

bool Rewriter::makeMatchers() {
    // With the room reserved, the pushes below cannot fail, which is why their results are not
    // looked at.
    if (!matched_.reserve(selectors_.size())) {
        return false;
    }
    for (size_t i = 0; i < selectors_.size(); ++i) {
        matched_.push(0);
        void *memory = std::malloc(sizeof(StreamMatcher));
        if (memory == nullptr) {
            // The matchers built so far stay with their selectors, and the destructor frees them.
            return false;
        }
        selectors_[i]->matcher = new (memory) StreamMatcher(selectors_[i]->compiled);
    }
    anyMatcher_ = !selectors_.empty();
    // The text and comment handlers without a selector apply everywhere.
    for (size_t i = 0; i < textHandlers_.size(); ++i) {
        if (textHandlers_[i].selector == UINT32_MAX) {
            documentTextMask_ |= uint64_t{1} << i;
        }
    }
    for (size_t i = 0; i < commentHandlers_.size(); ++i) {
        if (commentHandlers_[i].selector == UINT32_MAX) {
            documentCommentMask_ |= uint64_t{1} << i;
        }
    }
    return true;
}

bool Rewriter::feed(const char *bytes, size_t length) {
    if (!ok()) {
        return false;
    }
    if (finished_) {
        fail(TORV_REWRITER_MISUSE, "input after the finish");
        return false;
    }
    if (!started_) {
        // From here on adding a handler is refused, so the choice of path and the matchers stay
        // valid for the whole input.
        started_ = true;
        passThrough_ = !hasHandlers();
        // Without text, comment and DOCTYPE handlers nothing reads a token but tags.
        scanning_ = !passThrough_ && textHandlers_.empty() && commentHandlers_.empty() &&
                    doctypeHandlers_.empty();
        if (!makeMatchers() || (scanning_ && !prepareScanning())) {
            outOfMemory();
            return false;
        }
    }
    // Checked after the setup, because finish feeds an empty piece just to have the setup done.
    if (length == 0) {
        return true;
    }
    if (scanning_) {
        scanPiece(bytes, length);
        return ok();
    }
    if (passThrough_) {
        // No handler can change anything: the input is the output, unread.
        if (output_(bytes, length, outputContext_) == 0) {
            fail(TORV_REWRITER_OUTPUT_FAILED, "the output function failed");
        }
        return ok();
    }
    piece_ = bytes;
    // Offsets count from the start of the whole input: after 100 bytes, a piece of 50 covers 100
    // up to 150.
    pieceEnd_ = pieceBase_ + length;
    if (!tokenizer_.feed(bytes, length)) {
        // If a handler or the output function has already failed, fail keeps that status and this
        // call changes nothing.
        outOfMemory();
    }
    if (textActive_ && textHandled_) {
        textHeldOver_ = true;
    }
    // The caller's bytes are not used after this call: input not yet written is copied into held_
    // and piece_ is cleared.
    keepUndecided();
    return ok();
}

bool Rewriter::finish() {
    if (!ok()) {
        return false;
    }
    // A second finish after a good one does nothing and succeeds.
    if (finished_) {
        return true;
    }
    // With no input at all, the matchers and the choice of path are still missing; an empty piece
    // makes them.
    if (!started_ && !feed(nullptr, 0)) {
        return false;
    }
    finished_ = true;
    if (passThrough_) {
        return true;
    }
    if (scanning_) {
        finishScan();
        return ok();
    }
    if (!tokenizer_.finish()) {
        outOfMemory();
    }
    // One flush is enough, since gathered bytes and a pending run of input are never both waiting.
    flushOutput();
    return ok();
}

} // namespace torv::rewriter
