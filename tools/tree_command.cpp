// torv tree: one node per line, indented by depth, or the html5lib tests' format.
#include "commands.h"
#include "html5lib_tree_format.h"
#include "parsed_document.h"
#include "tree_lines.h"
#include "tree_walk.h"

#include <string>

namespace torv_tool {

int runTree(const Request &request, InputSource &input, std::FILE *out) {
    ParsedDocument parsed = parseDocument(request, input);
    if (request.html5libFormat) {
        const std::string lines = torv::tools::html5libTreeFormat(parsed.document.raw());
        std::fwrite(lines.data(), 1, lines.size(), out);
        return 0;
    }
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
