// torv text: the document's text, character references decoded by the builder's rules.
#include "commands.h"
#include "parsed_document.h"

#include <string>

namespace torv_tool {

int runText(const Request &request, InputSource &input, std::FILE *out) {
    ParsedDocument parsed = parseDocument(request, input);
    const std::string text = parsed.document.text(
        request.mode == torv::Mode::xml ? torv::ReferenceRules::xml : torv::ReferenceRules::html);
    std::fwrite(text.data(), 1, text.size(), out);
    // Ending with a line break keeps the output a text file, an empty text's too, as the help
    // says; the input's own final line break, after the last tag, need not be part of the
    // document's text.
    if (text.empty() || text.back() != '\n') {
        std::fputc('\n', out);
    }
    return 0;
}

} // namespace torv_tool
