// The text below a node, gathered in document order by a walk along the links, without
// recursion, so that any depth of tree works.
#include "output_buffer.h"
#include "reference_decoder.h"

#include <cstring>
#include <torv/text.h>

namespace {

using torv::text::Decoding;
using torv::text::OutputBuffer;

// The node after `node` in document order within the subtree of root, or null at its end.
const DomNodeRecord *nextInSubtree(const DomNodeRecord *node, const DomNodeRecord *root) {
    if (node->firstChild != nullptr) {
        return node->firstChild;
    }
    while (node != root) {
        if (node->nextSibling != nullptr) {
            return node->nextSibling;
        }
        node = node->parentNode;
        if (node == nullptr) {
            return nullptr; // a child without its parent link: nothing more can be reached
        }
    }
    return nullptr;
}

bool holdsText(const DomNodeRecord *node) {
    return node->nodeType == DOM_NODE_TYPE_TEXT && node->nodeValue != nullptr;
}

} // namespace

extern "C" char *torvTextContent(const DomNodeRecord *root, int32_t mode, size_t *length) {
    OutputBuffer out;
    if (root != nullptr) {
        const Decoding decoding = torv::text::decodingOf(mode);
        for (const DomNodeRecord *node = root; node != nullptr && out.ok();
             node = nextInSubtree(node, root)) {
            if (holdsText(node)) {
                // A standard tree's texts hold characters already: decoding them again would
                // read a "&lt;" that stood for "&amp;lt;" in the markup as "<".
                const bool decoded = (node->nodeFlags & DOM_NODE_FLAG_STANDARD_TREE) != 0;
                torv::text::appendDecoded(out, node->nodeValue, strlen(node->nodeValue),
                                          decoded ? Decoding::raw : decoding);
            }
        }
    }
    return out.release(length);
}
