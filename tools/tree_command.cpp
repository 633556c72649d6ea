// torv tree: one node per line, indented by depth.
#include "commands.h"
#include "parsed_document.h"
#include "tree_walk.h"
#include "visible_text.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace torv_tool {

namespace {

// Deeper lines keep this indentation and say their depth, so a very deep tree stays readable
// and its listing grows with the number of nodes only.
constexpr size_t kDeepestIndent = 40;

void appendIndent(std::string &line, size_t depth) {
    const size_t levels = depth < kDeepestIndent ? depth : kDeepestIndent;
    line.append(2 * levels, ' ');
    if (depth > kDeepestIndent) {
        line += "[depth " + std::to_string(depth) + "] ";
    }
}

void appendValue(std::string &line, torv::Node node) {
    if (node.hasValue()) {
        appendQuoted(line, node.value());
    } else {
        line += "null";
    }
}

void appendFlags(std::string &line, torv::Node element) {
    if (!element.autoclose() && !element.closed() && !element.escaped()) {
        return;
    }
    line += " {";
    const char *separator = "";
    for (const auto &[set, name] :
         {std::pair{element.autoclose(), "autoclose"}, std::pair{element.closed(), "closed"},
          std::pair{element.escaped(), "escaped"}}) {
        if (set) {
            line += separator;
            line += name;
            separator = " ";
        }
    }
    line += '}';
}

void appendAttributes(std::string &line, torv::Node node) {
    for (torv::Node attribute : node.attributes()) {
        line += ' ';
        appendName(line, attribute.name());
        line += '=';
        appendValue(line, attribute);
    }
}

void appendTypeAndName(std::string &line, torv::Node node) {
    switch (node.type()) {
        case torv::NodeType::document:
            line += "document";
            break;
        case torv::NodeType::element:
            line += "element ";
            appendName(line, node.name());
            break;
        case torv::NodeType::text:
            line += "text ";
            appendValue(line, node);
            break;
        case torv::NodeType::comment:
            line += "comment ";
            appendValue(line, node);
            break;
        default:
            line += "node " + std::to_string(static_cast<int>(node.type())) + ' ';
            appendName(line, node.name());
            line += ' ';
            appendValue(line, node);
            break;
    }
}

// Texts and comments are named by their type; any node may carry attributes (the XML builder
// gives a processing instruction's to the document when no element is open).
void appendNode(std::string &line, torv::Node node) {
    appendTypeAndName(line, node);
    appendAttributes(line, node);
    appendFlags(line, node);
}

} // namespace

int runTree(const Request &request, InputSource &input, std::FILE *out) {
    ParsedDocument parsed = parseDocument(request, input);
    std::string line;
    walkTree(parsed.document, [&](torv::Node node, size_t depth) {
        line.clear();
        appendIndent(line, depth);
        appendNode(line, node);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
    });
    return 0;
}

} // namespace torv_tool
