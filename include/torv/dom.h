/*
 * torv document tree: nodes and links, name search and result lists,
 * element attributes, and the serializer.
 *
 * Every string a node holds is the node's own copy, made when it was stored
 * and released with the node or when replaced; getters return it without
 * copying. (Nodes a tree builder made share copies of the fixed names
 * "#document", "#text" and "#comment", kept as long as any of them.) Change
 * names and values only through domNodeSetName and domNodeSetValue, never by
 * writing into them. Names compare without regard to ASCII letter case.
 * Functions do nothing, or return null or 0, for a null node, element, name
 * or list. Allocation failures never crash: a constructor that cannot get its
 * memory returns null, and an edit that cannot get memory changes nothing.
 * Only nodes made by the constructors or the tree builders may be destroyed or
 * given to the setters; a record the caller lays out itself may only be read,
 * searched and written out. Every such node can be destroyed or moved to
 * another tree on its own, and outlives the tree and the parser it came from.
 * Link and unlink nodes through domNodeAppendChild, domNodeAppendSibling,
 * domNodeInsertBefore and domNodeRemoveChild. Writing the link fields
 * (parentNode, firstChild, lastChild, previousSibling, nextSibling,
 * attributes) yourself works too, as long as they form a tree and a node taken
 * out is left free (no parent, no siblings), but it costs speed: a builder
 * releases its document as a whole, without freeing its nodes one by one,
 * once one pass over the tree has found it holding exactly the nodes the
 * builder made, and a node linked in or taken out by hand makes it release the
 * document node by node instead. Selections (torv/select.h) below a builder's
 * document go through an index of its elements that only the tree functions
 * keep up to date.
 */
#ifndef TORV_DOM_H
#define TORV_DOM_H

#include <stdint.h>
#include <stdio.h>
#include <torv/export.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DOM_NODE_TYPE_DOCUMENT 1
#define DOM_NODE_TYPE_ELEMENT 2
#define DOM_NODE_TYPE_ATTRIBUTE 3
#define DOM_NODE_TYPE_TEXT 4
#define DOM_NODE_TYPE_COMMENT 5
/* Only in trees built by the HTML standard's algorithm (torv/html5.h): */
/* The DOCTYPE: nodeName is its name, and two attributes "publicId" and
 * "systemId" hold its identifiers ("" when the DOCTYPE has none). */
#define DOM_NODE_TYPE_DOCUMENT_TYPE 10
/* A document fragment: the contents of a template element (its only child,
 * with DOM_NODE_FLAG_TEMPLATE_CONTENT), or the result of a fragment parse. */
#define DOM_NODE_TYPE_DOCUMENT_FRAGMENT 11

/* nodeNamespace: 0 in trees of the XML and HTML builders and on nodes the
 * constructors make. In a tree of the HTML standard's algorithm, an element's
 * namespace, and an attribute's (0 for an attribute in no namespace). */
#define DOM_NAMESPACE_NONE 0
#define DOM_NAMESPACE_HTML 1
#define DOM_NAMESPACE_SVG 2
#define DOM_NAMESPACE_MATHML 3
#define DOM_NAMESPACE_XLINK 4
#define DOM_NAMESPACE_XML 5
#define DOM_NAMESPACE_XMLNS 6

/* nodeFlags: 0 in trees of the XML and HTML builders and on nodes the
 * constructors make. */
/* On every node the HTML standard's algorithm made: its strings hold decoded
 * characters (UTF-8), and it is written out by the HTML standard's
 * serialization rules. */
#define DOM_NODE_FLAG_STANDARD_TREE 0x01u
/* On the fragment that holds a template element's contents. */
#define DOM_NODE_FLAG_TEMPLATE_CONTENT 0x02u
/* On a document: the DOCTYPE put it in quirks or limited-quirks mode. */
#define DOM_NODE_FLAG_QUIRKS 0x04u
#define DOM_NODE_FLAG_LIMITED_QUIRKS 0x08u
/* On a document: it was parsed with the scripting flag set (noscript holds
 * raw text, and is written out so). */
#define DOM_NODE_FLAG_SCRIPTING 0x10u

typedef struct DomNodeRecord DomNodeRecord;

struct DomNodeRecord {
    int32_t nodeType;          /* DOM_NODE_TYPE_* */
    uint8_t nodeNamespace;     /* DOM_NAMESPACE_*; in bytes that were padding */
    uint8_t nodeFlags;         /* DOM_NODE_FLAG_*; in bytes that were padding */
    char *nodeName;            /* owned; "#document", "#text", "#comment" or a name */
    char *nodeValue;           /* owned; text, comment or attribute value, or null */
    DomNodeRecord *attributes; /* first attribute; owned chain */
    DomNodeRecord *parentNode; /* not owned */
    DomNodeRecord *firstChild; /* children are owned */
    DomNodeRecord *lastChild;
    DomNodeRecord *previousSibling; /* not owned */
    DomNodeRecord *nextSibling;
    uint8_t autoclose; /* HTML: never written with an end tag */
    uint8_t closed;    /* HTML: an end tag arrived while an inner one was open */
    uint8_t escaped;   /* HTML: tags are written as "&lt;...&gt;" text */
};

typedef struct DomNodeListItem DomNodeListItem;

struct DomNodeListItem {
    DomNodeRecord *node;   /* not owned */
    DomNodeListItem *next; /* null in the last item */
};

typedef struct DomNodeListRecord {
    DomNodeListItem *firstItem;
    DomNodeListItem *lastItem;
    int32_t numEntries;
} DomNodeListRecord;

/* ---- Constructors: each returns a new free node, or null when memory is
 * short. Names and values are copied. ---------------------------------- */

/* A node of any type (stored unchecked) with copies of name and value. */
TORV_API DomNodeRecord *domNodeNew(int32_t nodeType, const char *name, const char *value);
/* "#document", no value. */
TORV_API DomNodeRecord *domDocumentNew(void);
/* An element; a null name gives a null nodeName. */
TORV_API DomNodeRecord *domElementNew(const char *tagName);
/* "#text" with a copy of the text (null text: null value). */
TORV_API DomNodeRecord *domTextNew(const char *text);
/* "#comment" with a copy of the text (null text: null value). */
TORV_API DomNodeRecord *domCommentNew(const char *text);
/* A deep copy of node: its fields but the links, its attributes and its whole
 * subtree (not its following siblings), each copied node made as the
 * constructors make them. The copy is free and the caller's to link or
 * destroy, and lives on after the original's tree and parser are gone. Null
 * for a null node, or when memory is short (nothing is left allocated then).
 * Any depth is copied. */
TORV_API DomNodeRecord *domNodeClone(const DomNodeRecord *node);

/* ---- Linking. A node linked in must be free (fresh or just removed). ---- */

/* child becomes parent's last child. */
TORV_API void domNodeAppendChild(DomNodeRecord *parent, DomNodeRecord *child);
/* newSibling goes to the end of node's list: its parent's children, or its
 * parentless chain. */
TORV_API void domNodeAppendSibling(DomNodeRecord *node, DomNodeRecord *newSibling);
/* newChild goes into parent's children just before reference; a null reference
 * makes it the last child. Nothing when reference is not among parent's
 * children. */
TORV_API void domNodeInsertBefore(DomNodeRecord *parent, DomNodeRecord *newChild,
                                  DomNodeRecord *reference);
/* Unlinks node from parent's children (nothing if not among them), or with a
 * null parent from its parentless chain (or from its parent, if it has one).
 * The node keeps its subtree and is the caller's to link again or destroy. */
TORV_API void domNodeRemoveChild(DomNodeRecord *parent, DomNodeRecord *node);

/* ---- Accessors: the node's own fields, not copies. --------------------- */

/* The first child, or null; read parentNode and lastChild from the record. */
TORV_API DomNodeRecord *domNodeGetFirstChild(DomNodeRecord *node);
/* The node before this one in its child list or chain, or null. */
TORV_API DomNodeRecord *domNodeGetPreviousSibling(DomNodeRecord *node);
/* The node after this one in its child list or chain, or null. */
TORV_API DomNodeRecord *domNodeGetNextSibling(DomNodeRecord *node);
/* Valid until the name is set again or the node is destroyed. */
TORV_API const char *domNodeGetName(DomNodeRecord *node);
/* Valid until the value is set again or the node is destroyed. */
TORV_API const char *domNodeGetValue(DomNodeRecord *node);
/* Replace the name or value with a copy; a null string keeps the old one. */
TORV_API void domNodeSetName(DomNodeRecord *node, const char *name);
TORV_API void domNodeSetValue(DomNodeRecord *node, const char *value);

/* ---- Destruction. None recurses per tree level: any depth is safe. ----- */

/* Destroys the node with its subtree and attributes and, when it has no
 * parent, every node after it in its chain; unlinks it from what remains. */
TORV_API void domNodeDestroy(DomNodeRecord *node);
/* Destroys the node itself with its attributes and unlinks it; meant for a
 * node without children (any children left are destroyed with it). */
TORV_API void domNodeDestroySpecific(DomNodeRecord *node);
/* domNodeDestroy of a document: the whole tree. Never for a builder's
 * document, which its parser destroys. */
TORV_API void domDocumentDestroy(DomNodeRecord *document);
/* domNodeDestroy of an element. */
TORV_API void domElementDestroy(DomNodeRecord *element);

/* ---- Name search (case-insensitive, pre-order; attributes not visited;
 * from the first node of a parentless chain the rest of it is covered). -- */

/* The first matching node, or null. */
TORV_API DomNodeRecord *domNodeFindNodeByName(DomNodeRecord *start, const char *name);
/* A new list of every match, owned by the caller (domNodeListDestroy), or null
 * when nothing matches. Out of memory: null, never a partial list. */
TORV_API DomNodeListRecord *domNodeFindNodesByName(DomNodeRecord *start, const char *name);
/* Appends every match to list (null list: adds nothing). Out of memory: stops
 * at the first item it cannot allocate, so the list holds the matches before
 * it, in visit order. */
TORV_API void domNodeFindNodesByName_r(DomNodeListRecord *list, DomNodeRecord *start,
                                       const char *name);

/* ---- Result lists: own their items, not the nodes. Items are allocated
 * in blocks that the list holds: walk them, and take one out only with
 * domNodeListRemoveNode, never by freeing or relinking it yourself. ------ */

/* A new empty list, or null when memory is short. */
TORV_API DomNodeListRecord *domNodeListNew(void);
/* Releases the items and the list; the nodes are untouched. */
TORV_API void domNodeListDestroy(DomNodeListRecord *list);
/* Appends an item holding node (null allowed); out of memory: no change. */
TORV_API void domNodeListAddNode(DomNodeListRecord *list, DomNodeRecord *node);
/* Removes and releases the first item holding node (compared as pointers);
 * nothing when there is none. */
TORV_API void domNodeListRemoveNode(DomNodeListRecord *list, DomNodeRecord *node);
/* The number of items. */
TORV_API int32_t domNodeListGetNumEntries(DomNodeListRecord *list);
/* The first item (walk it through next), or null for an empty list. */
TORV_API DomNodeListItem *domNodeListGetFirstNode(DomNodeListRecord *list);

/* ---- Memory kept between documents. The tree builders carve nodes from
 * blocks of some 100 KiB. When a document is released, its blocks are kept
 * (up to 64 MiB in all, shared by every thread, taken and given back without
 * a lock) and the next documents are built in them, so that a program that
 * parses one page after another does not hand the memory back to the system
 * and fault it in again each time. This is the library's only state shared
 * between parsers. It is freed at the end of the process. ---------------- */

/* Frees the blocks kept for the next documents, now; any thread may call it
 * at any time. Memory that live documents and nodes use is not touched. */
TORV_API void domReleaseCachedMemory(void);

/* ---- Attributes: a parentless chain from element->attributes, in the order
 * first set; names unique without regard to case. ---------------------- */

/* Sets or replaces (keeping stored name and place) an attribute; nothing when
 * any argument is null. */
TORV_API void domElementSetAttribute(DomNodeRecord *element, const char *name, const char *value);
/* The attribute's own value (valid until it is set again or removed), or null
 * when there is none. */
TORV_API const char *domElementGetAttribute(DomNodeRecord *element, const char *name);
/* Removes and destroys the attribute, if present. */
TORV_API void domElementUnsetAttribute(DomNodeRecord *element, const char *name);
/* The attribute's own name at index (from 0), or null past the end or for a
 * negative index. */
TORV_API const char *domElementEnumAttributes(DomNodeRecord *element, int32_t index);

/* ---- Serializer: markup with no declaration, no added whitespace, no
 * escaping of text. Any tree depth is safe. A null nodeName is written as "".
 * An attribute value holding a double quote goes between single quotes, or,
 * holding both kinds, between double quotes with each one as &quot;. An
 * element with escaped set writes "<" and ">" in its name and in its
 * attributes' names and values as "&lt;" and "&gt;".
 *
 * A node with DOM_NODE_FLAG_STANDARD_TREE (torv/html5.h) is written instead by
 * the HTML standard's "Serializing HTML fragments", the same in every form:
 * "&", "<", ">" and U+00A0 in texts as "&amp;", "&lt;", "&gt;" and "&nbsp;",
 * and in attribute values also '"' as "&quot;"; every value between double
 * quotes (an empty one as =""); the void elements (area base br col embed hr
 * img input link meta source track wbr, and basefont bgsound frame keygen
 * param) without an end tag and without what they hold, every other element
 * with one, empty or not (<p></p>, <path></path>); the texts of script,
 * style, xmp, iframe, noembed, noframes and plaintext, and of noscript when
 * the document has DOM_NODE_FLAG_SCRIPTING, as they are; attributes in the
 * XML, XMLNS and XLink namespaces with their prefixes (xml:lang, xmlns:xlink,
 * xlink:href); a DOCTYPE as <!DOCTYPE name>; every comment, empty ones too, as
 * <!--text-->. A document or fragment writes its children (a template's
 * contents are its fragment child), an element itself and its children. The
 * node given decides the rules: nodes added below it without the flag count
 * as HTML elements there, their names in any case. ---------------------- */

/* Writes the node and its descendants (not its following siblings) to an
 * open stream, which is neither flushed nor closed; write errors are left on
 * the stream (ferror). A null node or stream writes nothing. */
TORV_API void domNodeSerializeToFd(DomNodeRecord *node, FILE *stream);
/* Writes to a file opened with mode "w" (created, or emptied; a null node
 * leaves it empty). Returns 0 when every byte reached the file, -1 when the
 * file cannot be opened (or path is null: nothing written, nothing left
 * open), when a write failed, or when closing it failed. */
TORV_API int32_t domNodeSerializeToFile(DomNodeRecord *node, const char *path);
/* Stores a new string, owned by the caller (free), through string and returns
 * its length. Empty comments are left out in this form. Null string pointer:
 * returns 0, stores nothing. Out of memory, or output past INT32_MAX - 1
 * bytes: the string holds the pieces written before the failure (or is null
 * when even the first byte failed). */
TORV_API int32_t domNodeSerializeToString(DomNodeRecord *node, char **string);
/* Appends the node's markup to a caller's malloc'd string whose counter is its
 * length plus one (or a null string with counter 1); updates both, the block
 * trimmed to counter bytes. Out of memory: stops after the last piece that
 * fit, as above. */
TORV_API void domNodeSerializeToString_r(DomNodeRecord *node, char **string, int32_t *length);

#ifdef __cplusplus
}
#endif

#endif /* TORV_DOM_H */
