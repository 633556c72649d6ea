// torv select: the elements a CSS selector matches, written as markup, as their text or as the
// value of one attribute, one per line (or NUL-terminated).
#include "commands.h"
#include "match_output.h"
#include "parsed_document.h"

#include <torv/torv.hpp>

namespace torv_tool {

int runSelect(const Request &request, InputSource &input, std::FILE *out) {
    const bool xml = request.mode == torv::Mode::xml;
    const torv::Selector selector(request.selector, request.mode);
    ParsedDocument parsed = parseDocument(request, input);
    MatchWriter writer(out, request.nulSeparated);
    bool wrote = false;
    for (torv::Node match : parsed.document.select(selector)) {
        switch (request.matchPart) {
            case MatchPart::markup:
                writer.writeMarkup(match);
                break;
            case MatchPart::text:
                writer.write(
                    match.text(xml ? torv::ReferenceRules::xml : torv::ReferenceRules::html));
                break;
            case MatchPart::attribute: {
                const std::optional<std::string> value = match.attributeText(
                    request.attribute,
                    xml ? torv::ReferenceRules::xml : torv::ReferenceRules::htmlAttribute);
                if (!value) {
                    continue;
                }
                writer.write(*value);
                break;
            }
        }
        wrote = true;
    }
    return wrote ? 0 : 1;
}

} // namespace torv_tool
