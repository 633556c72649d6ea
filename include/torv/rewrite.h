/*
 * torv rewriter: change HTML or pull things out of it as it streams, with
 * handlers chosen by CSS selectors, in memory that does not grow with the
 * document.
 *
 *   TorvRewriter *rewriter = torvRewriterNew(write, file, 0);
 *   torvRewriterOnElement(rewriter, "a[href^='http']", addNoopener, NULL, &error);
 *   while ((n = fread(piece, 1, sizeof piece, in)) > 0)
 *       torvRewriterFeed(rewriter, piece, n);
 *   torvRewriterFinish(rewriter);
 *   torvRewriterDestroy(rewriter);
 *
 * Input is UTF-8, fed in pieces split anywhere; the output goes to the
 * output function as it is decided. Every byte no handler touched comes out
 * exactly as it came in, in order: a page with no handler, or whose handlers
 * change nothing, is written back byte for byte. A changed start tag is
 * written anew: "<", its name as written (or the new one), each attribute
 * left as it was written or, when set, as name="value", separated by single
 * spaces, " /" when it ended in "/>", then ">". A renamed end tag is written
 * "</name>". Text inserted as text is escaped (& < > become references; in
 * script, style and the other raw text elements it goes in as given, as the
 * HTML standard's serialization writes such text); HTML is inserted as
 * given.
 *
 * The rewriter holds back only what a pending decision needs: the tag being
 * read, a text a text handler has not seen to its end (at most one piece of
 * it), the insertions waiting for the end of an open element. The bytes of
 * removed content are dropped as they come. The stack of open elements grows
 * with the document's nesting depth.
 *
 * Elements nest as the HTML standard's tree construction nests them, as far
 * as a stream can follow it (implied html, head, body, tbody and tr; p, li,
 * dd, dt, option, table cells and ruby parts closed by what follows; void
 * elements; raw text; SVG and MathML). Misnested formatting elements, content
 * a tree would move out of a table, and attributes of repeated html and body
 * tags are taken as the tokens stand (README: "Rewriting as it streams").
 * Handlers run for elements that have a start tag; implied ones (an html,
 * head or body the page leaves out) only count for the selectors.
 *
 * Selectors (torv/select.h) in the subset a stream can decide when the start
 * tag arrives: type, *, #id, .class, every attribute form, :root,
 * :first-child, :nth-child(An+B [of S]), :first-of-type, :nth-of-type(),
 * :is(), :where(), :not(), :lang(), :link, :any-link, :checked, :disabled,
 * :enabled, and the combinators descendant, >, + and ~. :last-child,
 * :only-child, :nth-last-child(), :last-of-type, :only-of-type,
 * :nth-last-of-type(), :empty and :has() need content that has not arrived
 * yet: they are an error with the offset.
 *
 * Handlers return 1 to go on and 0 to stop: the rewrite then fails, and
 * nothing more is written. The handles they get are valid during the call
 * only; strings they are given point into the rewriter and stay valid during
 * the call. Functions taking a handle return 1 on success and 0 when memory
 * ran short or the call does not apply (a name that is no valid name, an
 * insertion into an element that cannot have content).
 */
#ifndef TORV_REWRITE_H
#define TORV_REWRITE_H

#include <stddef.h>
#include <stdint.h>
#include <torv/export.h>
#include <torv/select.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Options of torvRewriterNew. */
/* The scripting flag: noscript holds raw text, as in a browser that runs
 * scripts. Off by default. */
#define TORV_REWRITER_SCRIPTING 0x1u

/* What torvRewriterStatus says. */
#define TORV_REWRITER_OK 0
#define TORV_REWRITER_OUT_OF_MEMORY 1
#define TORV_REWRITER_HANDLER_FAILED 2 /* a handler returned 0 */
#define TORV_REWRITER_OUTPUT_FAILED 3  /* the output function returned 0 */
#define TORV_REWRITER_MISUSE 4         /* a call out of order (handlers after input, ...) */

/* How inserted content is read. */
#define TORV_REWRITER_TEXT 0 /* characters: escaped where they would read as markup */
#define TORV_REWRITER_HTML 1 /* markup, written as given */

/* Where content goes, relative to an element, end tag, text chunk or comment. */
#define TORV_REWRITER_BEFORE 0
#define TORV_REWRITER_AFTER 1
#define TORV_REWRITER_PREPEND 2 /* elements: at the start of the content */
#define TORV_REWRITER_APPEND 3  /* elements: at the end of the content */

typedef struct TorvRewriter TorvRewriter;
typedef struct TorvRewriterElement TorvRewriterElement;
typedef struct TorvRewriterEndTag TorvRewriterEndTag;
typedef struct TorvRewriterText TorvRewriterText;
typedef struct TorvRewriterComment TorvRewriterComment;
typedef struct TorvRewriterDoctype TorvRewriterDoctype;
typedef struct TorvRewriterDocumentEnd TorvRewriterDocumentEnd;

/* Receives output bytes; returns 1, or 0 to fail the rewrite. */
typedef int32_t (*TorvRewriterOutputFunction)(const char *bytes, size_t length, void *context);
typedef int32_t (*TorvRewriterElementHandler)(TorvRewriterElement *element, void *context);
typedef int32_t (*TorvRewriterEndTagHandler)(TorvRewriterEndTag *endTag, void *context);
typedef int32_t (*TorvRewriterTextHandler)(TorvRewriterText *text, void *context);
typedef int32_t (*TorvRewriterCommentHandler)(TorvRewriterComment *comment, void *context);
typedef int32_t (*TorvRewriterDoctypeHandler)(TorvRewriterDoctype *doctype, void *context);
typedef int32_t (*TorvRewriterEndHandler)(TorvRewriterDocumentEnd *end, void *context);

/* ---- the rewriter ---- */

/* A rewriter writing to output (which must not be null); null when memory is
 * short. */
TORV_API TorvRewriter *torvRewriterNew(TorvRewriterOutputFunction output, void *outputContext,
                                       uint32_t options);
/* Destroys it (null: nothing); an unfinished rewrite is dropped. */
TORV_API void torvRewriterDestroy(TorvRewriter *rewriter);

/* Handlers, added before the first piece of input; they run in the order
 * they were added. An element handler runs at the start tag of each element
 * the selector matches. A text handler gets the text inside every element
 * the selector matches (descendants' too), in chunks; a comment handler the
 * comments there; with a null selector they get every text or comment of the
 * document (at most 64 text and 64 comment handlers). Returns 1, or 0 when the
 * selector is invalid or not streamable (error, when not null, says where and
 * why), memory is short, or input has been fed already. */
TORV_API int32_t torvRewriterOnElement(TorvRewriter *rewriter, const char *selector,
                                       TorvRewriterElementHandler handler, void *context,
                                       DomSelectorErrorRecord *error);
TORV_API int32_t torvRewriterOnText(TorvRewriter *rewriter, const char *selector,
                                    TorvRewriterTextHandler handler, void *context,
                                    DomSelectorErrorRecord *error);
TORV_API int32_t torvRewriterOnComment(TorvRewriter *rewriter, const char *selector,
                                       TorvRewriterCommentHandler handler, void *context,
                                       DomSelectorErrorRecord *error);
TORV_API int32_t torvRewriterOnDoctype(TorvRewriter *rewriter, TorvRewriterDoctypeHandler handler,
                                       void *context);
/* Runs once after the last byte, when everything else has been written. */
TORV_API int32_t torvRewriterOnEnd(TorvRewriter *rewriter, TorvRewriterEndHandler handler,
                                   void *context);

/* Reads a piece of input, running handlers and writing what is decided.
 * Returns 1, or 0 when the rewrite has failed (now or before). */
TORV_API int32_t torvRewriterFeed(TorvRewriter *rewriter, const char *bytes, size_t length);
/* The end of the input: closes what is open and writes the rest. Returns 1,
 * or 0 when the rewrite failed. A finished rewriter takes no more input. */
TORV_API int32_t torvRewriterFinish(TorvRewriter *rewriter);

/* TORV_REWRITER_OK while nothing failed, else why the rewrite stopped. */
TORV_API int32_t torvRewriterStatus(const TorvRewriter *rewriter);
/* One line saying what failed ("" while nothing did); valid as long as the
 * rewriter. */
TORV_API const char *torvRewriterMessage(const TorvRewriter *rewriter);
/* The largest number of bytes the rewriter has held at once for input it had
 * not yet written, over the rewrite so far: its memory, bounded by the longest
 * tag or held text, not by the document. */
TORV_API size_t torvRewriterLargestHeld(const TorvRewriter *rewriter);

/* ---- elements (in an element handler) ---- */

/* The name: ASCII letters lowercased; SVG names in their mixed case. */
TORV_API const char *torvRewriterElementName(const TorvRewriterElement *element, size_t *length);
/* DOM_NAMESPACE_HTML, DOM_NAMESPACE_SVG or DOM_NAMESPACE_MATHML. */
TORV_API uint8_t torvRewriterElementNamespace(const TorvRewriterElement *element);
/* 1 when the start tag ended in "/>". */
TORV_API int32_t torvRewriterElementSelfClosing(const TorvRewriterElement *element);
/* 0 for void elements (img, br, ...) and self-closing SVG and MathML ones,
 * which have no content and no end tag. */
TORV_API int32_t torvRewriterElementCanHaveContent(const TorvRewriterElement *element);
/* Where the start tag lay in the input: byte offsets, end exclusive. */
TORV_API void torvRewriterElementSource(const TorvRewriterElement *element, uint64_t *begin,
                                        uint64_t *end);

/* Attributes, in order, each name once (a repeated one is dropped, as the
 * HTML standard says), as they stand after this and earlier handlers'
 * changes. Names with ASCII letters lowercased; values decoded; raw: the
 * bytes as written ("href='a&amp;b'"), or as the rewriter will write a
 * changed one. Null past the end. */
TORV_API size_t torvRewriterElementAttributeCount(const TorvRewriterElement *element);
TORV_API const char *torvRewriterElementAttributeName(const TorvRewriterElement *element,
                                                      size_t index, size_t *length);
TORV_API const char *torvRewriterElementAttributeValue(const TorvRewriterElement *element,
                                                       size_t index, size_t *length);
TORV_API const char *torvRewriterElementAttributeRaw(TorvRewriterElement *element, size_t index,
                                                     size_t *length);
/* The decoded value of the attribute of that name (any ASCII case), or null
 * when there is none. */
TORV_API const char *torvRewriterElementGetAttribute(const TorvRewriterElement *element,
                                                     const char *name, size_t *length);

/* Sets an attribute (added at the end when new) to value[0..length). */
TORV_API int32_t torvRewriterElementSetAttribute(TorvRewriterElement *element, const char *name,
                                                 const char *value, size_t length);
/* Removes it; 1 also when there was none. */
TORV_API int32_t torvRewriterElementRemoveAttribute(TorvRewriterElement *element, const char *name);
/* Gives it another name, its value kept; 0 when there is none. */
TORV_API int32_t torvRewriterElementRenameAttribute(TorvRewriterElement *element, const char *name,
                                                    const char *newName);
/* Renames the element, its start and end tag. */
TORV_API int32_t torvRewriterElementSetName(TorvRewriterElement *element, const char *name);

/* Inserts content at `where` (TORV_REWRITER_BEFORE ... _APPEND) as `kind`
 * (TORV_REWRITER_TEXT or _HTML). Content of a removed element, and content
 * of one that cannot have any, is not written. */
TORV_API int32_t torvRewriterElementInsert(TorvRewriterElement *element, int32_t where,
                                           const char *content, size_t length, int32_t kind);
/* Replaces the element's content. */
TORV_API int32_t torvRewriterElementSetContent(TorvRewriterElement *element, const char *content,
                                               size_t length, int32_t kind);
/* Removes the element and its content (what was inserted before and after it
 * stays). */
TORV_API int32_t torvRewriterElementRemove(TorvRewriterElement *element);
/* Removes the start and end tags, keeping the content. */
TORV_API int32_t torvRewriterElementUnwrap(TorvRewriterElement *element);
/* 1 when this or an earlier handler removed the element. */
TORV_API int32_t torvRewriterElementRemoved(const TorvRewriterElement *element);
/* Runs handler when the element ends: at its end tag, or where the element
 * ends without one (a p closed by the next p, the end of the input). */
TORV_API int32_t torvRewriterElementOnEndTag(TorvRewriterElement *element,
                                             TorvRewriterEndTagHandler handler, void *context);

/* ---- end tags (in an end tag handler) ---- */

/* The element's name (as torvRewriterElementName gives it). */
TORV_API const char *torvRewriterEndTagName(const TorvRewriterEndTag *endTag, size_t *length);
/* 1 when the input has no end tag there: the element ends implied. */
TORV_API int32_t torvRewriterEndTagImplied(const TorvRewriterEndTag *endTag);
/* Where the end tag lay (begin == end when implied). */
TORV_API void torvRewriterEndTagSource(const TorvRewriterEndTag *endTag, uint64_t *begin,
                                       uint64_t *end);
TORV_API int32_t torvRewriterEndTagSetName(TorvRewriterEndTag *endTag, const char *name);
/* TORV_REWRITER_BEFORE or _AFTER. */
TORV_API int32_t torvRewriterEndTagInsert(TorvRewriterEndTag *endTag, int32_t where,
                                          const char *content, size_t length, int32_t kind);
TORV_API int32_t torvRewriterEndTagRemove(TorvRewriterEndTag *endTag);

/* ---- text (in a text handler) ---- */

/* The characters of this chunk, decoded (references resolved, CR LF as LF).
 * A text goes to the handler in one or more chunks, as it streams; the last
 * of them says so. */
TORV_API const char *torvRewriterTextChunk(const TorvRewriterText *text, size_t *length);
/* 1 for the last chunk of this text. */
TORV_API int32_t torvRewriterTextLast(const TorvRewriterText *text);
/* 1 when the text is the raw text of script, style, ... (not escaped when
 * written). */
TORV_API int32_t torvRewriterTextRaw(const TorvRewriterText *text);
/* Replaces this chunk. */
TORV_API int32_t torvRewriterTextReplace(TorvRewriterText *text, const char *content, size_t length,
                                         int32_t kind);
TORV_API int32_t torvRewriterTextRemove(TorvRewriterText *text);
/* TORV_REWRITER_BEFORE or _AFTER this chunk. */
TORV_API int32_t torvRewriterTextInsert(TorvRewriterText *text, int32_t where, const char *content,
                                        size_t length, int32_t kind);

/* ---- comments (in a comment handler) ---- */

TORV_API const char *torvRewriterCommentText(const TorvRewriterComment *comment, size_t *length);
/* Replaces the comment (as text: a comment holding it; as HTML: that markup). */
TORV_API int32_t torvRewriterCommentReplace(TorvRewriterComment *comment, const char *content,
                                            size_t length, int32_t kind);
TORV_API int32_t torvRewriterCommentRemove(TorvRewriterComment *comment);
TORV_API int32_t torvRewriterCommentInsert(TorvRewriterComment *comment, int32_t where,
                                           const char *content, size_t length, int32_t kind);

/* ---- the DOCTYPE and the end (in their handlers) ---- */

/* Name, public and system identifier; null when the DOCTYPE has none. */
TORV_API const char *torvRewriterDoctypeName(const TorvRewriterDoctype *doctype);
TORV_API const char *torvRewriterDoctypePublicId(const TorvRewriterDoctype *doctype);
TORV_API const char *torvRewriterDoctypeSystemId(const TorvRewriterDoctype *doctype);
TORV_API int32_t torvRewriterDoctypeRemove(TorvRewriterDoctype *doctype);
/* Appends content after everything else. */
TORV_API int32_t torvRewriterEndAppend(TorvRewriterDocumentEnd *end, const char *content,
                                       size_t length, int32_t kind);

#ifdef __cplusplus
}
#endif

#endif /* TORV_REWRITE_H */
