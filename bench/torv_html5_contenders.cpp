// torv's standard HTML tree (torv/html5.h): the whole input in one call, and the same bytes fed
// in 64 KiB pieces as a program reading a stream would.
#include "contender.h"

#include <algorithm>
#include <torv/html5.h>

namespace torvbench {

namespace {

// An input of 150,000 bytes is fed as two pieces of 65,536 and a last one of 18,928.
constexpr size_t kPieceBytes = 64 * 1024;

void *standardTree(const Input &input) {
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    if (parser == nullptr) {
        return nullptr;
    }
    // The document is asked for only after a successful parse. On failure the parser is destroyed
    // here, because the caller gets null and has nothing to release.
    if (torvHtml5ParserParseString(parser, input.bytes.data(), input.bytes.size()) == 0 ||
        torvHtml5ParserGetDocument(parser) == nullptr) {
        torvHtml5ParserDestroy(parser);
        return nullptr;
    }
    return parser;
}

void *standardTreeInPieces(const Input &input) {
    TorvHtml5Parser *parser = torvHtml5ParserNew(0);
    if (parser == nullptr) {
        return nullptr;
    }
    const char *bytes = input.bytes.data();
    const size_t size = input.bytes.size();
    bool fed = true;
    // Stops at the first refused piece. An empty input skips the loop with fed still true, so
    // finishing alone must yield the document.
    for (size_t offset = 0; offset < size && fed; offset += kPieceBytes) {
        fed =
            torvHtml5ParserFeed(parser, bytes + offset, std::min(kPieceBytes, size - offset)) != 0;
    }
    // Finish comes first in the test, so it runs even after a refused piece.
    if (torvHtml5ParserFinish(parser) == 0 || !fed ||
        torvHtml5ParserGetDocument(parser) == nullptr) {
        torvHtml5ParserDestroy(parser);
        return nullptr;
    }
    return parser;
}

void destroy(void *parser) {
    torvHtml5ParserDestroy(static_cast<TorvHtml5Parser *>(parser));
}

} // namespace

void addTorvHtml5Contenders(Contenders &contenders) {
    // Both entries share one destroy, since either handle is a parser.
    addTreeContenders(contenders, kTorvStandard, InputKind::Html, standardTree, destroy);
    addTreeContenders(contenders, kTorvStandardInPieces, InputKind::Html, standardTreeInPieces,
                      destroy);
}

} // namespace torvbench
