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

// The bytes of text below root, which decoding changes little: the first guess at the size.
size_t rawLength(const DomNodeRecord *root) {
    size_t total = 0;
    for (const DomNodeRecord *node = root; node != nullptr; node = nextInSubtree(node, root)) {
        if (holdsText(node)) {
            const size_t length = strlen(node->nodeValue);
            total = length <= SIZE_MAX - total ? total + length : SIZE_MAX;
        }
    }
    return total;
}

} // namespace

extern "C" char *torvTextContent(const DomNodeRecord *root, int32_t mode, size_t *length) {
    OutputBuffer out;
    if (root != nullptr) {
        const Decoding decoding = torv::text::decodingOf(mode);
        out.reserve(rawLength(root));
        for (const DomNodeRecord *node = root; node != nullptr && out.ok();
             node = nextInSubtree(node, root)) {
            if (holdsText(node)) {
                torv::text::appendDecoded(out, node->nodeValue, strlen(node->nodeValue), decoding);
            }
        }
    }
    return out.release(length);
}
