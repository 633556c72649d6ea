// torv stats: what the document holds, how deep it goes and how long the parse took.
#include "commands.h"
#include "parsed_document.h"
#include "tree_walk.h"

#include <cinttypes>
#include <iterator>

namespace torv_tool {

namespace {

struct Counts {
    uint64_t elements = 0;
    uint64_t attributes = 0;
    uint64_t texts = 0;
    uint64_t comments = 0;
    uint64_t deepestElement = 0; // elements nested inside each other, the outermost counted
};

// Below the document every ancestor of a node is an element, so an element's depth in the walk
// is the number of elements it is nested in, itself included.
void count(Counts &counts, torv::Node node, size_t depth) {
    switch (node.type()) {
        case torv::NodeType::element:
            ++counts.elements;
            counts.attributes += static_cast<uint64_t>(
                std::distance(node.attributes().begin(), node.attributes().end()));
            if (depth > counts.deepestElement) {
                counts.deepestElement = depth;
            }
            break;
        case torv::NodeType::text:
            ++counts.texts;
            break;
        case torv::NodeType::comment:
            ++counts.comments;
            break;
        default:
            break;
    }
}

} // namespace

int runStats(const Request &request, InputSource &input, std::FILE *out) {
    ParsedDocument parsed = parseDocument(request, input);
    Counts counts;
    walkTree(parsed.document, [&](torv::Node node, size_t depth) { count(counts, node, depth); });
    const double milliseconds = std::chrono::duration<double, std::milli>(parsed.parseTime).count();
    std::fprintf(out,
                 "bytes: %" PRIu64 "\nelements: %" PRIu64 "\nattributes: %" PRIu64
                 "\ntexts: %" PRIu64 "\ncomments: %" PRIu64 "\ndepth: %" PRIu64
                 "\nparse time: %.3f ms\n",
                 input.bytesRead(), counts.elements, counts.attributes, counts.texts,
                 counts.comments, counts.deepestElement, milliseconds);
    return 0;
}

} // namespace torv_tool
