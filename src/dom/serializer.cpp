// The serializer's three targets: a caller's stream, a named file and a new string. A node of a
// tree the HTML standard's algorithm built is written by that standard's rules, any other as the
// builders' trees are.
#include "markup_writer.h"
#include "output_sinks.h"
#include "standard_markup_writer.h"

#include <cstdlib>
#include <torv/dom.h>

namespace {

using torv::dom::StreamSink;
using torv::dom::StringSink;

template <typename Sink>
void writeNode(Sink &sink, const DomNodeRecord *node) {
    if (torv::dom::isStandardTreeNode(node)) {
        torv::dom::writeStandardMarkup(sink, node);
    } else {
        torv::dom::writeMarkup(sink, node);
    }
}

} // namespace

extern "C" {

void domNodeSerializeToFd(DomNodeRecord *node, FILE *stream) {
    if (node == nullptr || stream == nullptr) {
        return;
    }
    StreamSink sink(stream);
    writeNode(sink, node);
}

// 0 only when every byte reached the file: a write that failed on the way (the stream's error
// flag) counts even when the close then succeeds.
int32_t domNodeSerializeToFile(DomNodeRecord *node, const char *path) {
    if (path == nullptr) {
        return -1;
    }
    FILE *stream = fopen(path, "w");
    if (stream == nullptr) {
        return -1;
    }
    domNodeSerializeToFd(node, stream);
    const bool written = fflush(stream) == 0 && ferror(stream) == 0;
    const bool closed = fclose(stream) == 0;
    return written && closed ? 0 : -1;
}

int32_t domNodeSerializeToString(DomNodeRecord *node, char **string) {
    if (string == nullptr) {
        return 0;
    }
    *string = static_cast<char *>(malloc(1));
    if (*string == nullptr) {
        return 0;
    }
    **string = '\0';
    int32_t counter = 1;
    domNodeSerializeToString_r(node, string, &counter);
    return counter - 1;
}

void domNodeSerializeToString_r(DomNodeRecord *node, char **string, int32_t *length) {
    if (node == nullptr || string == nullptr || length == nullptr) {
        return;
    }
    StringSink sink(*string, *length);
    writeNode(sink, node);
    sink.finish(string, length);
}

} // extern "C"
