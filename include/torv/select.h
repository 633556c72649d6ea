/*
 * torv selectors: find elements of a tree with CSS selectors.
 *
 * Compile once, match many: domSelectorNew turns a selector list such as
 * "div.note > p, a[href^='https:']" into a DomSelectorRecord, or gives null
 * and a one-line message saying where and why ("unexpected ')' at offset 7").
 * The record is read-only while it matches, so one record may be used by any
 * number of threads at once; destroy it with domSelectorDestroy.
 *
 * Supported: type and universal selectors (*|name and |name too), #id,
 * .class, [attr] and [attr=v] [attr~=v] [attr|=v] [attr^=v] [attr$=v]
 * [attr*=v] with quoted or bare values and the i / s flags, CSS escapes and
 * comments; the combinators descendant, >, + and ~; selector lists; and the
 * pseudo-classes :root :empty :first-child :last-child :only-child
 * :first-of-type :last-of-type :only-of-type :nth-child(An+B [of S])
 * :nth-last-child(An+B [of S]) :nth-of-type() :nth-last-of-type() :not()
 * :is() :where() :has() (relative selectors) :scope :lang() :link
 * :any-link :checked :disabled :enabled. The states a static document never
 * has (:visited :hover :active :focus :focus-within :focus-visible :target)
 * and pseudo-elements (::before, :first-line, ...) are accepted and match no
 * element. :is() and :where() are strict: an invalid entry in them is an
 * error, not dropped.
 *
 * How things compare: element and attribute names, pseudo-class names and
 * the "of" keyword without regard to ASCII letter case; #id, .class and
 * attribute values exactly, after their character references are decoded
 * (only values that hold "&" are decoded). Unless the s flag says otherwise,
 * the values of the attributes HTML compares without regard to case (type,
 * lang, rel, method, ...) do so too. With DOM_SELECTOR_XML values decode by
 * XML rules and every value compares exactly unless the i flag is given;
 * :lang() reads an element's xml:lang there before its lang (in HTML only
 * lang gives a language). :lang() matches its ranges by extended filtering
 * (RFC 4647): subtag by subtag in any case, skipping other subtags of the
 * language but no singleton, "*" first for any language and later for none,
 * so "de-DE" takes "de-Latn-DE" and "*-CH" (quoted) takes "fr-CH"; the range
 * "" takes only an element whose language is given as "".
 *
 * Elements are the nodes of type DOM_NODE_TYPE_ELEMENT (those the allow-list
 * marked escaped included); texts, comments, attributes, DOCTYPEs and
 * fragments never match and are not counted by the structural
 * pseudo-classes. An element whose parent is not an element (the document,
 * or none) is a root. :scope is the node a selection starts from, or a root
 * when matching one element.
 *
 * On a tree of the HTML standard's algorithm (torv/html5.h, nodes with
 * DOM_NODE_FLAG_STANDARD_TREE) selectors compare as a browser does: values
 * as stored, since they hold the characters already ("&amp;" in the markup is
 * "&" there and nothing decodes it again); SVG and MathML elements by their
 * names as written, case and all ("foreignObject", "[viewBox]"), and the
 * values of HTML's case-blind attributes exactly (HTML elements keep the
 * rules above); :root is the document's element, html, alone. A template's
 * contents (its DOM_NODE_FLAG_TEMPLATE_CONTENT fragment) are no part of the
 * tree around them: a selection from outside does not search them, and from
 * inside them no combinator reaches the template or what holds it.
 *
 * Bounds: :is() :not() :where() :has() and "of S" nest at most
 * DOM_SELECTOR_MAX_NESTING deep (deeper is an error); :has() cannot hold
 * :has(). Matching never recurses per tree level or per combinator, and no
 * walk over the tree repeats per candidate: a call remembers what it learnt
 * about each element, so its time grows at most as the number of elements
 * times the number of compounds, for every selector and every mix of
 * combinators, and its memory grows with the tree only for combinators and
 * pseudo-classes that look at other elements. Memory running
 * out never crashes: the call then gives its "nothing" answer, as said below.
 *
 * From the second selection below a document that a parser built, the
 * document holds an index of its elements, which selections below it scan
 * instead of its nodes; it is freed with the document. Any change through the
 * tree functions (dom.h) makes later selections walk the tree again; links
 * written by hand do not, so after writing them in a parsed document make one
 * change through a tree function before selecting below the document.
 * Threads may select below one document at once, as before.
 */
#ifndef TORV_SELECT_H
#define TORV_SELECT_H

#include <stdint.h>
#include <torv/dom.h>
#include <torv/export.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Options of domSelectorNew. */
#define DOM_SELECTOR_HTML 0x0 /* HTML rules (the default) */
#define DOM_SELECTOR_XML 0x1  /* values decode as XML and compare exactly unless flagged i */

/* How deep :is() :not() :where() :has() and "of S" may nest. */
#define DOM_SELECTOR_MAX_NESTING 32

#define DOM_SELECTOR_MESSAGE_SIZE 128

/* Why a selector could not be compiled. */
typedef struct DomSelectorErrorRecord {
    int64_t offset; /* byte offset in the text where it went wrong; -1 when memory ran short */
    char message[DOM_SELECTOR_MESSAGE_SIZE]; /* one line, NUL-terminated, naming the offset */
} DomSelectorErrorRecord;

/* A compiled selector list; its fields are private. */
typedef struct DomSelectorRecord DomSelectorRecord;

/* Compiles a NUL-terminated selector list. Returns a new record, or null when
 * the text is null or not a valid selector or memory is short; then, when
 * error is not null, it tells why (on success it holds offset -1 and ""). */
TORV_API DomSelectorRecord *domSelectorNew(const char *text, uint32_t options,
                                           DomSelectorErrorRecord *error);
/* Releases a record (nothing for null). */
TORV_API void domSelectorDestroy(DomSelectorRecord *selector);

/* 1 when the element matches the selector, looking at the whole tree around
 * it; 0 when it does not, when either is null or the node is no element, or
 * when memory ran short. */
TORV_API int32_t domSelectorMatches(const DomSelectorRecord *selector, DomNodeRecord *element);

/* A new list (domNodeListDestroy) of every element below start (not start
 * itself) that matches, in document order; an empty list when none does.
 * Ancestors of start count for combinators, and :scope is start. Null when
 * start or selector is null or memory is short: never a partial list. */
TORV_API DomNodeListRecord *domNodeSelectAll(DomNodeRecord *start,
                                             const DomSelectorRecord *selector);
/* The first of those elements, or null when there is none (or no memory). */
TORV_API DomNodeRecord *domNodeSelectFirst(DomNodeRecord *start, const DomSelectorRecord *selector);

/* domNodeSelectAll and domNodeSelectFirst with a selector compiled for the
 * call. An invalid selector gives null and, when error is not null, the
 * reason; so does memory running short. */
TORV_API DomNodeListRecord *domNodeQuerySelectorAll(DomNodeRecord *start, const char *text,
                                                    uint32_t options,
                                                    DomSelectorErrorRecord *error);
TORV_API DomNodeRecord *domNodeQuerySelector(DomNodeRecord *start, const char *text,
                                             uint32_t options, DomSelectorErrorRecord *error);

#ifdef __cplusplus
}
#endif

#endif /* TORV_SELECT_H */
