// The public parser of torv/html5.h: a tokenizer feeding the tree construction, whole or in
// pieces, for documents and for fragments, with the document's declared encoding.
#include "../dom/node_arena.h"
#include "../dom/node_storage.h"
#include "../html5_tokenizer/tokenizer_impl.h"
#include "encoding_prescan.h"
#include "tree_builder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <torv/html5.h>

namespace {

using torv::html5::TokenizerState;
using torv::html5::TreeBuilder;
using Tokenizer = torv::html5::Tokenizer<TreeBuilder>;

// One document's parse: the tree construction and the tokenizer that feeds it.
struct Session {
    Session(torv::dom::NodeArena *arena, bool scripting)
        : builder(arena, scripting), tokenizer(builder) {}

    // Members are constructed in this order, so the builder exists before the tokenizer is given
    // it, and the tokenizer is destroyed first.
    TreeBuilder builder;
    Tokenizer tokenizer;
};

// Matches the plain callback in TokenizerControl, so the tree construction can change the
// tokenizer's state through an untyped pointer. The pointer must be the Tokenizer of the same
// session.
void switchTokenizer(void *tokenizer, TokenizerState state) {
    static_cast<Tokenizer *>(tokenizer)->switchTo(state);
}

constexpr size_t kFileChunk = 64 * 1024;

} // namespace

// The arena lives here and not in the session, so a finished tree outlives the tokenizer and
// builder that made it. The tree lasts until the next parse starts or the parser is destroyed.
struct TorvHtml5Parser {
    torv::dom::NodeArena arena;
    uint32_t options;
    uint8_t contextNamespace;
    char *contextName; // null for a document parser
    DomNodeRecord *document;
    // Filled in by finish() and handed back to the arena together with the document by
    // releaseTree().
    DomNodeRecord *discarded;
    Session *session; // the document being fed, or null
    // Sticky: once set, feed() refuses further input until startSession() clears it.
    bool failed;
    const char *encoding;
    size_t prescanLength;
    // The first bytes of the input, kept across feeds because the encoding is looked up only at
    // the end.
    unsigned char prescan[torv::html5::kPrescanBytes];
};

namespace {

TorvHtml5Parser *newParser(uint32_t options, const char *contextName, uint8_t contextNamespace) {
    // The zeroed block is what makes session, document, discarded and encoding start as null; no
    // constructor runs.
    auto *parser = static_cast<TorvHtml5Parser *>(calloc(1, sizeof(TorvHtml5Parser)));
    if (parser == nullptr) {
        return nullptr;
    }
    parser->options = options;
    parser->contextNamespace = contextNamespace;
    if (contextName != nullptr) {
        // The name is copied with its terminator, so the caller's string need not outlive this
        // call.
        const size_t size = strlen(contextName) + 1;
        parser->contextName = static_cast<char *>(malloc(size));
        if (parser->contextName == nullptr) {
            free(parser);
            return nullptr;
        }
        memcpy(parser->contextName, contextName, size);
    }
    return parser;
}

void endSession(TorvHtml5Parser *parser) {
    if (parser->session == nullptr) {
        return;
    }
    // The session was built by placement new in a malloc block, so it is destroyed by hand and
    // then freed.
    parser->session->~Session();
    free(parser->session);
    parser->session = nullptr;
}

// keepSlab is true when another parse follows on the same arena and false when the parser itself
// goes away.
void releaseTree(TorvHtml5Parser *parser, bool keepSlab) {
    if (parser->document != nullptr && parser->discarded != nullptr) {
        // As the document's last child the nodes the tree construction took out are counted with
        // it: the census still finds exactly the document's records, which then go as a whole,
        // and a release node by node frees them with the rest.
        torv::dom::linkAsLastChild(parser->document, parser->discarded);
    }
    // The arena can hold slabs without a document, so either one is reason enough to release.
    if (parser->document != nullptr || parser->arena.slabs != nullptr) {
        torv::dom::releaseDocument(&parser->arena, parser->document, keepSlab);
    }
    parser->document = nullptr;
    parser->discarded = nullptr;
    parser->encoding = nullptr;
}

// Releases the previous document and starts a new parse; false when memory is short.
bool startSession(TorvHtml5Parser *parser) {
    endSession(parser);
    releaseTree(parser, true);
    parser->failed = false;
    parser->prescanLength = 0;
    void *block = malloc(sizeof(Session));
    if (block == nullptr) {
        parser->failed = true;
        return false;
    }
    parser->session =
        new (block) Session(&parser->arena, (parser->options & TORV_HTML5_SCRIPTING) != 0);
    TreeBuilder &builder = parser->session->builder;
    const bool started = builder.start(
        torv::html5::TokenizerControl{&parser->session->tokenizer, switchTokenizer},
        parser->contextName != nullptr ? parser->contextName : nullptr, parser->contextNamespace);
    // Stored before the result is checked, so that even a document whose start failed is found and
    // released later.
    parser->document = builder.document();
    if (!started) {
        parser->failed = true;
    }
    return started;
}

void notePrescanBytes(TorvHtml5Parser *parser, const char *data, size_t length) {
    const size_t room = sizeof parser->prescan - parser->prescanLength;
    // Copies only what still fits: with 10 bytes of room and a chunk of 25, 10 are kept. Once the
    // buffer is full, room is 0 and later chunks add nothing.
    const size_t taken = length < room ? length : room;
    memcpy(parser->prescan + parser->prescanLength, data, taken);
    parser->prescanLength += taken;
}

// The first call after a finished parse starts a new one, which releases the previous document,
// even when length is 0.
int32_t feed(TorvHtml5Parser *parser, const char *data, size_t length) {
    if (parser->session == nullptr && !startSession(parser)) {
        return 0;
    }
    if (parser->failed) {
        return 0;
    }
    if (length == 0) {
        return 1;
    }
    notePrescanBytes(parser, data, length);
    Session *session = parser->session;
    if (!session->tokenizer.feed(data, length) || session->builder.failed()) {
        parser->failed = true;
        return 0;
    }
    return 1;
}

// Without a preceding feed this parses an empty document. The tree is closed even after a failure,
// so a partial document can still be fetched although the result is 0.
int32_t finish(TorvHtml5Parser *parser) {
    if (parser->session == nullptr && !startSession(parser)) {
        return 0;
    }
    Session *session = parser->session;
    if (!parser->failed && !session->tokenizer.finish()) {
        parser->failed = true;
    }
    session->builder.finishTree();
    if (session->builder.failed()) {
        parser->failed = true;
    }
    // Both pointers must be taken from the builder before endSession() destroys it.
    parser->document = session->builder.document();
    parser->discarded = session->builder.discarded();
    endSession(parser);
    // Worked out after the tree is complete, so the result is reported to the caller and has no
    // influence on the parse.
    parser->encoding = torv::html5::declaredEncoding(parser->prescan, parser->prescanLength);
    return parser->failed ? 0 : 1;
}

} // namespace

extern "C" {

TorvHtml5Parser *torvHtml5ParserNew(uint32_t options) {
    return newParser(options, nullptr, 0);
}

TorvHtml5Parser *torvHtml5ParserNewFragment(const char *contextName, uint8_t contextNamespace,
                                            uint32_t options) {
    // A stored context name is what marks a fragment parser, so a null name becomes "body" and
    // namespace 0 becomes HTML.
    return newParser(options, contextName != nullptr ? contextName : "body",
                     contextNamespace != 0 ? contextNamespace : uint8_t{DOM_NAMESPACE_HTML});
}

void torvHtml5ParserDestroy(TorvHtml5Parser *parser) {
    if (parser == nullptr) {
        return;
    }
    endSession(parser);
    releaseTree(parser, false);
    free(parser->contextName);
    free(parser);
}

int32_t torvHtml5ParserParseString(TorvHtml5Parser *parser, const char *data, size_t length) {
    if (parser == nullptr || !startSession(parser)) {
        return 0;
    }
    if (data != nullptr) {
        // The result can be ignored because a failure stays in parser->failed, which finish()
        // reports. Null data parses as an empty document.
        feed(parser, data, length);
    }
    return finish(parser);
}

int32_t torvHtml5ParserParseFile(TorvHtml5Parser *parser, const char *path) {
    if (parser == nullptr || path == nullptr) {
        return 0;
    }
    FILE *file = fopen(path, "rb");
    if (file == nullptr) {
        return 0;
    }
    char *buffer = static_cast<char *>(malloc(kFileChunk));
    // The session starts only once the file is open and the buffer allocated, so a path that can't
    // be opened leaves the previous document untouched.
    if (buffer == nullptr || !startSession(parser)) {
        free(buffer);
        fclose(file);
        return 0;
    }
    bool readFailed = false;
    for (;;) {
        const size_t got = fread(buffer, 1, kFileChunk, file);
        if (got > 0) {
            feed(parser, buffer, got);
        }
        // A short read means end of file or an error, and ferror() tells them apart. A file of
        // 150000 bytes arrives as 65536, 65536 and 18928; one of exactly 65536 needs a second read
        // that returns 0.
        if (got < kFileChunk) {
            readFailed = ferror(file) != 0;
            break;
        }
    }
    free(buffer);
    fclose(file);
    // Runs after a read error too, which closes the session and leaves the part that was read as
    // the document, with 0 returned.
    const int32_t finished = finish(parser);
    return readFailed ? 0 : finished;
}

int32_t torvHtml5ParserFeed(TorvHtml5Parser *parser, const char *data, size_t length) {
    if (parser == nullptr || (data == nullptr && length != 0)) {
        return 0;
    }
    return feed(parser, data, length);
}

int32_t torvHtml5ParserFinish(TorvHtml5Parser *parser) {
    return parser != nullptr ? finish(parser) : 0;
}

DomNodeRecord *torvHtml5ParserGetDocument(TorvHtml5Parser *parser) {
    // Null while a session is open, so callers never see a tree that is still being built.
    return parser != nullptr && parser->session == nullptr ? parser->document : nullptr;
}

const char *torvHtml5ParserGetDeclaredEncoding(TorvHtml5Parser *parser) {
    return parser != nullptr && parser->session == nullptr ? parser->encoding : nullptr;
}

} // extern "C"
