// torv stats: what the document holds, how deep it goes and how long the parse took.
#include "commands.h"
#include "parsed_document.h"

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

// depth is the number of elements the node is nested in, itself included.
void count(Counts &counts, torv::Node node, uint64_t depth) {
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

uint64_t isElement(torv::Node node) {
    return node.type() == torv::NodeType::element ? 1 : 0;
}

// Walks the tree counting the elements around each node: a template's contents, a fragment
// below the template, add a level to the tree but not an element.
Counts countTree(torv::Node root) {
    Counts counts;
    uint64_t outerElements = 0; // elements among the ancestors of node
    for (torv::Node node = root; node;) {
        count(counts, node, outerElements + isElement(node));
        if (torv::Node child = node.firstChild()) {
            outerElements += isElement(node);
            node = child;
            continue;
        }
        while (node != root && !node.nextSibling()) {
            node = node.parent();
            outerElements -= isElement(node);
        }
        node = node == root ? torv::Node() : node.nextSibling();
    }
    return counts;
}

} // namespace

int runStats(const Request &request, InputSource &input, std::FILE *out) {
    ParsedDocument parsed = parseDocument(request, input);
    const Counts counts = countTree(parsed.document);
    const double milliseconds = std::chrono::duration<double, std::milli>(parsed.parseTime).count();
    std::fprintf(out,
                 "bytes: %" PRIu64 "\nelements: %" PRIu64 "\nattributes: %" PRIu64
                 "\ntexts: %" PRIu64 "\ncomments: %" PRIu64 "\ndepth: %" PRIu64 "\n",
                 input.bytesRead(), counts.elements, counts.attributes, counts.texts,
                 counts.comments, counts.deepestElement);
    if (request.mode == torv::Mode::html5) {
        // Read as UTF-8 whatever it says: another encoding's letters come out as U+FFFD.
        const std::optional<std::string_view> encoding = parsed.parser.declaredEncoding();
        const std::string_view name = encoding ? *encoding : std::string_view("none");
        std::fprintf(out, "declared encoding: %.*s\n", static_cast<int>(name.size()), name.data());
    }
    std::fprintf(out, "parse time: %.3f ms\n", milliseconds);
    return 0;
}

} // namespace torv_tool
