// torv text: the document's text. On the tree a browser builds, the text a reader sees; on the
// other trees every text node, character references decoded by the builder's rules.
#include "commands.h"
#include "parsed_document.h"

#include <string>

namespace torv_tool {

namespace {

std::string textOf(const Request &request, torv::Node document) {
    switch (request.mode) {
        case torv::Mode::html5:
            return document.visibleText();
        case torv::Mode::xml:
            return document.text(torv::ReferenceRules::xml);
        default:
            return document.text(torv::ReferenceRules::html);
    }
}

} // namespace

int runText(const Request &request, InputSource &input, std::FILE *out) {
    ParsedDocument parsed = parseDocument(request, input);
    const std::string text = textOf(request, parsed.document);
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
