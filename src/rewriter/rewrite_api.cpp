// torv/rewrite.h: the C functions over Rewriter.
#include "rewriter.h"

#include <cstdlib>
#include <new>

using torv::rewriter::Rewriter;

namespace {

// A view carries no promise of a NUL at its end, so the length is the sure way for C code to know
// where the bytes stop. Passing null for it merely skips the write.
const char *give(std::string_view text, size_t *length) {
    if (length != nullptr) {
        *length = text.size();
    }
    return text.data();
}

int32_t answer(bool ok) {
    return ok ? 1 : 0;
}

} // namespace

// C callers hold a pointer to this while the C++ object sits inside it. The constructor passes
// everything on to Rewriter and keeps nothing else.
struct TorvRewriter {
    Rewriter rewriter;
    TorvRewriter(TorvRewriterOutputFunction output, void *context, uint32_t options)
        : rewriter(output, context, options) {}
};

extern "C" {

// Memory comes from malloc and the object is built in place in it, so a failed allocation here
// shows as null and not as an exception. A missing output function is refused before anything is
// allocated. The caller owns the result and gives it back with torvRewriterDestroy.
TorvRewriter *torvRewriterNew(TorvRewriterOutputFunction output, void *outputContext,
                              uint32_t options) {
    if (output == nullptr) {
        return nullptr;
    }
    void *memory = std::malloc(sizeof(TorvRewriter));
    if (memory == nullptr) {
        return nullptr;
    }
    return new (memory) TorvRewriter(output, outputContext, options);
}

// Undoes torvRewriterNew in reverse: the destructor first, while the memory is still there, then
// free. A plain delete would not match malloc. Null is accepted and ignored.
void torvRewriterDestroy(TorvRewriter *rewriter) {
    if (rewriter != nullptr) {
        rewriter->~TorvRewriter();
        std::free(rewriter);
    }
}

// The check short-circuits, so a null rewriter gives 0 and leaves the error record unwritten.
// Otherwise the record goes on to addElementHandler with the selector.
int32_t torvRewriterOnElement(TorvRewriter *rewriter, const char *selector,
                              TorvRewriterElementHandler handler, void *context,
                              DomSelectorErrorRecord *error) {
    return rewriter != nullptr &&
           answer(rewriter->rewriter.addElementHandler(selector, handler, context, error));
}

int32_t torvRewriterOnText(TorvRewriter *rewriter, const char *selector,
                           TorvRewriterTextHandler handler, void *context,
                           DomSelectorErrorRecord *error) {
    return rewriter != nullptr &&
           answer(rewriter->rewriter.addTextHandler(selector, handler, context, error));
}

int32_t torvRewriterOnComment(TorvRewriter *rewriter, const char *selector,
                              TorvRewriterCommentHandler handler, void *context,
                              DomSelectorErrorRecord *error) {
    return rewriter != nullptr &&
           answer(rewriter->rewriter.addCommentHandler(selector, handler, context, error));
}

// Takes no selector and so has no selector error to report; the result alone tells whether the
// handler was added.
int32_t torvRewriterOnDoctype(TorvRewriter *rewriter, TorvRewriterDoctypeHandler handler,
                              void *context) {
    return rewriter != nullptr && answer(rewriter->rewriter.addDoctypeHandler(handler, context));
}

int32_t torvRewriterOnEnd(TorvRewriter *rewriter, TorvRewriterEndHandler handler, void *context) {
    return rewriter != nullptr && answer(rewriter->rewriter.addEndHandler(handler, context));
}

// Null bytes are allowed only with length 0, so an empty buffer from C needs no address. Such a
// call still reaches Rewriter::feed; the refused ones return 0 without changing the rewriter's
// status.
int32_t torvRewriterFeed(TorvRewriter *rewriter, const char *bytes, size_t length) {
    if (rewriter == nullptr || (bytes == nullptr && length != 0)) {
        return 0;
    }
    return answer(rewriter->rewriter.feed(bytes, length));
}

int32_t torvRewriterFinish(TorvRewriter *rewriter) {
    return rewriter != nullptr && answer(rewriter->rewriter.finish());
}

// With no rewriter to ask, the answer is the misuse code, so C code may check the status right
// after a failed torvRewriterNew.
int32_t torvRewriterStatus(const TorvRewriter *rewriter) {
    return rewriter != nullptr ? rewriter->rewriter.status() : TORV_REWRITER_MISUSE;
}

const char *torvRewriterMessage(const TorvRewriter *rewriter) {
    return rewriter != nullptr ? rewriter->rewriter.message() : "no rewriter";
}

size_t torvRewriterLargestHeld(const TorvRewriter *rewriter) {
    return rewriter != nullptr ? rewriter->rewriter.largestHeld() : 0;
}

// ----- elements -----

const char *torvRewriterElementName(const TorvRewriterElement *element, size_t *length) {
    // Handles are dereferenced unchecked, here and in the functions below, so they must not be
    // null. The answers come from the element the Rewriter is at now.
    return give(element->rewriter->elementName(), length);
}

uint8_t torvRewriterElementNamespace(const TorvRewriterElement *element) {
    return element->rewriter->elementNamespace();
}

int32_t torvRewriterElementSelfClosing(const TorvRewriterElement *element) {
    return answer(element->rewriter->elementSelfClosing());
}

int32_t torvRewriterElementCanHaveContent(const TorvRewriterElement *element) {
    return answer(element->rewriter->elementCanHaveContent());
}

// Either pointer may be null when the caller wants one end only.
void torvRewriterElementSource(const TorvRewriterElement *element, uint64_t *begin, uint64_t *end) {
    const torv::html5::SourceSpan source = element->rewriter->elementSource();
    if (begin != nullptr) {
        *begin = source.begin;
    }
    if (end != nullptr) {
        *end = source.end;
    }
}

// Removed attributes are not counted, so the valid indexes shrink as a handler removes some; a
// loop that removes while it counts up has to allow for that.
size_t torvRewriterElementAttributeCount(const TorvRewriterElement *element) {
    return element->rewriter->attributeCount();
}

// attributeAt fills name and value together, and the value is dropped here. After the first of
// three attributes is removed, index 0 gives the former second and index 2 gives null. On null,
// the caller's length keeps its old value.
const char *torvRewriterElementAttributeName(const TorvRewriterElement *element, size_t index,
                                             size_t *length) {
    std::string_view name;
    std::string_view value;
    if (!element->rewriter->attributeAt(index, name, value)) {
        return nullptr;
    }
    return give(name, length);
}

// Shares its index with the name function, so a name and its value match as long as no edit comes
// between the two calls.
const char *torvRewriterElementAttributeValue(const TorvRewriterElement *element, size_t index,
                                              size_t *length) {
    std::string_view name;
    std::string_view value;
    if (!element->rewriter->attributeAt(index, name, value)) {
        return nullptr;
    }
    return give(value, length);
}

// Not const: for a changed attribute the bytes are built in a buffer of the Rewriter, which the
// next such call overwrites. Null can mean a bad index, but also that the tag's input could not be
// had in one piece or that memory ran out.
const char *torvRewriterElementAttributeRaw(TorvRewriterElement *element, size_t index,
                                            size_t *length) {
    size_t size = 0;
    const char *raw = element->rewriter->attributeRaw(index, size);
    if (raw != nullptr && length != nullptr) {
        *length = size;
    }
    return raw;
}

// The name is matched without regard to ASCII case, so "HREF" finds href. A null name gives null,
// as a missing attribute does.
const char *torvRewriterElementGetAttribute(const TorvRewriterElement *element, const char *name,
                                            size_t *length) {
    std::string_view value;
    if (!element->rewriter->findAttribute(name, value)) {
        return nullptr;
    }
    return give(value, length);
}

// The name ends at its NUL, but the value goes by its length and may be null when that is 0.
int32_t torvRewriterElementSetAttribute(TorvRewriterElement *element, const char *name,
                                        const char *value, size_t length) {
    return answer(element->rewriter->setAttribute(name, value, length));
}

// A missing attribute counts as success, since the outcome is the same; renaming a missing one
// fails.
int32_t torvRewriterElementRemoveAttribute(TorvRewriterElement *element, const char *name) {
    return answer(element->rewriter->removeAttribute(name));
}

int32_t torvRewriterElementRenameAttribute(TorvRewriterElement *element, const char *name,
                                           const char *newName) {
    return answer(element->rewriter->renameAttribute(name, newName));
}

int32_t torvRewriterElementSetName(TorvRewriterElement *element, const char *name) {
    return answer(element->rewriter->setElementName(name));
}

// Only elements take the two inside positions, prepend and append; end tags, text and comments
// answer 0 for them.
int32_t torvRewriterElementInsert(TorvRewriterElement *element, int32_t where, const char *content,
                                  size_t length, int32_t kind) {
    return answer(element->rewriter->insertAtElement(where, content, length, kind));
}

int32_t torvRewriterElementSetContent(TorvRewriterElement *element, const char *content,
                                      size_t length, int32_t kind) {
    return answer(element->rewriter->setElementContent(content, length, kind));
}

// Remove and unwrap share removeElement. Its flag says whether the content stays: false drops it
// with the tags, true drops the tags alone.
int32_t torvRewriterElementRemove(TorvRewriterElement *element) {
    return answer(element->rewriter->removeElement(false));
}

int32_t torvRewriterElementUnwrap(TorvRewriterElement *element) {
    return answer(element->rewriter->removeElement(true));
}

// Unwrapping alone does not make this true, as the content is still there.
int32_t torvRewriterElementRemoved(const TorvRewriterElement *element) {
    return answer(element->rewriter->elementRemoved());
}

int32_t torvRewriterElementOnEndTag(TorvRewriterElement *element, TorvRewriterEndTagHandler handler,
                                    void *context) {
    return answer(element->rewriter->onEndTag(handler, context));
}

// ----- end tags -----

const char *torvRewriterEndTagName(const TorvRewriterEndTag *endTag, size_t *length) {
    return give(endTag->rewriter->endTagName(), length);
}

int32_t torvRewriterEndTagImplied(const TorvRewriterEndTag *endTag) {
    return answer(endTag->rewriter->endTagImplied());
}

// The two are equal when the input has no such end tag.
void torvRewriterEndTagSource(const TorvRewriterEndTag *endTag, uint64_t *begin, uint64_t *end) {
    const torv::html5::SourceSpan source = endTag->rewriter->endTagSource();
    if (begin != nullptr) {
        *begin = source.begin;
    }
    if (end != nullptr) {
        *end = source.end;
    }
}

// Renames this end tag alone; a name given to the element at its start tag is left as it was.
int32_t torvRewriterEndTagSetName(TorvRewriterEndTag *endTag, const char *name) {
    return answer(endTag->rewriter->setEndTagName(name));
}

int32_t torvRewriterEndTagInsert(TorvRewriterEndTag *endTag, int32_t where, const char *content,
                                 size_t length, int32_t kind) {
    return answer(endTag->rewriter->insertAtEndTag(where, content, length, kind));
}

int32_t torvRewriterEndTagRemove(TorvRewriterEndTag *endTag) {
    return answer(endTag->rewriter->removeEndTag());
}

// ----- text -----

const char *torvRewriterTextChunk(const TorvRewriterText *text, size_t *length) {
    return give(text->rewriter->textChunk(), length);
}

int32_t torvRewriterTextLast(const TorvRewriterText *text) {
    return answer(text->rewriter->textLast());
}

int32_t torvRewriterTextRaw(const TorvRewriterText *text) {
    return answer(text->rewriter->textRaw());
}

int32_t torvRewriterTextReplace(TorvRewriterText *text, const char *content, size_t length,
                                int32_t kind) {
    return answer(text->rewriter->replaceText(content, length, kind));
}

// Cancels an earlier replacement of the text, but not what was inserted before or after it.
int32_t torvRewriterTextRemove(TorvRewriterText *text) {
    return answer(text->rewriter->removeText());
}

int32_t torvRewriterTextInsert(TorvRewriterText *text, int32_t where, const char *content,
                               size_t length, int32_t kind) {
    return answer(text->rewriter->insertAtText(where, content, length, kind));
}

// ----- comments -----

const char *torvRewriterCommentText(const TorvRewriterComment *comment, size_t *length) {
    return give(comment->rewriter->commentText(), length);
}

// With HTML the content stands in place of the whole comment, markers included; with any other
// kind it becomes the text of a new comment.
int32_t torvRewriterCommentReplace(TorvRewriterComment *comment, const char *content, size_t length,
                                   int32_t kind) {
    return answer(comment->rewriter->replaceComment(content, length, kind));
}

int32_t torvRewriterCommentRemove(TorvRewriterComment *comment) {
    return answer(comment->rewriter->removeComment());
}

int32_t torvRewriterCommentInsert(TorvRewriterComment *comment, int32_t where, const char *content,
                                  size_t length, int32_t kind) {
    return answer(comment->rewriter->insertAtComment(where, content, length, kind));
}

// ----- the DOCTYPE and the end -----

const char *torvRewriterDoctypeName(const TorvRewriterDoctype *doctype) {
    // The numbers 0, 1 and 2 pick name, public id and system id. These strings come without a
    // length because each ends in a NUL; null means that the DOCTYPE lacks the part, or that
    // memory ran out.
    return doctype->rewriter->doctypeString(0);
}

const char *torvRewriterDoctypePublicId(const TorvRewriterDoctype *doctype) {
    return doctype->rewriter->doctypeString(1);
}

const char *torvRewriterDoctypeSystemId(const TorvRewriterDoctype *doctype) {
    return doctype->rewriter->doctypeString(2);
}

int32_t torvRewriterDoctypeRemove(TorvRewriterDoctype *doctype) {
    return answer(doctype->rewriter->removeDoctype());
}

// Handed on for output at once, not stored as an edit, so several calls come out in the order they
// were made.
int32_t torvRewriterEndAppend(TorvRewriterDocumentEnd *end, const char *content, size_t length,
                              int32_t kind) {
    return answer(end->rewriter->appendAtEnd(content, length, kind));
}

} // extern "C"
