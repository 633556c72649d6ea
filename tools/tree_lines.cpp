#include "tree_lines.h"

#include "visible_text.h"

#include <cstdint>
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

// The node's marks in braces: the HTML builder's autoclose, closed and escaped; in the tree a
// browser builds, svg or math for an element in those namespaces, template-content for the
// fragment of a template's contents, and on the document quirks, limited-quirks and scripting.
void appendMarks(std::string &line, torv::Node node) {
    const uint8_t flags = node.raw()->nodeFlags;
    const bool element = node.type() == torv::NodeType::element;
    const bool document = node.type() == torv::NodeType::document;
    const std::pair<bool, const char *> marks[] = {
        {node.autoclose(), "autoclose"},
        {node.closed(), "closed"},
        {node.escaped(), "escaped"},
        {element && node.namespaceId() == torv::Namespace::svg, "svg"},
        {element && node.namespaceId() == torv::Namespace::mathml, "math"},
        {node.type() == torv::NodeType::documentFragment &&
             (flags & DOM_NODE_FLAG_TEMPLATE_CONTENT) != 0,
         "template-content"},
        {document && (flags & DOM_NODE_FLAG_QUIRKS) != 0, "quirks"},
        {document && (flags & DOM_NODE_FLAG_LIMITED_QUIRKS) != 0, "limited-quirks"},
        {document && (flags & DOM_NODE_FLAG_SCRIPTING) != 0, "scripting"},
    };
    bool any = false;
    for (const auto &[set, name] : marks) {
        if (set) {
            line += any ? " " : " {";
            line += name;
            any = true;
        }
    }
    if (any) {
        line += '}';
    }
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
        case torv::NodeType::documentType:
            line += "doctype ";
            appendName(line, node.name());
            break;
        case torv::NodeType::documentFragment:
            line += "fragment";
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
// gives a processing instruction's to the document when no element is open, and a DOCTYPE's
// identifiers are its attributes publicId and systemId).
void appendNode(std::string &line, torv::Node node) {
    appendTypeAndName(line, node);
    appendAttributes(line, node);
    appendMarks(line, node);
}

} // namespace

void appendTreeLine(std::string &line, torv::Node node, size_t depth) {
    appendIndent(line, depth);
    appendNode(line, node);
}

} // namespace torv_tool
