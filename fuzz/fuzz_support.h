// Pieces shared by the fuzz targets: a reader that takes parameters from the fuzzer's bytes, a
// check that aborts (libFuzzer reports it with the input), a tree link check, an independent
// writer of the markup that the serializer must produce, the serializer's three outputs, and the
// fragment context a parameter byte picks.
#pragma once

#include "document_order.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <torv/dom.h>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace torv_fuzz {

// Aborts with both strings shown when they differ.
inline void checkSame(const std::string &actual, const std::string &expected, const char *what) {
    if (actual != expected) {
        std::fprintf(stderr, "%s differs\n  got:      \"%s\"\n  expected: \"%s\"\n", what,
                     actual.c_str(), expected.c_str());
        std::abort();
    }
}

// Hands out the fuzzer's bytes front to back; past the end it gives zeros.
class ByteReader {
  public:
    ByteReader(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    // A value in [0, bound); bound must be at least 1.
    uint32_t below(uint32_t bound) {
        const uint32_t value = uint32_t{byte()} | uint32_t{byte()} << 8;
        return value % bound;
    }

    // Up to maxLength bytes, ending early after a terminator byte (not included).
    std::string_view piece(size_t maxLength, char terminator) {
        const size_t start = at_;
        while (at_ < size_ && at_ - start < maxLength) {
            if (data_[at_++] == static_cast<uint8_t>(terminator)) {
                return view(start, at_ - start - 1);
            }
        }
        return view(start, at_ - start);
    }

    std::string_view rest() {
        const size_t start = at_ < size_ ? at_ : size_;
        at_ = size_;
        return view(start, size_ - start);
    }

  private:
    std::string_view view(size_t start, size_t length) const {
        return {reinterpret_cast<const char *>(data_) + start, length};
    }

    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

// Every link in the tree below root agrees with its neighbours: children point back to their
// parent, siblings to each other, lastChild is the last child, attribute chains are parentless.
inline void checkTreeLinks(const DomNodeRecord *root) {
    torv_test::walkInDocumentOrder(root, [](const DomNodeRecord *node) {
        const DomNodeRecord *previous = nullptr;
        for (const DomNodeRecord *child = node->firstChild; child != nullptr;
             child = child->nextSibling) {
            FUZZ_CHECK(child->parentNode == node);
            FUZZ_CHECK(child->previousSibling == previous);
            previous = child;
        }
        FUZZ_CHECK(node->lastChild == previous);
        const DomNodeRecord *previousAttribute = nullptr;
        for (const DomNodeRecord *attribute = node->attributes; attribute != nullptr;
             attribute = attribute->nextSibling) {
            FUZZ_CHECK(attribute->parentNode == nullptr);
            FUZZ_CHECK(attribute->previousSibling == previousAttribute);
            FUZZ_CHECK(attribute->nodeType == DOM_NODE_TYPE_ATTRIBUTE);
            FUZZ_CHECK(attribute->nodeName != nullptr && attribute->nodeValue != nullptr);
            previousAttribute = attribute;
        }
        FUZZ_CHECK(node->autoclose <= 1 && node->closed <= 1 && node->escaped <= 1);
    });
}

namespace reference {

inline void appendWithEntities(std::string &out, const char *text, std::string_view specials) {
    for (; *text != '\0'; ++text) {
        if (specials.find(*text) == std::string_view::npos) {
            out += *text;
        } else {
            out += *text == '<' ? "&lt;" : *text == '>' ? "&gt;" : "&quot;";
        }
    }
}

inline void appendTagText(std::string &out, const char *text, bool escaped) {
    if (text != nullptr) {
        appendWithEntities(out, text, escaped ? "<>" : "");
    }
}

inline void appendAttribute(std::string &out, const DomNodeRecord *attribute, bool escaped) {
    out += ' ';
    appendTagText(out, attribute->nodeName, escaped);
    const char *value = attribute->nodeValue;
    if (value == nullptr || *value == '\0') {
        return;
    }
    const bool hasDouble = std::strchr(value, '"') != nullptr;
    const bool hasSingle = std::strchr(value, '\'') != nullptr;
    const char quote = hasDouble && !hasSingle ? '\'' : '"';
    out += '=';
    out += quote;
    appendWithEntities(out, value, std::string(escaped ? "<>" : "") + (quote == '"' ? "\"" : ""));
    out += quote;
}

inline void appendOpening(std::string &out, const DomNodeRecord *node, bool writesEmptyComments) {
    if (node->nodeType == DOM_NODE_TYPE_TEXT && node->nodeValue != nullptr) {
        out += node->nodeValue;
    } else if (node->nodeType == DOM_NODE_TYPE_COMMENT && node->nodeValue != nullptr &&
               (writesEmptyComments || *node->nodeValue != '\0')) {
        out += "<!--";
        out += node->nodeValue;
        out += "-->";
    } else if (node->nodeType == DOM_NODE_TYPE_ELEMENT) {
        const bool escaped = node->escaped != 0;
        out += escaped ? "&lt;" : "<";
        appendTagText(out, node->nodeName, escaped);
        for (const DomNodeRecord *a = node->attributes; a != nullptr; a = a->nextSibling) {
            appendAttribute(out, a, escaped);
        }
        const bool hasChildren = node->firstChild != nullptr;
        out += hasChildren ? (escaped ? "&gt;" : ">") : (escaped ? "/&gt;" : "/>");
    }
}

inline void appendClosing(std::string &out, const DomNodeRecord *node) {
    if (node->nodeType != DOM_NODE_TYPE_ELEMENT || node->firstChild == nullptr ||
        node->autoclose != 0) {
        return;
    }
    const bool escaped = node->escaped != 0;
    out += escaped ? "&lt;/" : "</";
    appendTagText(out, node->nodeName, escaped);
    out += escaped ? "&gt;" : ">";
}

} // namespace reference

// The markup of root and its descendants as the serializer must write it: the stream and file
// forms write empty comments, the string form leaves them out.
inline std::string referenceMarkup(const DomNodeRecord *root, bool writesEmptyComments) {
    std::string out;
    if (root == nullptr) {
        return out;
    }
    torv_test::walkInDocumentOrder(
        root,
        [&](const DomNodeRecord *node) {
            reference::appendOpening(out, node, writesEmptyComments);
        },
        [&](const DomNodeRecord *node) { reference::appendClosing(out, node); });
    return out;
}

// The string form; also checks that the returned length is the string's.
inline std::string stringMarkup(DomNodeRecord *node) {
    char *text = nullptr;
    const int32_t length = domNodeSerializeToString(node, &text);
    FUZZ_CHECK(text != nullptr);
    FUZZ_CHECK(length >= 0 && std::strlen(text) == static_cast<size_t>(length));
    std::string markup(text, static_cast<size_t>(length));
    std::free(text);
    return markup;
}

inline std::string streamMarkup(DomNodeRecord *node) {
    char *buffer = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&buffer, &size);
    FUZZ_CHECK(stream != nullptr);
    domNodeSerializeToFd(node, stream);
    FUZZ_CHECK(std::fclose(stream) == 0);
    std::string markup(buffer, size);
    std::free(buffer);
    return markup;
}

// The file form, through one scratch file per process.
inline std::string fileMarkup(DomNodeRecord *node) {
    static const std::string path = "/tmp/torv-fuzz-" + std::to_string(getpid()) + ".out";
    FUZZ_CHECK(domNodeSerializeToFile(node, path.c_str()) == 0);
    std::string markup;
    FILE *file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    char chunk[4096];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        markup.append(chunk, count);
    }
    std::fclose(file);
    std::remove(path.c_str());
    return markup;
}

// A fragment context for the HTML standard's parser: the element's name and namespace.
struct Html5Context {
    const char *name;
    uint8_t ns;
};

// The context that bits 1-4 of a parameter byte pick from the list (cycled), or null where they
// are 0: a document.
template <size_t N>
const Html5Context *html5ContextOf(uint8_t parameters, const Html5Context (&contexts)[N]) {
    const size_t pick = (parameters >> 1) & 15;
    return pick == 0 ? nullptr : &contexts[(pick - 1) % N];
}

} // namespace torv_fuzz
