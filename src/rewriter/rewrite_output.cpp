// The output side: input bytes written back as they are, by their offsets, and the bytes
// handlers asked for; held input between pieces.
#include "../dom/markup_references.h"
#include "rewriter.h"

#include <cstring>

namespace torv::rewriter {

namespace {

// Output gathered past this goes to the output function at once.
constexpr size_t kOutputBlock = 32 * 1024;
// Runs of the input up to this long join the output gathered around them instead of going out
// on their own: a call of the output function per changed tag would cost more than the copy.
constexpr size_t kShortRun = 2 * 1024;

} // namespace

const char *Rewriter::inputAt(uint64_t offset) const {
    if (offset >= pieceBase_) {
        return piece_ + (offset - pieceBase_);
    }
    return held_.data() + (offset - heldBase_);
}

// Whether [from, to) lies in one buffer; when it spans the held bytes and the piece, it is
// copied into tagRaw_.
bool Rewriter::contiguousInput(uint64_t from, uint64_t to, const char *&bytes) {
    if (from >= pieceBase_ || to <= pieceBase_) {
        bytes = inputAt(from);
        return true;
    }
    tagRaw_.clear();
    const size_t heldPart = static_cast<size_t>(pieceBase_ - from);
    if (!tagRaw_.append(inputAt(from), heldPart) ||
        !tagRaw_.append(piece_, static_cast<size_t>(to - pieceBase_))) {
        outOfMemory();
        return false;
    }
    bytes = tagRaw_.data();
    return true;
}

void Rewriter::flushOutput() {
    if (!ok()) {
        return;
    }
    int32_t written = 1;
    if (pendingTo_ > pendingFrom_) {
        written = output_(inputAt(pendingFrom_), static_cast<size_t>(pendingTo_ - pendingFrom_),
                          outputContext_);
        pendingFrom_ = pendingTo_ = 0;
    } else if (!out_.empty()) {
        written = output_(out_.data(), out_.size(), outputContext_);
        out_.clear();
    }
    if (written == 0) {
        fail(TORV_REWRITER_OUTPUT_FAILED, "the output function failed");
    }
}

void Rewriter::emitBytes(const char *bytes, size_t length) {
    if (removing() || !ok() || length == 0) {
        return;
    }
    if (pendingTo_ > pendingFrom_) {
        if (pendingTo_ - pendingFrom_ <= kShortRun) {
            const uint64_t from = pendingFrom_;
            const uint64_t to = pendingTo_;
            pendingFrom_ = pendingTo_ = 0;
            if (!out_.append(inputAt(from), static_cast<size_t>(to - from))) {
                outOfMemory();
                return;
            }
        } else {
            flushOutput();
        }
    }
    if (!out_.append(bytes, length)) {
        outOfMemory();
        return;
    }
    if (out_.size() >= kOutputBlock) {
        flushOutput();
    }
}

void Rewriter::emitInput(uint64_t from, uint64_t to) {
    if (removing() || !ok() || to <= from) {
        return;
    }
    if (from < pieceBase_) {
        const uint64_t heldTo = to < pieceBase_ ? to : pieceBase_;
        emitBytes(inputAt(from), static_cast<size_t>(heldTo - from));
        from = heldTo;
        if (from == to) {
            return;
        }
    }
    if (!out_.empty()) {
        if (to - from <= kShortRun) {
            emitBytes(inputAt(from), static_cast<size_t>(to - from));
            return;
        }
        flushOutput();
    }
    if (pendingTo_ == from && pendingTo_ > pendingFrom_) {
        pendingTo_ = to;
        return;
    }
    if (pendingTo_ > pendingFrom_) {
        flushOutput();
    }
    pendingFrom_ = from;
    pendingTo_ = to;
}

void Rewriter::catchUp(uint64_t to) {
    if (to > written_) {
        emitInput(written_, to);
        written_ = to;
    }
}

// Content into the arena: text with & < > escaped where they would read as markup; HTML, and
// any content of raw text, as given.
bool Rewriter::appendMarkup(Growable<char> &arena, const char *bytes, size_t length, int32_t kind,
                            bool rawText, Piece &piece) {
    piece.offset = static_cast<uint32_t>(arena.size());
    bool appended = true;
    if (kind == TORV_REWRITER_HTML || rawText) {
        appended = arena.append(bytes, length);
    } else {
        size_t run = 0;
        for (size_t i = 0; i < length && appended; ++i) {
            if (bytes[i] != '&' && bytes[i] != '<' && bytes[i] != '>') {
                continue;
            }
            const std::string_view reference = dom::referenceFor(bytes[i]);
            appended = arena.append(bytes + run, i - run) &&
                       arena.append(reference.data(), reference.size());
            run = i + 1;
        }
        appended = appended && arena.append(bytes + run, length - run);
    }
    if (!appended) {
        outOfMemory();
        return false;
    }
    piece.length = static_cast<uint32_t>(arena.size() - piece.offset);
    return true;
}

void Rewriter::emitMarkup(const char *bytes, size_t length, int32_t kind, bool rawText) {
    if (removing() || !ok()) {
        return;
    }
    Piece piece{};
    scratch_.clear();
    if (appendMarkup(scratch_, bytes, length, kind, rawText, piece)) {
        emitBytes(scratch_.data() + piece.offset, piece.length);
    }
}

// At the end of a piece: what is decided goes out, what is not moves into held_.
void Rewriter::keepUndecided() {
    flushOutput();
    if (!ok()) {
        return;
    }
    const uint64_t from = written_ < pieceEnd_ ? written_ : pieceEnd_;
    if (from < pieceBase_) {
        const size_t drop = static_cast<size_t>(from - heldBase_);
        const size_t keep = held_.size() - drop;
        memmove(held_.data(), held_.data() + drop, keep);
        held_.truncate(keep);
        if (!held_.append(piece_, static_cast<size_t>(pieceEnd_ - pieceBase_))) {
            outOfMemory();
            return;
        }
    } else {
        held_.clear();
        if (!held_.append(piece_ + (from - pieceBase_), static_cast<size_t>(pieceEnd_ - from))) {
            outOfMemory();
            return;
        }
    }
    heldBase_ = from;
    pieceBase_ = pieceEnd_;
    piece_ = nullptr;
    if (held_.size() > largestHeld_) {
        largestHeld_ = held_.size();
    }
}

} // namespace torv::rewriter
