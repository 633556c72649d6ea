// torv find: every node of a name, written out as markup, one per line (or NUL-terminated).
#include "commands.h"
#include "match_output.h"
#include "parsed_document.h"
#include "tree_walk.h"

#include <string_view>

namespace torv_tool {

namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Names as the tree a browser builds holds them, as getElementsByTagName compares them: an HTML
// element's in any case, an SVG or MathML element's exactly (foreignObject), the other nodes by
// their fixed names (#text, #comment) in any case. The DOCTYPE, which bears the name of the
// page's root element, is never a match.
bool isStandardMatch(torv::Node node, std::string_view name) {
    switch (node.type()) {
        case torv::NodeType::element:
            return node.namespaceId() == torv::Namespace::html
                       ? equalsIgnoringAsciiCase(node.name(), name)
                       : node.name() == name;
        case torv::NodeType::documentType:
            return false;
        default:
            return equalsIgnoringAsciiCase(node.name(), name);
    }
}

// A template's contents are a tree of their own, searched neither here nor by selectors.
int findInStandardTree(torv::Node root, std::string_view name, MatchWriter &writer) {
    int found = 0;
    for (torv::Node node = root; node;) {
        if (isStandardMatch(node, name)) {
            writer.writeMarkup(node);
            ++found;
        }
        node = nextInDocumentOrder(root, node, !node.templateContent());
    }
    return found;
}

} // namespace

int runFind(const Request &request, InputSource &input, std::FILE *out) {
    ParsedDocument parsed = parseDocument(request, input);
    MatchWriter writer(out, request.nulSeparated);
    if (request.mode == torv::Mode::html5) {
        return findInStandardTree(parsed.document, request.name, writer) > 0 ? 0 : 1;
    }
    const torv::NodeList matches = parsed.document.findAll(request.name);
    for (torv::Node match : matches) {
        writer.writeMarkup(match);
    }
    return matches.empty() ? 1 : 0;
}

} // namespace torv_tool
