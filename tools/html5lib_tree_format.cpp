// The html5lib tree format, written by a walk that keeps no stack of its own: the depth follows
// the parent links.
#include "html5lib_tree_format.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace torv::tools {
namespace {

// The trailing blank belongs to the prefix, so the caller can add the name directly: path in the
// SVG namespace becomes svg path, while div gets nothing in front.
const char *elementPrefix(uint8_t ns) {
    switch (ns) {
        case DOM_NAMESPACE_SVG:
            return "svg ";
        case DOM_NAMESPACE_MATHML:
            return "math ";
        default:
            return "";
    }
}

// "xlink href" for xlink:href; the name itself for an attribute in no namespace.
std::string attributeName(const DomNodeRecord *attribute) {
    const std::string_view name = attribute->nodeName;
    const char *prefix = nullptr;
    switch (attribute->nodeNamespace) {
        case DOM_NAMESPACE_XLINK:
            prefix = "xlink ";
            break;
        case DOM_NAMESPACE_XML:
            prefix = "xml ";
            break;
        case DOM_NAMESPACE_XMLNS:
            prefix = "xmlns ";
            break;
        default:
            return std::string(name);
    }
    // Only the part after the first colon is kept, as the prefix already names the namespace. A
    // name without a colon stays whole, so xmlns in the XMLNS namespace becomes xmlns xmlns.
    const size_t colon = name.find(':');
    return std::string(prefix) +
           std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// The bar stays in the first column and only the blanks after it grow: depth 0 gives none more,
// depth 2 gives four.
void indent(std::string &out, size_t depth) {
    out += "| ";
    out.append(2 * depth, ' ');
}

void writeNode(std::string &out, const DomNodeRecord *node, size_t depth) {
    indent(out, depth);
    switch (node->nodeType) {
        case DOM_NODE_TYPE_ELEMENT: {
            out += '<';
            out += elementPrefix(node->nodeNamespace);
            out += node->nodeName;
            out += ">\n";
            // Names are stored as they will be written, prefix included, because the sort has to
            // see that form. The values remain pointers into the tree, which must not change
            // meanwhile.
            std::vector<std::pair<std::string, const char *>> attributes;
            for (const DomNodeRecord *a = node->attributes; a != nullptr; a = a->nextSibling) {
                attributes.emplace_back(attributeName(a),
                                        a->nodeValue != nullptr ? a->nodeValue : "");
            }
            // Compares bytes, not letters, so an upper-case letter sorts before every lower-case
            // one.
            std::sort(attributes.begin(), attributes.end(),
                      [](const auto &x, const auto &y) { return x.first < y.first; });
            for (const auto &[name, value] : attributes) {
                indent(out, depth + 1);
                out += name;
                out += "=\"";
                out += value;
                out += "\"\n";
            }
            return;
        }
        case DOM_NODE_TYPE_DOCUMENT_FRAGMENT:
            out += "content\n";
            return;
        // The value is not escaped: a line break inside it starts an output line without the
        // leading bar.
        case DOM_NODE_TYPE_TEXT:
            out += '"';
            out += node->nodeValue != nullptr ? node->nodeValue : "";
            out += "\"\n";
            return;
        case DOM_NODE_TYPE_COMMENT:
            out += "<!-- ";
            out += node->nodeValue != nullptr ? node->nodeValue : "";
            out += " -->\n";
            return;
        case DOM_NODE_TYPE_DOCUMENT_TYPE: {
            out += "<!DOCTYPE ";
            out += node->nodeName;
            const char *publicId = "";
            const char *systemId = "";
            for (const DomNodeRecord *a = node->attributes; a != nullptr; a = a->nextSibling) {
                if (strcmp(a->nodeName, "publicId") == 0) {
                    publicId = a->nodeValue;
                } else if (strcmp(a->nodeName, "systemId") == 0) {
                    systemId = a->nodeValue;
                }
            }
            // One identifier is enough to write both, the other as an empty pair of quotes, so
            // that the second position always means the system one.
            if (*publicId != '\0' || *systemId != '\0') {
                out += " \"";
                out += publicId;
                out += "\" \"";
                out += systemId;
                out += '"';
            }
            out += ">\n";
            return;
        }
        default:
            out += node->nodeName != nullptr ? node->nodeName : "";
            out += '\n';
            return;
    }
}

} // namespace

// Walks in document order and writes each node before its children. The root itself gets no line,
// so a null root or one without children gives an empty string.
std::string html5libTreeFormat(const DomNodeRecord *root) {
    std::string out;
    if (root == nullptr) {
        return out;
    }
    size_t depth = 0;
    const DomNodeRecord *node = root->firstChild;
    while (node != nullptr) {
        writeNode(out, node, depth);
        if (node->firstChild != nullptr) {
            // A template's contents sit one level below its attributes' "content" line.
            depth += 1;
            node = node->firstChild;
            continue;
        }
        // Climbs from a last child to the nearest ancestor with a next sibling, one level of depth
        // per step. Root is tested first so that its own siblings are never entered. Arriving at
        // root takes depth below 0, where size_t wraps around, but the loop ends before depth is
        // read again.
        while (node != root && node->nextSibling == nullptr) {
            node = node->parentNode;
            depth -= 1;
        }
        if (node == root) {
            break;
        }
        node = node->nextSibling;
    }
    return out;
}

} // namespace torv::tools
