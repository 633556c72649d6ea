// torv tree: one node per line, indented by depth.
#include "commands.h"
#include "parsed_document.h"
#include "tree_lines.h"
#include "tree_walk.h"

#include <string>

namespace torv_tool {

int runTree(const Request &request, InputSource &input, std::FILE *out) {
    ParsedDocument parsed = parseDocument(request, input);
    std::string line;
    walkTree(parsed.document, [&](torv::Node node, size_t depth) {
        line.clear();
        appendTreeLine(line, node, depth);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
    });
    return 0;
}

} // namespace torv_tool
