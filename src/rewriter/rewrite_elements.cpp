// Elements opening and closing: matching, element and end tag handlers, and the bytes around
// an element that its handlers asked for.
#include "blank_text.h"
#include "rewriter.h"
#include "tag_sets.h"

#include <torv/dom.h>

namespace torv::rewriter {

// Writes elements back to the output with the changes their handlers asked for. elementOpened runs
// the selector matchers and pushes a Frame when a handler newly applies to the element;
// writeStartTag then writes the tag, and elementClosed writes the end and pops the Frame. Input is
// copied by offset up to written_, so each step first catches up to its own place and then adds
// inserted bytes. insertions_, inserts_ and endTagHandlers_ work as stacks: a Frame notes their
// sizes when it is pushed, and closing cuts them back. removing_ counts the open elements whose
// content is dropped, so writeStartTagEnd and elementClosed must raise and lower it under matching
// conditions.
void Rewriter::emitInsertions(uint32_t frame, int32_t where, bool reverse) {
    const size_t base = frames_[frame].insertionBase;
    const size_t count = insertions_.size();
    for (size_t k = 0; k < count - base; ++k) {
        const Insertion &insertion = insertions_[reverse ? count - 1 - k : base + k];
        if (insertion.frame == frame && insertion.where == where) {
            emitBytes(inserts_.data() + insertion.content.offset, insertion.content.length);
        }
    }
}

bool Rewriter::elementOpened(OpenElement &element, const html5::TagToken *tag) {
    if (!ok()) {
        return false;
    }
    // Stays false when no Frame is pushed; elementClosed relies on it to know whether the top
    // Frame belongs to this element.
    element.marked = false;
    Frame frame{};
    frame.textHandlers = currentTextMask();
    frame.commentHandlers = currentCommentMask();
    const uint64_t inheritedText = frame.textHandlers;
    const uint64_t inheritedComments = frame.commentHandlers;

    bool anyElementHandler = false;
    if (anyMatcher_) {
        ElementView view;
        view.id = element.id;
        view.depth = nesting_.depth();
        view.name = nesting_.nameOf(element);
        view.exactName = nesting_.exactNameOf(element);
        view.ns = element.ns;
        view.attributes = tag != nullptr ? tag->attributes : nullptr;
        view.attributeCount = tag != nullptr ? tag->attributeCount : 0;
        view.templateContent = element.ns == DOM_NAMESPACE_HTML && element.id == TagId::kTemplate;
        // Each matcher is told of each element, matched or not, because elementClosed calls
        // close() on all of them; skipping one here would put its depth out of step.
        for (size_t i = 0; i < selectors_.size(); ++i) {
            bool matched = false;
            if (!selectors_[i]->matcher->open(view, matched)) {
                outOfMemory();
                return false;
            }
            matched_[i] = matched ? 1 : 0;
        }
        for (size_t i = 0; i < textHandlers_.size(); ++i) {
            const uint32_t selector = textHandlers_[i].selector;
            // UINT32_MAX marks a handler without a selector. Its bit comes from the document mask,
            // and it must not be used as an index into matched_.
            if (selector != UINT32_MAX && matched_[selector] != 0) {
                frame.textHandlers |= uint64_t{1} << i;
            }
        }
        for (size_t i = 0; i < commentHandlers_.size(); ++i) {
            const uint32_t selector = commentHandlers_[i].selector;
            if (selector != UINT32_MAX && matched_[selector] != 0) {
                frame.commentHandlers |= uint64_t{1} << i;
            }
        }
        // Element handlers run only for an element that has a tag in the input; one opened without
        // a tag can still gain text and comment handlers.
        if (tag != nullptr) {
            for (size_t i = 0; i < elementHandlers_.size() && !anyElementHandler; ++i) {
                anyElementHandler = matched_[elementHandlers_[i].selector] != 0;
            }
        }
    }
    // Most elements need nothing of their own.
    if (!anyElementHandler && frame.textHandlers == inheritedText &&
        frame.commentHandlers == inheritedComments) {
        if (tag != nullptr && !scanning_) {
            catchUp(tag->source.end);
        }
        return true;
    }
    // The sizes are taken before any handler of this element runs, so whatever the handlers add
    // lies above them and goes when the element closes.
    frame.insertionBase = static_cast<uint32_t>(insertions_.size());
    frame.insertsBase = static_cast<uint32_t>(inserts_.size());
    frame.endTagHandlerBase = static_cast<uint32_t>(endTagHandlers_.size());
    frame.rawText = holdsRawText(element, (options_ & TORV_REWRITER_SCRIPTING) != 0);
    if (!frames_.push(frame)) {
        outOfMemory();
        return false;
    }
    element.marked = true;
    // A Frame that only carries text or comment masks: the tag goes out as it is. Scanning never
    // gets here, since it is chosen only when there are no such handlers.
    if (!anyElementHandler) {
        if (tag != nullptr) {
            catchUp(tag->source.end);
        }
        return true;
    }
    // A tag the scanner read without its attributes is tokenized now: handlers read them.
    if (attributesOmitted_) {
        html5::TagToken full;
        if (!tokenizeTag(tag->source.begin, tag->source.end, full)) {
            return false;
        }
        tag = &capturedTag_;
    }
    // The element handlers, in the order they were added.
    tag_ = tag;
    element_ = &element;
    // In HTML the slash of a self-closing tag has no effect and only the void elements lack
    // content: a br has none, while a div written with a slash can have some. In other namespaces
    // the slash decides.
    canHaveContent_ =
        !(element.ns == DOM_NAMESPACE_HTML ? kVoidElements.has(element.id) : tag->selfClosing);
    attributesEdited_ = false;
    attributes_.clear();
    edits_.clear();
    tagBytes_ = nullptr;
    for (size_t i = 0; i < elementHandlers_.size() && ok(); ++i) {
        const ElementHandlerEntry &entry = elementHandlers_[i];
        if (matched_[entry.selector] == 0) {
            continue;
        }
        TorvRewriterElement handle{this};
        if (entry.handler(&handle, entry.context) == 0) {
            fail(TORV_REWRITER_HANDLER_FAILED, "an element handler failed");
        }
    }
    if (ok()) {
        writeStartTag(*tag);
    }
    // Both are set only while the element handlers run.
    tag_ = nullptr;
    element_ = nullptr;
    return ok();
}

void Rewriter::writeStartTag(const html5::TagToken &tag) {
    const uint32_t depth = static_cast<uint32_t>(frames_.size() - 1);
    Frame &frame = frames_[depth];
    // Input before the tag goes out first, or the insertions asked for before the element would
    // land ahead of earlier text.
    catchUp(tag.source.begin);
    emitInsertions(depth, TORV_REWRITER_BEFORE, false);
    if (frame.removeTags) {
        skipTo(tag.source.end);
    } else if (!attributesEdited_ && !frame.renamed) {
        catchUp(tag.source.end);
    } else {
        // Written anew: the name, each attribute as written unless changed, the ending.
        const char *bytes = nullptr;
        // A tag can begin in the held bytes and end in the current piece; the name scan below
        // needs it in one run.
        if (!contiguousInput(tag.source.begin, tag.source.end, bytes)) {
            return;
        }
        const size_t length = static_cast<size_t>(tag.source.end - tag.source.begin);
        if (!frame.renamed && onlyAdded(tag, bytes, length)) {
            // Its bytes up to the ">" are what writing it anew gives: they stay the input's.
            catchUp(tag.source.end - 1);
            // Added attributes follow the tag's own in attributes_. One that was added and then
            // removed gives length 0, so not even its space is written.
            for (size_t i = tag.attributeCount; i < attributes_.size(); ++i) {
                size_t rawLength = 0;
                const char *raw = attributes_[i].removed ? "" : attributeBytes(i, rawLength);
                if (raw == nullptr) {
                    return;
                }
                if (rawLength != 0) {
                    emitBytes(" ", 1);
                    emitBytes(raw, rawLength);
                }
            }
            emitBytes(">", 1);
            skipTo(tag.source.end);
            writeStartTagEnd(frame, depth);
            return;
        }
        emitBytes("<", 1);
        if (frame.renamed) {
            emitBytes(inserts_.data() + frame.newName.offset, frame.newName.length);
        } else {
            // The name is copied from the input, which keeps its letter case: for <DIV id=a>
            // nameEnd stops at 4 and the three bytes DIV are written.
            size_t nameEnd = 1;
            while (nameEnd < length && !isBlank(bytes[nameEnd]) && bytes[nameEnd] != '/' &&
                   bytes[nameEnd] != '>') {
                ++nameEnd;
            }
            emitBytes(bytes + 1, nameEnd - 1);
        }
        // After a rename alone attributes_ is not consulted, and the count comes from the tag.
        const size_t count = attributesEdited_ ? attributes_.size() : tag.attributeCount;
        for (size_t i = 0; i < count; ++i) {
            size_t rawLength = 0;
            if (attributesEdited_ && attributes_[i].removed) {
                continue;
            }
            const char *raw = attributeBytes(i, rawLength);
            if (raw == nullptr) {
                return;
            }
            emitBytes(" ", 1);
            emitBytes(raw, rawLength);
        }
        // The space before the slash matters: straight after an unquoted value, the slash would be
        // read as part of that value.
        emitBytes(tag.selfClosing ? " />" : ">", tag.selfClosing ? 3 : 1);
        skipTo(tag.source.end);
    }
    writeStartTagEnd(frame, depth);
}

// Whether the handlers only added attributes to a tag laid out as it would be written anew:
// its name, then each attribute one space after the one before, then ">".
bool Rewriter::onlyAdded(const html5::TagToken &tag, const char *bytes, size_t length) const {
    if (tag.selfClosing || attributes_.size() < tag.attributeCount) {
        return false;
    }
    // at is an offset into the tag. For <a b=1 c> it stops at 2 after the name, goes to 6 after
    // b=1 and to 8 after c, which is length - 1, so the layout fits. A second space before b would
    // put rawBegin at 4 instead of 3 and fail.
    size_t at = 1;
    while (at < length && !isBlank(bytes[at]) && bytes[at] != '/' && bytes[at] != '>') {
        ++at;
    }
    for (size_t i = 0; i < tag.attributeCount; ++i) {
        const EditedAttribute &attribute = attributes_[i];
        if (attribute.changed || attribute.removed || bytes[at] != ' ' ||
            attribute.rawBegin != tag.source.begin + at + 1) {
            return false;
        }
        at = static_cast<size_t>(attribute.rawEnd - tag.source.begin);
    }
    return at == length - 1;
}

void Rewriter::writeStartTagEnd(Frame &frame, uint32_t depth) {
    // A removed element drops its content and the insertions inside it too, so they are not even
    // tried.
    if (frame.removed) {
        ++removing_;
        return;
    }
    // Newest first: prepending A and then B gives BA. Both insertions must come before removing_
    // goes up, because emitBytes writes nothing while content is being removed.
    emitInsertions(depth, TORV_REWRITER_PREPEND, true);
    emitInsertions(depth, kReplacedContent, false);
    if (frame.removeContent) {
        ++removing_;
    }
}

bool Rewriter::elementClosed(const OpenElement &element, bool byEndTag) {
    if (!ok()) {
        return false;
    }
    for (size_t i = 0; i < selectors_.size(); ++i) {
        selectors_[i]->matcher->close();
    }
    const html5::TagToken *endTag = byEndTag ? currentEndTag_ : nullptr;
    if (!element.marked) {
        if (endTag != nullptr && !scanning_) {
            catchUp(endTag->source.end);
        }
        return true;
    }
    const uint32_t depth = static_cast<uint32_t>(frames_.size() - 1);
    // Without an end tag of its own the element ends at impliedAt_, and its insertions go there.
    const uint64_t at = endTag != nullptr ? endTag->source.begin : impliedAt_;
    // Must come before removing_ goes down: for removed content emitInput writes nothing, yet
    // written_ still moves past it.
    catchUp(at);
    Frame &frame = frames_[depth];
    // Mirrors writeStartTagEnd, which counts a removed element once and returns before looking at
    // removeContent.
    if (frame.removeContent && !frame.removed) {
        --removing_;
    }
    emitInsertions(depth, TORV_REWRITER_APPEND, false);
    // End tag handlers, in the order they were added.
    closingTag_ = endTag;
    closingAt_ = at;
    closingFrame_ = depth;
    closingElement_ = &element;
    endTagRemoved_ = false;
    endTagRenamed_ = false;
    endTagInsertions_.clear();
    const size_t handlerBase = frame.endTagHandlerBase;
    // Inner elements cut their handlers off on closing, so those from the base up are this
    // element's. They run even when there is no end tag.
    for (size_t i = handlerBase; i < endTagHandlers_.size() && ok(); ++i) {
        TorvRewriterEndTag handle{this};
        if (endTagHandlers_[i].handler(&handle, endTagHandlers_[i].context) == 0) {
            fail(TORV_REWRITER_HANDLER_FAILED, "an end tag handler failed");
        }
    }
    if (!ok()) {
        return false;
    }
    for (size_t i = 0; i < endTagInsertions_.size(); ++i) {
        if (endTagInsertions_[i].where == TORV_REWRITER_BEFORE) {
            emitBytes(inserts_.data() + endTagInsertions_[i].content.offset,
                      endTagInsertions_[i].content.length);
        }
    }
    if (endTag != nullptr) {
        Frame &current = frames_[depth];
        if (current.removeTags || endTagRemoved_) {
            skipTo(endTag->source.end);
        } else if (current.renamed || endTagRenamed_) {
            // A name given to the end tag itself wins over the new name of the element.
            const Piece name = endTagRenamed_ ? endTagName_ : current.newName;
            emitBytes("</", 2);
            emitBytes(inserts_.data() + name.offset, name.length);
            emitBytes(">", 1);
            skipTo(endTag->source.end);
        } else {
            catchUp(endTag->source.end);
        }
    }
    // Newest first, so the content added last stands nearest the end tag.
    for (size_t i = endTagInsertions_.size(); i-- > 0;) {
        if (endTagInsertions_[i].where == TORV_REWRITER_AFTER) {
            emitBytes(inserts_.data() + endTagInsertions_[i].content.offset,
                      endTagInsertions_[i].content.length);
        }
    }
    // Lowered only after the end tag and its insertions, which therefore vanish with a removed
    // element. Those placed after the element itself still go out, unless an enclosing element is
    // being removed.
    if (frames_[depth].removed) {
        --removing_;
    }
    emitInsertions(depth, TORV_REWRITER_AFTER, true);
    // A copy, because the Frame is popped below. emitBytes has already copied the inserted bytes
    // to out_, so their arena can be cut back.
    const Frame done = frames_[depth];
    insertions_.truncate(done.insertionBase);
    inserts_.truncate(done.insertsBase);
    endTagHandlers_.truncate(done.endTagHandlerBase);
    frames_.truncate(depth);
    closingTag_ = nullptr;
    closingElement_ = nullptr;
    return ok();
}

} // namespace torv::rewriter
