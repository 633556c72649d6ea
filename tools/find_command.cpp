// torv find: every node of a name, written out as markup, one per line.
#include "commands.h"
#include "parsed_document.h"

namespace torv_tool {

int runFind(const Request &request, InputSource &input, std::FILE *out) {
    ParsedDocument parsed = parseDocument(request, input);
    const torv::NodeList matches = parsed.document.findAll(request.name);
    for (torv::Node match : matches) {
        match.serialize(out);
        std::fputc('\n', out);
    }
    return matches.empty() ? 1 : 0;
}

} // namespace torv_tool
