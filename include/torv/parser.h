/*
 * torv markup parser: parser record, rule tables, scanner, event dispatcher
 * and the two tree-building extensions (XML and HTML).
 *
 * The parser never reports a syntax error: every byte sequence produces some
 * event stream. Input bytes are not decoded (no character set, no entity
 * references). Strings handed to handlers and hooks belong to the parser and
 * are valid only during the call. Every function taking a parser needs a valid
 * record (from torvParserNew, or the caller's own storage): none accepts null.
 */
#ifndef TORV_PARSER_H
#define TORV_PARSER_H

#include <stddef.h>
#include <stdint.h>
#include <torv/dom.h>
#include <torv/export.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Extension types --------------------------------------------------- */

#define TORV_EXTENSION_XML 0
#define TORV_EXTENSION_HTML 1
#define TORV_EXTENSION_NONE 255

/* ---- States ------------------------------------------------------------ */

#define TORV_STATE_CONTENT 0
#define TORV_STATE_TAG_NAME 1
#define TORV_STATE_ATTRIBUTES 2
#define TORV_STATE_VALUE 3
#define TORV_STATE_QUOTED 4
#define TORV_STATE_COMMENT 5

/* ---- Match kinds of a rule row ----------------------------------------- */

#define TORV_MATCH_CHAR 0
#define TORV_MATCH_BLANK 1
#define TORV_MATCH_NOT_CHAR 2
#define TORV_MATCH_NOT_BLANK 3
#define TORV_MATCH_ANY 4

/* ---- Action bits of a rule row ----------------------------------------- */

#define TORV_ACTION_TRANSITION 0x1u
#define TORV_ACTION_FLAGS 0x2u
#define TORV_ACTION_KEEP 0x4u

/* ---- Scanner flag bits ------------------------------------------------- */

#define TORV_FLAG_CONTENT 0x1u
#define TORV_FLAG_MARKUP 0x2u
#define TORV_FLAG_NAME_PENDING 0x4u
#define TORV_FLAG_NAME_STARTED 0x8u
#define TORV_FLAG_SLASH 0x10u
#define TORV_FLAG_ATTR_LIST 0x20u
#define TORV_FLAG_ATTR_NAME 0x40u
#define TORV_FLAG_ATTR_VALUE 0x400u
#define TORV_FLAG_QUOTED 0x1000u
#define TORV_FLAG_COMMENT 0x8000u
#define TORV_FLAG_BANG 0x10000u
#define TORV_FLAG_DASH1 0x20000u
#define TORV_FLAG_DASH2 0x40000u
#define TORV_FLAG_DOUBLE_QUOTE 0x80000u

/* ---- HTML builder options and parameters ------------------------------- */

#define TORV_HTML_IGNORE_ELEMENTS 0x1u
#define TORV_HTML_IGNORE_TEXT 0x2u
#define TORV_HTML_IGNORE_COMMENTS 0x4u
#define TORV_HTML_IGNORE_BLANK_TEXT 0x8u
#define TORV_HTML_ALLOWED_ONLY 0x10u

#define TORV_HTML_PARAM_OPTIONS 1
#define TORV_HTML_PARAM_ALLOWED_ELEMENTS 2

/* ---- Tables ------------------------------------------------------------ */

/* One rule of the grammar: 32 bytes, no padding between rows. */
typedef struct TorvRuleRow {
    int32_t state;       /* state the rule belongs to */
    uint8_t match;       /* TORV_MATCH_* */
    uint8_t character;   /* byte compared by CHAR and NOT_CHAR; else 0 */
    uint8_t reserved[2]; /* always zero */
    uint32_t action;     /* TORV_ACTION_* bits */
    int32_t nextState;   /* target of TORV_ACTION_TRANSITION; else 0 */
    uint32_t requireAny; /* if not 0: flags must share a bit with it */
    uint32_t forbidAny;  /* if not 0: flags must share no bit with it */
    uint32_t setFlags;   /* set by TORV_ACTION_FLAGS */
    uint32_t clearFlags; /* cleared by TORV_ACTION_FLAGS (wins over set) */
} TorvRuleRow;

/* One state: where its rules start in the rule table and how many. */
typedef struct TorvStateRow {
    int32_t state;
    const TorvRuleRow *firstRule;
    uint32_t ruleCount;
} TorvStateRow;

/*
 * The shipped grammar: six states, 25 rules. The rule index of
 * torvStateTable (firstRule, ruleCount) is filled when the library is
 * loaded, so parsers on any thread read the same values; the library never
 * writes it later (a parser that indexes rules of its own gets rows of its
 * own, see _torvParserInitializeStateTableRules). The rule table is
 * read-only.
 */
TORV_API extern TorvStateRow torvStateTable[6];
TORV_API extern const TorvRuleRow torvStateTableRules[25];

/* ---- Parser record ----------------------------------------------------- */

typedef struct TorvParserRecord TorvParserRecord;

/* Handlers. Each receives the parser and its userContext first. A null
 * handler means the event is not delivered. Strings are never null. */
typedef void (*TorvInitializeHandler)(TorvParserRecord *parser, void *userContext);
typedef void (*TorvDeinitializeHandler)(TorvParserRecord *parser, void *userContext);
typedef void (*TorvElementBeginHandler)(TorvParserRecord *parser, void *userContext,
                                        const char *name);
typedef void (*TorvElementEndHandler)(TorvParserRecord *parser, void *userContext,
                                      const char *name);
typedef void (*TorvAttributeNewHandler)(TorvParserRecord *parser, void *userContext,
                                        const char *name, const char *value);
typedef void (*TorvTextNewHandler)(TorvParserRecord *parser, void *userContext, const char *text);
typedef void (*TorvCommentNewHandler)(TorvParserRecord *parser, void *userContext,
                                      const char *text);

typedef struct TorvHandlerSet {
    TorvInitializeHandler initialize;     /* start of each parse */
    TorvDeinitializeHandler deinitialize; /* end of each parse */
    TorvElementBeginHandler elementBegin; /* a start tag's name is complete */
    TorvElementEndHandler elementEnd;     /* an end tag or a self-closing tag */
    TorvAttributeNewHandler attributeNew; /* value is "" when absent */
    TorvTextNewHandler textNew;           /* content before a "<" */
    TorvCommentNewHandler commentNew;     /* a complete comment */
} TorvHandlerSet;

/* Hooks. */
typedef void (*TorvStateChangeHook)(TorvParserRecord *parser, uint32_t oldFlags, uint32_t newFlags);
/* text is the collected text, NUL-terminated after length bytes, or null when
 * nothing was collected; the hook may change its bytes in place. */
typedef void (*TorvDivertHook)(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                               uint32_t newFlags, char *text, uint32_t length);
typedef void (*TorvSetParamFunction)(TorvParserRecord *parser, void *extension, int32_t param,
                                     intptr_t value);
typedef void (*TorvGetParamFunction)(TorvParserRecord *parser, void *extension, int32_t param,
                                     intptr_t *valueOut);

struct TorvParserRecord {
    int32_t extensionType; /* TORV_EXTENSION_*; other values mean none */
    TorvHandlerSet handlers;
    TorvStateRow *stateTable;          /* torvStateTable */
    uint32_t stateCount;               /* 6 */
    const TorvRuleRow *ruleTable;      /* torvStateTableRules */
    uint32_t ruleCount;                /* 25 */
    TorvStateRow *currentState;        /* row of the state being scanned */
    char *lastElementName;             /* owned; most recent element name */
    char *lastAttributeName;           /* owned; name saved at "=" */
    char *textBuffer;                  /* owned; text since the last transition */
    uint32_t textLength;               /* bytes in textBuffer, no terminator */
                                       /* (UINT32_MAX, textBuffer null: a text */
                                       /* too long is skipped, see below) */
    uint32_t flags;                    /* TORV_FLAG_* */
    void *extension;                   /* the extension's own record, or null */
    void *userContext;                 /* second argument of every handler */
    TorvStateChangeHook onStateChange; /* default _torvOnStateChange */
    TorvDivertHook onDivert;           /* default _torvOnDivert */
    TorvSetParamFunction setParam;     /* installed by an extension */
    TorvGetParamFunction getParam;     /* installed by an extension */
};

/* ---- Lifecycle --------------------------------------------------------- */

/* Allocates a zero-filled record with extensionType TORV_EXTENSION_NONE.
 * Returns null when memory is short. Initialise it before parsing; release
 * it with torvParserDestroy(parser, 1). */
TORV_API TorvParserRecord *torvParserNew(void);

/* Sets the record up for parsing: zero-fills it (forgetting, not releasing,
 * what it held), installs the tables, default hooks, the caller's handlers
 * (copied; may be null) and userContext, then creates the extension for
 * TORV_EXTENSION_XML or TORV_EXTENSION_HTML, which replaces the handlers (and
 * for HTML the userContext and the divert hook). Any other type means no
 * extension. Returns 1; returns 0 only when an extension's record cannot be
 * allocated: the parser is then left as one without extension (extensionType
 * TORV_EXTENSION_NONE, extension null, every handler null, default hooks), so
 * it can still parse (delivering nothing) and be destroyed. */
TORV_API int32_t torvParserInitialize(TorvParserRecord *parser, int32_t extensionType,
                                      const TorvHandlerSet *handlers, void *userContext);

/* Destroys the extension by type (with its document), the record of the span
 * handlers (torvParserSetSpanHandlers) and the state rows the
 * parser was given by _torvParserInitializeStateTableRules (a kept record then
 * points to torvStateTable again); releases the record itself when freeRecord
 * is non-zero (it must come from torvParserNew). A kept record must be
 * initialised again before further use. */
TORV_API void torvParserDestroy(TorvParserRecord *parser, uint8_t freeRecord);

/* Forwards a parameter to the extension's setParam; nothing without one. */
TORV_API void torvParserExtensionSetParam(TorvParserRecord *parser, int32_t param, intptr_t value);

/* Forwards to the extension's getParam; without one the slot is unchanged. A
 * null valueOut is never written. */
TORV_API void torvParserExtensionGetParam(TorvParserRecord *parser, int32_t param,
                                          intptr_t *valueOut);

/* The table step of torvParserInitialize alone: sets stateTable, stateCount,
 * ruleTable, ruleCount, currentState (content), the two default hooks,
 * extension (null, nothing destroyed), textBuffer (null) and textLength (0). */
TORV_API void _torvParserInitializeStateTable(TorvParserRecord *parser);

/* The rule index step alone: groups the record's ruleTable rows by state and
 * writes firstRule and ruleCount into the record's stateTable rows. The
 * shared torvStateTable is never written, since every parser reads it: when
 * stateTable is torvStateTable and the rules give another index, the parser
 * gets six state rows of its own that receive the index and become its
 * stateTable (currentState moves to its row among them). A builder keeps them
 * in its hidden state; a parser without extension keeps them in its
 * extension field (extension then equals stateTable). Indexing again writes
 * into them; torvParserDestroy releases them. When they cannot be had (memory
 * is short, or a parser without extension already uses its extension field),
 * nothing changes: the parser keeps torvStateTable and the shipped grammar.
 * Initialising the record anew forgets them, as it forgets an extension:
 * destroy the parser first. */
TORV_API void _torvParserInitializeStateTableRules(TorvParserRecord *parser);

/* The default state-change hook: does nothing. */
TORV_API void _torvOnStateChange(TorvParserRecord *parser, uint32_t oldFlags, uint32_t newFlags);

/* ---- Scanning and input drivers ---------------------------------------- */

/* Scans one chunk (any size, zero bytes allowed, read only during the call;
 * null only with a count of 0). State, flags and collected text carry over to
 * the next chunk, so a chunk is never the end of the input: the text after
 * the last tag stays collected. Calls no initialize/deinitialize handler and
 * releases nothing at the end. A caller framing its own parse calls the
 * initialize handler, feeds the chunks, calls torvParserFinish, then the
 * deinitialize handler. Returns 1. */
TORV_API int32_t _torvParseChunk(TorvParserRecord *parser, const char *chunk, uint32_t count);

/* Ends the input of a parse fed with _torvParseChunk, as the drivers end
 * theirs: the text still collected when the input ends in content (after the
 * last tag or comment, or the whole input when it holds no "<") goes to the
 * textNew handler as one text, when it is not empty; what the input left
 * inside a tag, a value or a comment is dropped. Then the saved names and the
 * text buffer are released. The state and flags stay (only initialisation
 * resets them). Calls no other handler: call the deinitialize handler, if
 * the parse is framed with one, after this. Calling it again does nothing. */
TORV_API void torvParserFinish(TorvParserRecord *parser);

/* Parses a whole file (fileName not null), read in 4096-byte chunks:
 * initialize handler, scan, the text after the last tag (textNew, as
 * torvParserFinish delivers it), deinitialize handler, then releases the saved
 * names and text buffer. Returns 0 when the file cannot be opened (nothing
 * else happens, errno tells why), otherwise 1; a read error ends the input
 * like the end of the file. */
TORV_API int32_t torvParserParseFile(TorvParserRecord *parser, const char *fileName);

/* Parses one block of memory like torvParserParseFile. The bytes may hold
 * zero bytes and are read only during the call; null only with a count of 0.
 * Returns 1. */
TORV_API int32_t torvParserParseString(TorvParserRecord *parser, const char *bytes, uint32_t count);

/* Releases textBuffer; it becomes null and textLength 0. */
TORV_API void _torvParserResetBuffer(TorvParserRecord *parser);

/* Appends bytes[start..end) to textBuffer (nothing when end <= start). When
 * memory runs out the collected text is dropped and scanning goes on.
 *
 * A text that would pass UINT32_MAX - 1 bytes (a name, value, text or
 * comment longer than 4 GiB) is dropped whole: textBuffer becomes null and
 * textLength UINT32_MAX, nothing more is collected, and the next transition
 * hands the divert hook a null text of length 0, which the dispatcher
 * delivers as "" (torvParserFinish and the drivers deliver such a text after
 * the last tag as "" too). Collecting starts again after that transition, so
 * no part of the text ever arrives as if it were the whole. */
TORV_API void _torvParserAppendBuffer(TorvParserRecord *parser, const char *bytes, uint32_t start,
                                      uint32_t end);

/* ---- Event dispatcher -------------------------------------------------- */

/* The default divert hook: turns a state transition and its text into
 * handler calls (text, element begin/end, attribute, comment). Text lost to a
 * failed allocation, and a saved name that is missing (a parse that began
 * inside a tag, or a copy that found no memory), are delivered as "". */
TORV_API void _torvOnDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                            uint32_t newFlags, char *text, uint32_t length);

/* ---- Events with lengths ---------------------------------------------- */

/*
 * A second set of handlers for a parser without extension: the same seven
 * events, in the same order and with the same bytes as a TorvHandlerSet gets,
 * but each string comes as a pointer and its length, with no terminator.
 * Where a string lies within one chunk of the input, the pointer points into
 * the caller's bytes (a name cut at its self-closing "/" too). It points into
 * a buffer of the parser where the string crosses a chunk boundary, where the
 * grammar drops bytes after its start (a comment, whose closing dashes are
 * dropped, or a lone "-" inside one), for the text after the last tag, which
 * the end of the input delivers, and for input holding a zero byte, which
 * then cuts each string where it cuts the string a TorvHandlerSet handler
 * gets. Either way it is valid only during the call. Pointers are never null,
 * also for an empty string.
 *
 * While a parse runs, the record's scanning fields (currentState, flags,
 * textBuffer, textLength, the saved names) are not kept up to date for the
 * handlers, and userContext holds the parser's own record of the span
 * handlers: a span handler must not change the record, install handlers or
 * feed the parser. The handlers receive the caller's context as their
 * second argument. A null handler means the event is not delivered.
 */
typedef void (*TorvSpanElementBeginHandler)(TorvParserRecord *parser, void *userContext,
                                            const char *name, size_t nameLength);
typedef void (*TorvSpanElementEndHandler)(TorvParserRecord *parser, void *userContext,
                                          const char *name, size_t nameLength);
typedef void (*TorvSpanAttributeNewHandler)(TorvParserRecord *parser, void *userContext,
                                            const char *name, size_t nameLength,
                                            const char *value, size_t valueLength);
typedef void (*TorvSpanTextNewHandler)(TorvParserRecord *parser, void *userContext,
                                       const char *text, size_t length);
typedef void (*TorvSpanCommentNewHandler)(TorvParserRecord *parser, void *userContext,
                                          const char *text, size_t length);

typedef struct TorvSpanHandlerSet {
    TorvInitializeHandler initialize;         /* start of each parse */
    TorvDeinitializeHandler deinitialize;     /* end of each parse */
    TorvSpanElementBeginHandler elementBegin; /* a start tag's name is complete */
    TorvSpanElementEndHandler elementEnd;     /* an end tag or a self-closing tag */
    TorvSpanAttributeNewHandler attributeNew; /* value is empty when absent */
    TorvSpanTextNewHandler textNew;           /* content before a "<" */
    TorvSpanCommentNewHandler commentNew;     /* a complete comment */
} TorvSpanHandlerSet;

/* Installs span handlers (the set is copied; null means none) and their
 * userContext on an initialised parser without extension, in place of its
 * handlers. The parser keeps a small record of them (in its userContext
 * field) that torvParserDestroy releases; installing again reuses it, so a
 * caller may install handlers for every parse. Returns 1; returns 0 and
 * changes nothing when the parser has a builder (TORV_EXTENSION_XML or
 * TORV_EXTENSION_HTML) or the record cannot be allocated. Initialising the
 * record anew forgets the span handlers without releasing their record:
 * destroy the parser first. */
TORV_API int32_t torvParserSetSpanHandlers(TorvParserRecord *parser,
                                           const TorvSpanHandlerSet *handlers, void *userContext);

/* torvParserInitialize without extension and handlers, then
 * torvParserSetSpanHandlers. Returns 1, or 0 when memory is short: the
 * parser is then one without handlers, which can still parse and be
 * destroyed. */
TORV_API int32_t torvParserInitializeWithSpans(TorvParserRecord *parser,
                                               const TorvSpanHandlerSet *handlers,
                                               void *userContext);

/* ---- XML tree builder (TORV_EXTENSION_XML) ----------------------------- */

typedef struct XmlBuilderRecord {
    DomNodeRecord *document; /* latest parse's document; owned; null before */
    DomNodeRecord *current;  /* receives new nodes; null means the document */
} XmlBuilderRecord;

/* Creates the builder record and installs its handlers and parameter
 * functions into the parser. Returns null when memory is short; then it
 * installs nothing, so no handler can run against a missing record. */
TORV_API XmlBuilderRecord *torvExtensionXmlNew(TorvParserRecord *parser);
/* Destroys the record's document and releases the record (null: nothing). */
TORV_API void torvExtensionXmlDestroy(TorvParserRecord *parser, XmlBuilderRecord *record);
/* Handlers, installed by torvExtensionXmlNew; they find the record through the
 * parser's extension field and ignore context. Events that arrive before any
 * initialize (a caller feeding _torvParseChunk to a fresh parser) start a
 * document as initialize would. Without a record they do nothing. A node that
 * finds no memory is left out (an element's content then goes to the node
 * that would have held it, and its end tag closes that one), so the tree
 * loses parts but stays well linked. Until deinitialize the builder keeps
 * indexes into the tree: a caller feeding chunks itself must not change the
 * tree between them. */
/* Destroys the previous document and starts a new, empty one. */
TORV_API void torvExtensionXmlInitialize(TorvParserRecord *parser, void *context);
/* Releases the builder's indexes into the tree; the tree stays as it is. */
TORV_API void torvExtensionXmlDeinitialize(TorvParserRecord *parser, void *context);
/* Appends an element under the current node and makes it current; a name
 * beginning with "?" (the declaration, a processing instruction) makes none. */
TORV_API void torvExtensionXmlElementBegin(TorvParserRecord *parser, void *context,
                                           const char *name);
/* Makes the current node's parent current, whatever name the end tag spells
 * (from the document node that is null); nothing for a name beginning with
 * "?" or when there is no current node. */
TORV_API void torvExtensionXmlElementEnd(TorvParserRecord *parser, void *context, const char *name);
/* Sets the attribute on the current node, which is the document node itself
 * once the outermost element has closed; dropped when there is no current
 * node (before the first element, or after one end tag too many), and when it
 * belongs to a tag whose name begins with "?": the words of a declaration or
 * processing instruction arrive as attributes, but are set on no node. */
TORV_API void torvExtensionXmlAttributeNew(TorvParserRecord *parser, void *context,
                                           const char *name, const char *value);
/* Appends a text node (blank and empty texts too) under the current node. */
TORV_API void torvExtensionXmlTextNew(TorvParserRecord *parser, void *context, const char *text);
/* Appends a comment node under the current node. */
TORV_API void torvExtensionXmlCommentNew(TorvParserRecord *parser, void *context, const char *text);
/* The XML builder has no parameters: both do nothing. */
TORV_API void torvExtensionXmlSetParam(TorvParserRecord *parser, void *extension, int32_t param,
                                       intptr_t value);
TORV_API void torvExtensionXmlGetParam(TorvParserRecord *parser, void *extension, int32_t param,
                                       intptr_t *valueOut);
/* The document of the latest parse, borrowed until the next parse starts or
 * the parser is destroyed; null before the first parse or without builder. */
TORV_API DomNodeRecord *torvExtensionXmlGetDocument(TorvParserRecord *parser);

/* ---- HTML tree builder (TORV_EXTENSION_HTML) --------------------------- */

typedef struct HtmlBuilderRecord {
    DomNodeRecord *document;            /* latest parse's document; owned; null before */
    DomNodeRecord *current;             /* receives new nodes; null means the document */
    uint8_t skipNextAttribute;          /* drop the next attribute that arrives */
    uint32_t options;                   /* TORV_HTML_* option bits */
    const char *const *allowedElements; /* caller's null-ended list, or null */
    TorvDivertHook nextDivert;          /* hook chained to: the dispatcher */
} HtmlBuilderRecord;

/* Names that need no end tag: br dd hr img input li link meta p wbr, then a
 * null pointer. */
TORV_API extern const char *const autocloseElements[11];

/* Creates the builder record and installs it: its handlers, the record as
 * userContext, torvExtensionOnDivert in front of the current divert hook,
 * and its parameter functions. Returns null when memory is short; then it
 * installs nothing, so no handler, hook or parameter function can run
 * against a missing record. */
TORV_API HtmlBuilderRecord *torvExtensionHtmlNew(TorvParserRecord *parser);
/* Destroys the record's document, releases the record (null: nothing) and
 * sets the parser's userContext to null. */
TORV_API void torvExtensionHtmlDestroy(TorvParserRecord *parser, HtmlBuilderRecord *record);
/* Handlers, installed by torvExtensionHtmlNew; context is the builder record
 * (null: they do nothing). Events that arrive before any initialize start a
 * document as initialize would. A node or attribute that finds no memory is
 * left out (an element's content then goes to the node that would have held
 * it), so the tree loses parts but stays well linked. Until deinitialize the
 * builder keeps indexes into the tree: a caller feeding chunks itself must not
 * change the tree between them. */
/* Destroys the previous document, starts a new one, clears the skip mark. */
TORV_API void torvExtensionHtmlInitialize(TorvParserRecord *parser, void *context);
/* Releases the builder's indexes into the tree; the tree stays as it is. */
TORV_API void torvExtensionHtmlDeinitialize(TorvParserRecord *parser, void *context);
/* Appends an element under the current node and makes it current, marked
 * autoclose when autocloseElements names it and escaped when the allow-list
 * refuses it; nothing under TORV_HTML_IGNORE_ELEMENTS. */
TORV_API void torvExtensionHtmlElementBegin(TorvParserRecord *parser, void *context,
                                            const char *name);
/* Leaves the current element when the name matches it (and the closed ones
 * around it), else marks the nearest open element of that name closed; an end
 * tag naming no open element is dropped. Names compare ignoring ASCII case.
 * The document node is never an open element: </#document> is dropped. */
TORV_API void torvExtensionHtmlElementEnd(TorvParserRecord *parser, void *context,
                                          const char *name);
/* Sets the attribute on the current element, unless the skip mark drops it
 * (clearing the mark) or TORV_HTML_IGNORE_ELEMENTS is set. */
TORV_API void torvExtensionHtmlAttributeNew(TorvParserRecord *parser, void *context,
                                            const char *name, const char *value);
/* Appends a text node under the current node, unless TORV_HTML_IGNORE_TEXT,
 * or TORV_HTML_IGNORE_BLANK_TEXT for tab, line feed, return and space only. */
TORV_API void torvExtensionHtmlTextNew(TorvParserRecord *parser, void *context, const char *text);
/* Appends a comment node, unless TORV_HTML_IGNORE_COMMENTS. */
TORV_API void torvExtensionHtmlCommentNew(TorvParserRecord *parser, void *context,
                                          const char *text);
/* Parameter 1 (TORV_HTML_PARAM_OPTIONS) stores the option bits, parameter 2
 * (TORV_HTML_PARAM_ALLOWED_ELEMENTS) the allow-list address (kept by the
 * caller, not copied); other numbers do nothing. */
TORV_API void torvExtensionHtmlSetParam(TorvParserRecord *parser, void *extension, int32_t param,
                                        intptr_t value);
/* Writes parameter 1 or 2 into the slot; other numbers leave it unchanged. */
TORV_API void torvExtensionHtmlGetParam(TorvParserRecord *parser, void *extension, int32_t param,
                                        intptr_t *valueOut);
/* The document of the latest parse, borrowed until the next parse starts or
 * the parser is destroyed; null before the first parse or without builder. */
TORV_API DomNodeRecord *torvExtensionHtmlGetDocument(TorvParserRecord *parser);
/* The end-of-tag hook: settles a pending attribute and leaves autoclose and
 * closed elements, then hands the same arguments to nextDivert. */
TORV_API void torvExtensionOnDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                                    uint32_t newFlags, char *text, uint32_t length);

#ifdef __cplusplus
}
#endif

#endif /* TORV_PARSER_H */
