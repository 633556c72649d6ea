// torv format: the tree written back out as markup.
#include "commands.h"
#include "parsed_document.h"

namespace torv_tool {

int runFormat(const Request &request, InputSource &input, std::FILE *out) {
    ParsedDocument parsed = parseDocument(request, input);
    parsed.document.serialize(out);
    // The parser drops the text after the last tag, normally the final line break; putting one
    // back keeps the output a text file. Formatting the output again need not give the same
    // bytes: the HTML repairs, and an attribute with an empty name, read differently once
    // written.
    if (parsed.document.firstChild()) {
        std::fputc('\n', out);
    }
    return 0;
}

} // namespace torv_tool
