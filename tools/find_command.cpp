// torv find: every node of a name, written out as markup, one per line (or NUL-terminated).
#include "commands.h"
#include "match_output.h"
#include "parsed_document.h"

namespace torv_tool {

int runFind(const Request &request, InputSource &input, std::FILE *out) {
    ParsedDocument parsed = parseDocument(request, input);
    const torv::NodeList matches = parsed.document.findAll(request.name);
    MatchWriter writer(out, request.nulSeparated);
    for (torv::Node match : matches) {
        writer.writeMarkup(match);
    }
    return matches.empty() ? 1 : 0;
}

} // namespace torv_tool
