// torv format: the tree written back out as markup.
#include "commands.h"
#include "parsed_document.h"

namespace torv_tool {

namespace {

// Whether the markup written for the children of parent ends with a line break: the last byte
// written is that of the last text that is not empty, unless a tag or a comment follows it. An
// element writes its children last only when it has children and no end tag.
bool childrenEndWithLineBreak(torv::Node parent) {
    for (torv::Node node = parent.lastChild(); node;) {
        if (node.type() == torv::NodeType::text) {
            if (!node.value().empty()) {
                return node.value().back() == '\n';
            }
            node = node.previousSibling();
        } else if (node.type() == torv::NodeType::element && node.autoclose() &&
                   node.firstChild()) {
            node = node.lastChild(); // all of them empty texts: the start tag's ">" is last
        } else {
            return false;
        }
    }
    return false;
}

} // namespace

int runFormat(const Request &request, InputSource &input, std::FILE *out) {
    ParsedDocument parsed = parseDocument(request, input);
    parsed.document.serialize(out);
    // The tree a browser builds is written as it is: a line break after </html> would join the
    // body when the output is parsed again, so that each run of format added one.
    if (request.mode == torv::Mode::html5) {
        return 0;
    }
    // Output that does not end with a line break, which the input normally has at its end, gets
    // one, so that it is a text file. Formatting the output again need not give the same bytes:
    // the HTML repairs, and an attribute with an empty name, read differently once written.
    if (parsed.document.firstChild() && !childrenEndWithLineBreak(parsed.document)) {
        std::fputc('\n', out);
    }
    return 0;
}

} // namespace torv_tool
