/*
 * torv HTML trees as a browser builds them: the HTML standard's tokenizer and
 * tree construction ("Parsing HTML documents"), beside the forgiving HTML
 * builder of torv/parser.h, which stays as it is.
 *
 * The result is a tree of DomNodeRecord nodes, so search, selectors, text
 * content and the serializer work on it. Every node it holds has
 * DOM_NODE_FLAG_STANDARD_TREE in nodeFlags; elements and attributes carry
 * their namespace in nodeNamespace; the DOCTYPE is a node of type
 * DOM_NODE_TYPE_DOCUMENT_TYPE, and a template's contents a
 * DOM_NODE_TYPE_DOCUMENT_FRAGMENT that is the template's only child (see
 * torv/dom.h). Names, values and texts hold the decoded characters as UTF-8:
 * character references are resolved once, while tokenizing, and nothing
 * decodes them again; the serializer escapes them as the HTML standard's
 * serialization algorithm does.
 *
 * Input is UTF-8: a UTF-8 byte order mark is dropped and ill-formed sequences
 * become U+FFFD. The encoding a document declares is reported, not applied.
 *
 * The tree is the standard's with two bounds that only pages built to be slow
 * meet: the list of active formatting elements keeps at most 100 elements after
 * its last marker (an older one is dropped, so at most 100 are reopened), and
 * the adoption agency reaches at most 256 elements down the stack of open
 * elements (the end tag of a formatting element opened deeper is ignored). The
 * depth of the tree is not capped; nothing recurses per level.
 */
#ifndef TORV_HTML5_H
#define TORV_HTML5_H

#include <stddef.h>
#include <stdint.h>
#include <torv/dom.h>
#include <torv/export.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Option bits for torvHtml5ParserNew and torvHtml5ParserNewFragment. */
/* The scripting flag: noscript content is raw text, as in a browser that
 * runs scripts. Off by default. */
#define TORV_HTML5_SCRIPTING 0x1u

typedef struct TorvHtml5Parser TorvHtml5Parser;

/* A parser for whole documents; null when memory is short. */
TORV_API TorvHtml5Parser *torvHtml5ParserNew(uint32_t options);
/* A parser for fragments, as the HTML standard's fragment parsing algorithm
 * parses the markup set as the contents of an element named contextName in
 * contextNamespace (DOM_NAMESPACE_HTML, DOM_NAMESPACE_SVG or
 * DOM_NAMESPACE_MATHML; a null name means "body"). Its document is a
 * DOM_NODE_TYPE_DOCUMENT_FRAGMENT holding the parsed nodes. Null when memory
 * is short. */
TORV_API TorvHtml5Parser *torvHtml5ParserNewFragment(const char *contextName,
                                                     uint8_t contextNamespace, uint32_t options);
/* Destroys the parser with its document (null: nothing). */
TORV_API void torvHtml5ParserDestroy(TorvHtml5Parser *parser);

/* Parses a whole document held in memory: the previous document is released
 * and a new one built. Returns 1, or 0 when memory ran short (the document
 * then holds what could be built). */
TORV_API int32_t torvHtml5ParserParseString(TorvHtml5Parser *parser, const char *data,
                                            size_t length);
/* The same for a file; 0 also when it cannot be opened or read. */
TORV_API int32_t torvHtml5ParserParseFile(TorvHtml5Parser *parser, const char *path);

/* Chunked input: pieces split anywhere give the tree of one call. The first
 * piece after creation or after a finish releases the previous document and
 * starts a new one. Returns 1, or 0 when memory ran short (later pieces are
 * then ignored until the finish). */
TORV_API int32_t torvHtml5ParserFeed(TorvHtml5Parser *parser, const char *data, size_t length);
/* Ends the input fed so far; the tree is complete afterwards. Returns 1, or 0
 * when memory ran short at any point of this document. */
TORV_API int32_t torvHtml5ParserFinish(TorvHtml5Parser *parser);

/* The document, owned by the parser: valid until the next document starts or
 * the parser is destroyed. Null before the first parse and while pieces are
 * being fed (until torvHtml5ParserFinish). Nodes removed from it
 * (domNodeRemoveChild) are the caller's and outlive it. */
TORV_API DomNodeRecord *torvHtml5ParserGetDocument(TorvHtml5Parser *parser);
/* The encoding the document declares, by its name in the Encoding standard
 * ("UTF-8", "windows-1252", ...): a byte order mark, else the HTML standard's
 * prescan of <meta charset> and <meta http-equiv="Content-Type">; null when it
 * declares none (null too while pieces are being fed). Valid as long as the
 * document. */
TORV_API const char *torvHtml5ParserGetDeclaredEncoding(TorvHtml5Parser *parser);

#ifdef __cplusplus
}
#endif

#endif
