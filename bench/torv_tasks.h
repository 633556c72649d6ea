// torv's side of every measurement, shared by the comparison and the scaling programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <torv/parser.h>

namespace torvbench {

// Handlers that do nothing, so an events parse measures the scanner and the dispatcher alone.
const TorvHandlerSet *noopHandlers();

// torvParserParseString on a fresh parser with the no-op handlers.
void torvParseEvents(const char *bytes, uint32_t size);

// A parser of the extension type (TORV_EXTENSION_XML or _HTML), with the XML builder's option
// bits when not 0, holding the tree of the bytes; null when memory is short. Destroy it with
// torvDestroyTree.
TorvParserRecord *torvBuildTree(int32_t extensionType, const char *bytes, uint32_t size,
                                uint32_t xmlOptions = 0);
void torvDestroyTree(TorvParserRecord *parser);

// Serializes the parser's document to a new string, frees it and returns its length.
size_t torvWriteTree(TorvParserRecord *parser);

// Serializes the parser's document to an open stream.
void torvWriteTreeTo(TorvParserRecord *parser, FILE *stream);

} // namespace torvbench
