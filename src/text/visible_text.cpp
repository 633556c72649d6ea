// The text a reader sees: a walk along the links (no recursion, so any depth works) that passes
// over what a browser does not show and turns the blocks, line breaks and cells it meets into
// the line breaks and tabs of a browser's innerText. Blanks collapse as CSS lays out text: a
// blank waits until a word follows on the same line, and line breaks wait until text follows,
// so that where blocks meet only the most breaks any of them asks for are written.
#include "output_buffer.h"
#include "reference_decoder.h"
#include "rendering.h"

#include <cstring>
#include <torv/text.h>

namespace {

using torv::text::Decoding;
using torv::text::OutputBuffer;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The first summary element among a closed details' children: all that shows of it.
const DomNodeRecord *firstSummary(const DomNodeRecord *details) {
    for (const DomNodeRecord *child = details->firstChild; child != nullptr;
         child = child->nextSibling) {
        if (child->nodeType == DOM_NODE_TYPE_ELEMENT &&
            torv::dom::htmlTagOf(child) == torv::html5::TagId::kSummary) {
            return child;
        }
    }
    return nullptr;
}

const DomNodeRecord *firstShownChild(const DomNodeRecord *node) {
    return torv::text::isClosedDetails(node) ? firstSummary(node) : node->firstChild;
}

const DomNodeRecord *nextShownSibling(const DomNodeRecord *node) {
    const DomNodeRecord *parent = node->parentNode;
    return parent != nullptr && torv::text::isClosedDetails(parent) ? nullptr : node->nextSibling;
}

// Elements around the node that keep the blanks of the texts below them.
size_t preformattedAround(const DomNodeRecord *node) {
    size_t count = 0;
    for (const DomNodeRecord *up = node->parentNode; up != nullptr; up = up->parentNode) {
        if (up->nodeType == DOM_NODE_TYPE_ELEMENT &&
            (torv::text::renderingByName(up) & torv::text::kPreformatted) != 0) {
            ++count;
        }
    }
    return count;
}

class ReaderText {
  public:
    ReaderText(OutputBuffer &out, Decoding decoding, bool scripting, size_t preformatted)
        : out_(out), decoding_(decoding), scripting_(scripting), preformatted_(preformatted) {}

    void walk(const DomNodeRecord *root) {
        const DomNodeRecord *node = root;
        for (;;) {
            if (enter(node)) {
                if (const DomNodeRecord *child = firstShownChild(node)) {
                    node = child;
                    continue;
                }
                leave(node);
            }
            for (;;) {
                if (node == root || failed_ || !out_.ok()) {
                    return;
                }
                if (const DomNodeRecord *next = nextShownSibling(node)) {
                    node = next;
                    break;
                }
                node = node->parentNode;
                if (node == nullptr) {
                    return; // a child without its parent link: nothing more can be reached
                }
                leave(node);
            }
        }
    }

    bool failed() const { return failed_; }

  private:
    // What a node shows before its children; false for a node that shows nothing at all.
    bool enter(const DomNodeRecord *node) {
        switch (node->nodeType) {
            case DOM_NODE_TYPE_TEXT:
                if (node->nodeValue != nullptr) {
                    text(node);
                }
                return true;
            case DOM_NODE_TYPE_ELEMENT:
                return enterElement(node);
            case DOM_NODE_TYPE_DOCUMENT:
            case DOM_NODE_TYPE_DOCUMENT_FRAGMENT:
                return true;
            default: // comments, attributes, DOCTYPEs
                return false;
        }
    }

    bool enterElement(const DomNodeRecord *element) {
        const uint8_t rendering = torv::text::renderingOf(element, scripting_);
        if ((rendering & torv::text::kHidden) != 0) {
            return false;
        }
        if ((rendering & torv::text::kLineBreak) != 0) {
            write("\n", 1);
            endLine();
        }
        if ((rendering & torv::text::kCell) != 0) {
            if (tabPending_) {
                write("\t", 1);
                tabPending_ = false;
            }
            endLine();
        }
        startOrEnd(rendering);
        if ((rendering & torv::text::kPreformatted) != 0) {
            ++preformatted_;
        }
        return true;
    }

    // What an element shows after its children. Only the elements entered get here, so their
    // name alone says what they are.
    void leave(const DomNodeRecord *node) {
        if (node->nodeType != DOM_NODE_TYPE_ELEMENT) {
            return;
        }
        const uint8_t rendering = torv::text::renderingByName(node);
        if ((rendering & torv::text::kPreformatted) != 0) {
            --preformatted_;
        }
        startOrEnd(rendering);
        if ((rendering & torv::text::kCell) != 0) {
            tabPending_ = true;
            endLine();
        }
    }

    // The part of an element's rendering that is the same at its start and its end.
    void startOrEnd(uint8_t rendering) {
        if ((rendering & torv::text::kRow) != 0) {
            tabPending_ = false;
        }
        if ((rendering & torv::text::kBlock) != 0) {
            const int breaks = (rendering & torv::text::kParagraph) != 0 ? 2 : 1;
            breaksPending_ = breaks > breaksPending_ ? breaks : breaksPending_;
            endLine();
        }
    }

    void text(const DomNodeRecord *node) {
        const char *value = node->nodeValue;
        size_t length = std::strlen(value);
        const bool decoded = (node->nodeFlags & DOM_NODE_FLAG_STANDARD_TREE) != 0;
        if (!decoded && decoding_ != Decoding::raw && std::memchr(value, '&', length) != nullptr) {
            scratch_.clear();
            torv::text::appendDecoded(scratch_, value, length, decoding_);
            if (!scratch_.ok()) {
                failed_ = true;
                return;
            }
            value = scratch_.data();
            length = scratch_.size();
        }
        if (preformatted_ > 0) {
            keepBlanks(value, length);
        } else {
            collapseBlanks(value, length);
        }
    }

    void collapseBlanks(const char *text, size_t length) {
        size_t at = 0;
        while (at < length) {
            if (isBlank(text[at])) {
                spacePending_ = spacePending_ || !atLineStart_;
                ++at;
                continue;
            }
            const size_t start = at;
            while (at < length && !isBlank(text[at])) {
                ++at;
            }
            writeWord(text + start, at - start);
        }
    }

    void keepBlanks(const char *text, size_t length) {
        if (length == 0) {
            return;
        }
        writeWord(text, length);
        atLineStart_ = text[length - 1] == '\n';
    }

    void writeWord(const char *word, size_t length) {
        if (spacePending_) {
            write(" ", 1);
            spacePending_ = false;
        }
        write(word, length);
        atLineStart_ = false;
    }

    // Writes bytes after the line breaks that wait for text (none at the start of the text).
    void write(const char *bytes, size_t length) {
        if (breaksPending_ > 0 && wroteText_) {
            for (int i = 0; i < breaksPending_; ++i) {
                out_.appendByte('\n');
            }
        }
        breaksPending_ = 0;
        out_.append(bytes, length);
        wroteText_ = true;
    }

    // A blank at the end of a line, or at the start of the next, is not shown.
    void endLine() {
        atLineStart_ = true;
        spacePending_ = false;
    }

    OutputBuffer &out_;
    OutputBuffer scratch_; // a text's decoded characters
    const Decoding decoding_;
    const bool scripting_;
    size_t preformatted_; // open elements that keep blanks, those around the walk's root too
    bool atLineStart_ = true;
    bool spacePending_ = false;
    int breaksPending_ = 0;
    bool tabPending_ = false; // a cell ended: the next cell of its row comes after a tab
    bool wroteText_ = false;
    bool failed_ = false;
};

} // namespace

extern "C" char *torvTextVisible(const DomNodeRecord *root, int32_t mode, size_t *length) {
    OutputBuffer out;
    if (root != nullptr) {
        const bool scripting = (torv::dom::topFlagsOf(root) & DOM_NODE_FLAG_SCRIPTING) != 0;
        ReaderText reader(out, torv::text::decodingOf(mode), scripting, preformattedAround(root));
        reader.walk(root);
        if (reader.failed()) {
            return nullptr;
        }
    }
    return out.release(length);
}
