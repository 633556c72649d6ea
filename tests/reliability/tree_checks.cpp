/*
 * Inspects a finished DOM tree and turns trees into strings that tests can compare. The link
 * check, the node count and the string collection each pass a lambda to the same document-order
 * walk and gather their answer in a captured local, so no state outlives a call. The three
 * serializing helpers send a node through a different output route each and hand back the markup;
 * where the scratch stream or the file cannot be had, they return a bracketed message in its
 * place, which then shows up in a failed comparison.
 */
#include "tree_checks.h"

#include "document_order.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace torv_reliability {
namespace {

// Carries the child seen last along the forward chain, so one pass checks the links in both
// directions. With no children `previous` stays null, and lastChild must then be null too.
std::string childLinkProblem(const DomNodeRecord *node) {
    const DomNodeRecord *previous = nullptr;
    for (const DomNodeRecord *child = node->firstChild; child != nullptr;
         child = child->nextSibling) {
        if (child->parentNode != node || child->previousSibling != previous) {
            return "a child of a " + std::string(node->nodeName ? node->nodeName : "(null)") +
                   " node is linked wrongly";
        }
        previous = child;
    }
    return node->lastChild == previous ? "" : "lastChild is not the last child";
}

// Attributes hang on their own sibling chain and carry no parent, so a non-null parentNode is an
// error here, unlike for children. An empty value must be an empty string, since a null one is
// reported.
std::string attributeLinkProblem(const DomNodeRecord *node) {
    const DomNodeRecord *previous = nullptr;
    for (const DomNodeRecord *attribute = node->attributes; attribute != nullptr;
         attribute = attribute->nextSibling) {
        if (attribute->parentNode != nullptr || attribute->previousSibling != previous ||
            attribute->nodeName == nullptr || attribute->nodeValue == nullptr) {
            return "an attribute is linked wrongly or lacks its name or value";
        }
        previous = attribute;
    }
    return "";
}

void addText(std::set<std::string> &to, const char *text) {
    to.insert(text != nullptr ? text : "(null)");
}

} // namespace

std::string linkProblem(const DomNodeRecord *root) {
    std::string problem;
    torv_test::walkInDocumentOrder(root, [&](const DomNodeRecord *node) {
        // The walk goes on after a problem is found; these guards keep the first message from
        // being overwritten by a later node's.
        if (problem.empty()) {
            problem = childLinkProblem(node);
        }
        if (problem.empty()) {
            problem = attributeLinkProblem(node);
        }
    });
    return problem;
}

size_t countNodes(const DomNodeRecord *root) {
    size_t count = 0;
    torv_test::walkInDocumentOrder(root, [&](const DomNodeRecord *) { ++count; });
    return count;
}

std::set<std::string> stringsOf(const DomNodeRecord *root) {
    std::set<std::string> strings;
    torv_test::walkInDocumentOrder(root, [&](const DomNodeRecord *node) {
        switch (node->nodeType) {
            case DOM_NODE_TYPE_ELEMENT:
                addText(strings, node->nodeName);
                break;
            case DOM_NODE_TYPE_TEXT:
            case DOM_NODE_TYPE_COMMENT:
                addText(strings, node->nodeValue);
                break;
            default:
                break;
        }
        // Runs for every node type, as the switch above picks only the node's own string.
        for (const DomNodeRecord *a = node->attributes; a != nullptr; a = a->nextSibling) {
            addText(strings, a->nodeName);
            addText(strings, a->nodeValue);
        }
    });
    return strings;
}

std::string strangerString(const std::set<std::string> &strings,
                           const std::set<std::string> &pieces) {
    for (const std::string &text : strings) {
        // Empty text counts as found before any piece is looked at, so it passes even when
        // `pieces` is empty.
        bool found = text.empty();
        for (auto it = pieces.begin(); !found && it != pieces.end(); ++it) {
            // A substring is enough: with the piece "text 12", both "12" and "text" are found,
            // while "21" is returned as the stranger.
            found = it->find(text) != std::string::npos;
        }
        if (!found) {
            // The quotes keep the reported text apart from the "" that means no stranger.
            return "\"" + text + "\"";
        }
    }
    return "";
}

std::string viaString(DomNodeRecord *node) {
    char *text = nullptr;
    const int32_t length = domNodeSerializeToString(node, &text);
    // The length is used only when a buffer came back, and the copy is made before the buffer is
    // freed.
    std::string markup = text != nullptr ? std::string(text, static_cast<size_t>(length)) : "";
    std::free(text);
    return markup;
}

std::string viaStream(DomNodeRecord *node) {
    FILE *stream = std::tmpfile();
    if (stream == nullptr) {
        return "(no scratch stream)";
    }
    domNodeSerializeToFd(node, stream);
    // The same stream is written and then read, so it must be flushed and repositioned in between;
    // without the rewind, reading would start at the end of the markup.
    std::fflush(stream);
    std::rewind(stream);
    std::string markup;
    char chunk[65536];
    size_t count;
    // Appending by count, not as a C string, keeps any zero bytes in the markup.
    while ((count = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        markup.append(chunk, count);
    }
    std::fclose(stream);
    return markup;
}

std::string viaFile(DomNodeRecord *node, const std::string &path) {
    if (domNodeSerializeToFile(node, path.c_str()) != 0) {
        return "(the file could not be written)";
    }
    std::string markup = fileContents(path);
    // The scratch file goes once its contents are in memory, so the path can be used again by the
    // next call.
    std::remove(path.c_str());
    return markup;
}

std::string fileContents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string scratchPath(const std::string &name) {
    // The process id keeps test processes running side by side from writing to each other's files;
    // within one process, the caller's name has to tell them apart.
    return (std::filesystem::temp_directory_path() /
            ("torv-reliability-" + std::to_string(getpid()) + "-" + name))
        .string();
}

} // namespace torv_reliability
