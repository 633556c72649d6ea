/* The parser through its C interface alone: event streams of tag shapes and the scanner's hook
 * calls. Exits non-zero with a message on the first mismatch. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <torv/parser.h>

/* Feeds short inputs to the scanner, writes what its handlers and hooks receive into a text log,
   and compares that log with an expected string. A log is the parser's user context, so callbacks
   find it without globals, and its mask decides which callbacks leave a trace. The case tables are
   scanned as raw chunks and compared before the input is finished; the later checks cover
   whole-string parses, finishing, and a file against the same bytes in memory. Mismatches are
   counted in one shared counter, which main turns into the exit status. */
enum { RECORD_HANDLERS = 1, RECORD_DIVERTS = 2, RECORD_STATE_CHANGES = 4, RECORD_ALL = 7 };

typedef struct Log {
    char text[4096];
    size_t used;
    unsigned long hash; /* of everything added, also past the end of text */
    int what;           /* RECORD_* bits */
} Log;

/* The hash takes in each byte even when the piece no longer fits the text, so two long logs can
   still be compared beyond the 4096 bytes kept. It depends on byte order and starts from the zero
   that startParser's memset leaves. */
static void add(Log *log, const char *piece) {
    size_t length = strlen(piece);
    size_t at;
    for (at = 0; at < length; ++at) {
        log->hash = (log->hash ^ (unsigned char)piece[at]) * 16777619ul;
    }
    /* A piece is stored whole or not at all. The strict comparison leaves room for the terminator,
       which is copied along, so text is a valid string after each call. */
    if (log->used + length < sizeof log->text) {
        memcpy(log->text + log->used, piece, length + 1);
        log->used += length;
    }
}

/* Zero and control bytes as \0 or \xNN, so a log line is plain text. */
static void addBytes(Log *log, const char *bytes, size_t length) {
    size_t at;
    for (at = 0; at < length; ++at) {
        /* Without the unsigned cast, a byte such as 0xe9 could be negative where char is signed;
           it would then pass as less than 0x20 and print as ffffffe9, overflowing the 8-byte
           piece. */
        unsigned char byte = (unsigned char)bytes[at];
        char piece[8];
        if (byte == 0) {
            strcpy(piece, "\\0");
        } else if (byte < 0x20 || byte > 0x7e) {
            sprintf(piece, "\\x%02x", byte);
        } else {
            piece[0] = (char)byte;
            piece[1] = '\0';
        }
        add(log, piece);
    }
}

/* Appends one event as kind(first) or kind(first=second), with a space before it unless the log is
   empty. A null second means the event has no value part, which differs from an empty value:
   attr(b=) is an attribute with the value "". */
static void addEvent(Log *log, const char *kind, const char *first, const char *second) {
    if ((log->what & RECORD_HANDLERS) == 0) {
        return;
    }
    add(log, log->used > 0 ? " " : "");
    add(log, kind);
    add(log, "(");
    add(log, first != NULL ? first : "NULL");
    if (second != NULL) {
        add(log, "=");
        add(log, second);
    }
    add(log, ")");
}

static void onInitialize(TorvParserRecord *parser, void *context) {
    (void)parser;
    addEvent(context, "init", "", NULL);
}
static void onDeinitialize(TorvParserRecord *parser, void *context) {
    (void)parser;
    addEvent(context, "deinit", "", NULL);
}
static void onElementBegin(TorvParserRecord *parser, void *context, const char *name) {
    (void)parser;
    addEvent(context, "begin", name, NULL);
}
static void onElementEnd(TorvParserRecord *parser, void *context, const char *name) {
    (void)parser;
    addEvent(context, "end", name, NULL);
}
static void onAttributeNew(TorvParserRecord *parser, void *context, const char *name,
                           const char *value) {
    (void)parser;
    /* A null value is replaced by the word NULL because addEvent would otherwise drop the "=" and
       the log could not show that a value was missing. */
    addEvent(context, "attr", name, value != NULL ? value : "NULL");
}
static void onTextNew(TorvParserRecord *parser, void *context, const char *text) {
    (void)parser;
    addEvent(context, "text", text, NULL);
}
static void onCommentNew(TorvParserRecord *parser, void *context, const char *text) {
    (void)parser;
    addEvent(context, "comment", text, NULL);
}

/* Stays installed even when state changes are not recorded; the mask only silences it. It writes
   old flags first, then new flags. */
static void onStateChange(TorvParserRecord *parser, uint32_t oldFlags, uint32_t newFlags) {
    Log *log = parser->userContext;
    char piece[64];
    if ((log->what & RECORD_STATE_CHANGES) != 0) {
        sprintf(piece, "%sflags(0x%lx,0x%lx)", log->used > 0 ? " " : "", (unsigned long)oldFlags,
                (unsigned long)newFlags);
        add(log, piece);
    }
}

/* Logs the raw divert and then passes it on. The order matters for the expected strings: a divert
   stands before the event it causes, as in "divert(1,0x1,0x6,null,0) text()". */
static void onDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags,
                     uint32_t newFlags, char *text, uint32_t length) {
    Log *log = parser->userContext;
    char piece[64];
    if ((log->what & RECORD_DIVERTS) != 0) {
        sprintf(piece, "%sdivert(%ld,0x%lx,0x%lx,", log->used > 0 ? " " : "", (long)nextState,
                (unsigned long)oldFlags, (unsigned long)newFlags);
        add(log, piece);
        if (text == NULL) {
            add(log, "null");
        } else {
            add(log, "[");
            /* Written by length rather than as a string, so a zero byte inside stays visible: the
               input "a\0b<" logs [a\0b] with length 3, while the text handler's line shows only
               text(a). */
            addBytes(log, text, length);
            /* Reads the byte just past the counted text, checking that the scanner terminates what
               it hands over; otherwise the log gets "]unterminated" and the comparison fails. */
            add(log, text[length] == '\0' ? "]" : "]unterminated");
        }
        sprintf(piece, ",%lu)", (unsigned long)length);
        add(log, piece);
    }
    /* The text, tag and attribute events come out of this default hook. Without the call, handler
       logs would lose them. */
    _torvOnDivert(parser, nextState, oldFlags, newFlags, text, length);
}

/* Filled by position, so the order must follow the fields of TorvHandlerSet. */
static const TorvHandlerSet recordingHandlers = {onInitialize, onDeinitialize, onElementBegin,
                                                 onElementEnd, onAttributeNew, onTextNew,
                                                 onCommentNew};

static int failures = 0;

static void expectLog(const char *what, const Log *log, const char *expected) {
    if (strcmp(log->text, expected) != 0) {
        fprintf(stderr, "%s:\n  got      %s\n  expected %s\n", what, log->text, expected);
        ++failures;
    }
}

static void expectTrue(const char *what, int holds) {
    if (!holds) {
        fprintf(stderr, "%s: does not hold\n", what);
        ++failures;
    }
}

/* The hooks are set after torvParserInitialize because it installs its own defaults. The parser
   keeps the log's address, so the log has to live as long as the parser is used. */
static void startParser(TorvParserRecord *parser, Log *log, int what) {
    memset(log, 0, sizeof *log);
    log->what = what;
    torvParserInitialize(parser, TORV_EXTENSION_NONE, &recordingHandlers, log);
    parser->onStateChange = onStateChange;
    parser->onDivert = onDivert;
}

/* Up to four chunks; a case ends its chunk list with NULL. Lengths come from strlen, except
 * that "\0" inside a chunk is given by an explicit length. */
typedef struct Case {
    /* Entries not given are null, which ends lists of fewer than four chunks; a list of four is
       ended by the loop bound in runCases. */
    const char *chunks[4];
    size_t firstLength; /* bytes of the first chunk when not 0 */
    int what;
    const char *expected;
} Case;

/* Expected logs start with text() when the input opens with "<", since the empty content before it
   is delivered too. Spaces split attributes: "<a b = c>" gives three of them, b, an empty name for
   the lone "=", and c, each with an empty value. Input without any "<" logs nothing, because the
   comparison comes before the input is finished. */
static const Case dispatcherCases[] = {
    {{"<a href=\"x\">t</a>"}, 0, RECORD_HANDLERS, "text() begin(a) attr(href=x) text(t) end(a)"},
    {{"<br/>"}, 0, RECORD_HANDLERS, "text() begin(br) end(br)"},
    {{"<a />"}, 0, RECORD_HANDLERS, "text() begin(a) end(a)"},
    {{"<!-- x -->"}, 0, RECORD_HANDLERS, "text() comment( x )"},
    {{"<!-- a-b -->"}, 0, RECORD_HANDLERS, "text() comment( ab )"},
    {{"<a b>"}, 0, RECORD_HANDLERS, "text() begin(a) attr(b=)"},
    {{"<a b=c>"}, 0, RECORD_HANDLERS, "text() begin(a) attr(b=c)"},
    {{"<a b = c>"}, 0, RECORD_HANDLERS, "text() begin(a) attr(b=) attr(=) attr(c=)"},
    {{"<a b/>"}, 0, RECORD_HANDLERS, "text() begin(a) attr(b=) end(a)"},
    {{"<input checked/>"}, 0, RECORD_HANDLERS, "text() begin(input) attr(checked=) end(input)"},
    {{"<a b=>"}, 0, RECORD_HANDLERS, "text() begin(a) attr(b=)"},
    {{"<a b= >"}, 0, RECORD_HANDLERS, "text() begin(a) attr(b=)"},
    {{"text<"}, 0, RECORD_HANDLERS, "text(text)"},
    {{"<?xml version='1.0'?>"},
     0,
     RECORD_HANDLERS,
     "text() begin(?xml) attr(version=1.0) attr(?=)"},
    {{"<!DOCTYPE html>"}, 0, RECORD_HANDLERS, "text() begin(!DOCTYPE) attr(html=)"},
    {{"<ab", "c>"}, 0, RECORD_HANDLERS, "text() begin(abc)"},
    {{"<a><b>"}, 0, RECORD_HANDLERS, "text() begin(a) text() begin(b)"},
    {{"<>"}, 0, RECORD_HANDLERS, "text() begin()"},
    {{"</>"}, 0, RECORD_HANDLERS, "text() end()"},
    {{"</a >"}, 0, RECORD_HANDLERS, "text() begin(/a)"},
    {{"<a/b c/>"}, 0, RECORD_HANDLERS, "text() begin(a/b) begin(a) end(a)"},
    {{"<a b=x\"y\">"}, 0, RECORD_HANDLERS, "text() begin(a) attr(b=y)"},
    {{"<a b/=c><p>"}, 0, RECORD_HANDLERS, "text() begin(a) end(a) text() end()"},
    {{"<a b/=c><>"}, 0, RECORD_HANDLERS, "text() begin(a) end(a) text() end()"},
    {{"no tags at all > here"}, 0, RECORD_HANDLERS, ""},
};

/* Divert arguments are next state, old flags, new flags, text and length. Chunk borders do not
   split a piece: "hel" and "lo<" give one divert of [hello] with length 5. Where nothing was
   collected, the text is null with length 0. */
static const Case scannerCases[] = {
    {{"<ab", "c>"}, 0, RECORD_DIVERTS, "divert(1,0x1,0x6,null,0) divert(0,0xe,0x1,[abc],3)"},
    {{"hel", "lo<"}, 0, RECORD_DIVERTS, "divert(1,0x1,0x6,[hello],5)"},
    {{"<", "a", ">"}, 0, RECORD_DIVERTS, "divert(1,0x1,0x6,null,0) divert(0,0xe,0x1,[a],1)"},
    {{"<"}, 0, RECORD_ALL, "flags(0x1,0x6) divert(1,0x1,0x6,null,0) text()"},
    {{"<a>"},
     0,
     RECORD_ALL,
     "flags(0x1,0x6) divert(1,0x1,0x6,null,0) text() flags(0x6,0xe) flags(0xe,0x1) "
     "divert(0,0xe,0x1,[a],1) begin(a)"},
    {{"text<"}, 0, RECORD_DIVERTS, "divert(1,0x1,0x6,[text],4)"},
    {{"<a>tail"}, 0, RECORD_DIVERTS, "divert(1,0x1,0x6,null,0) divert(0,0xe,0x1,[a],1)"},
    {{"a\0b<"}, 4, RECORD_DIVERTS | RECORD_HANDLERS, "divert(1,0x1,0x6,[a\\0b],3) text(a)"},
    {{"<!--a--->"},
     0,
     RECORD_STATE_CHANGES | RECORD_DIVERTS,
     "flags(0x1,0x6) divert(1,0x1,0x6,null,0) flags(0x6,0x10006) flags(0x10006,0x30006) "
     "flags(0x30006,0x8002) divert(5,0x30006,0x8002,[!-],2) flags(0x8002,0x8002) "
     "flags(0x8002,0x28002) flags(0x28002,0x68002) flags(0x68002,0x3) "
     "divert(0,0x68002,0x3,[a-],2)"},
};

static void runCases(const char *family, const Case *cases, size_t count) {
    size_t at;
    for (at = 0; at < count; ++at) {
        TorvParserRecord parser;
        Log log;
        size_t chunk;
        char what[128];
        startParser(&parser, &log, cases[at].what);
        for (chunk = 0; chunk < 4 && cases[at].chunks[chunk] != NULL; ++chunk) {
            const char *bytes = cases[at].chunks[chunk];
            /* The explicit length is needed for "a\0b<": strlen would stop at the zero and pass 1
               byte instead of 4. */
            size_t length =
                chunk == 0 && cases[at].firstLength > 0 ? cases[at].firstLength : strlen(bytes);
            _torvParseChunk(&parser, bytes, (uint32_t)length);
        }
        /* The precision caps the quoted input at 60 characters so that the label fits its 128
           bytes. */
        sprintf(what, "%s case %lu (%.60s)", family, (unsigned long)at, cases[at].chunks[0]);
        expectLog(what, &log, cases[at].expected);
        /* Muted after the comparison, so finishing adds nothing to the log while it frees the
           strings. */
        log.what = 0;
        torvParserFinish(&parser); /* releases what the chunks left */
    }
}

/* One parser goes through all the parses without being initialized again, so their order matters:
   each starts in the state the previous one left. */
static void checkParsesThatContinue(void) {
    TorvParserRecord parser;
    Log log;
    startParser(&parser, &log, RECORD_HANDLERS);
    expectTrue("empty parse returns 1", torvParserParseString(&parser, "", 0) == 1);
    expectLog("empty parse", &log, "init() deinit()");

    torvParserParseString(&parser, "text<", 5);
    expectTrue("text< stops in the tag name state",
               parser.currentState == &torvStateTable[TORV_STATE_TAG_NAME]);
    expectTrue("text< leaves flags 0x6", parser.flags == 0x6);
    /* Both resets are needed. A zero used makes the next event start without a space, and the
       cleared first byte keeps old text from being compared if nothing is logged. */
    log.used = 0;
    log.text[0] = '\0';
    log.what = RECORD_DIVERTS;
    /* Starting in the tag name state, "a>" needs no "<" of its own: the "a" is collected and ">"
       diverts it as a complete name. */
    torvParserParseString(&parser, "a>", 2);
    expectLog("the next parse continues the tag", &log, "divert(0,0xe,0x1,[a],1)");

    log.used = 0;
    log.text[0] = '\0';
    log.what = RECORD_HANDLERS;
    torvParserParseString(&parser, "<a>tail", 7);
    expectLog("text after the last tag comes before deinitialize", &log,
              "init() text() begin(a) text(tail) deinit()");
    expectTrue("the text buffer is released", parser.textBuffer == NULL && parser.textLength == 0);
    expectTrue("names are released", parser.lastElementName == NULL);
}

/* A caller feeding chunks ends its input with torvParserFinish. */
static void checkFinish(void) {
    TorvParserRecord parser;
    Log log;
    startParser(&parser, &log, RECORD_HANDLERS);
    /* The cut falls inside the text, so "ta" must be held back and joined with "il" into a single
       text(tail) at the finish. */
    _torvParseChunk(&parser, "<a>ta", 5);
    _torvParseChunk(&parser, "il", 2);
    expectLog("a chunk is not the end of the input", &log, "text() begin(a)");
    torvParserFinish(&parser);
    expectLog("finishing delivers the text after the last tag", &log, "text() begin(a) text(tail)");
    expectTrue("finishing releases the saved strings",
               parser.textBuffer == NULL && parser.lastElementName == NULL);
    torvParserFinish(&parser);
    expectLog("finishing twice delivers nothing more", &log, "text() begin(a) text(tail)");
}

static void checkFileDriver(void) {
    const char *path = "torv_c_api_test.tmp";
    /* 10240 bytes, two and a half times 4096. The 30-byte pattern does not divide 4096, so
       multiples of it fall at different places: offset 4096 is 16 bytes into the pattern, within
       the comment's opening, and offset 8192 is 2 bytes in, within a tag name. */
    char bytes[4096 * 5 / 2];
    size_t at;
    FILE *file;
    TorvParserRecord parser;
    Log fromFile;
    Log fromMemory;
    for (at = 0; at < sizeof bytes; ++at) {
        static const char pieces[] = "<a b='c'>d</a><!-- e -->f<br/>";
        bytes[at] = pieces[at % (sizeof pieces - 1)];
    }
    file = fopen(path, "wb");
    /* A null file ends the condition before fwrite is reached. Without the input the comparison
       means nothing, so the program stops here instead of counting a failure. */
    if (file == NULL || fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes) {
        fprintf(stderr, "cannot write %s\n", path);
        exit(1);
    }
    /* Closing flushes the buffered bytes, which the parser needs to find when it opens the path
       itself. */
    fclose(file);
    startParser(&parser, &fromFile, RECORD_DIVERTS);
    expectTrue("file parse returns 1", torvParserParseFile(&parser, path) == 1);
    startParser(&parser, &fromMemory, RECORD_DIVERTS);
    torvParserParseString(&parser, bytes, (uint32_t)sizeof bytes);
    expectLog("file vs memory", &fromFile, fromMemory.text);
    /* The log's text fills up long before 10240 bytes are parsed, so the hash is what compares the
       later diverts. */
    expectTrue("file vs memory, past the end of the log", fromFile.hash == fromMemory.hash);
    remove(path);

    /* With all record bits set, an empty log shows that not even initialize or deinitialize ran. */
    startParser(&parser, &fromFile, RECORD_ALL);
    expectTrue("missing file returns 0",
               torvParserParseFile(&parser, "torv_c_api_test.missing") == 0);
    expectLog("missing file calls nothing", &fromFile, "");
}

int main(void) {
    runCases("dispatcher", dispatcherCases, sizeof dispatcherCases / sizeof dispatcherCases[0]);
    runCases("scanner", scannerCases, sizeof scannerCases / sizeof scannerCases[0]);
    checkParsesThatContinue();
    checkFinish();
    checkFileDriver();
    /* The checks all run before this, so one run can report several mismatches. */
    if (failures > 0) {
        fprintf(stderr, "%d mismatches\n", failures);
        return 1;
    }
    return 0;
}
