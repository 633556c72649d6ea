// The XML builder, the string form and the XML builder again: the first tree must equal what a
// plain re-statement of the builder makes, and what the same markup fed in small pieces makes,
// and the second must hold what the markup of the first can carry.
//
// What markup cannot carry, and how the comparison allows for it:
// - Texts: two texts with nothing written between them read back as one, and an empty text
//   writes nothing. Texts are compared merged, without empty ones.
// - Processing instructions make no element, and their words set no attribute anywhere: the
//   document node never gets one.
// - Inside a comment the first two dashes of every run are dropped, so a comment text holding
//   "-" reads back with fewer dashes, and one made only of dashes may read back empty; the string
//   form leaves empty comments out. Comments are compared without their dashes, and those left
//   empty by that are not compared.
// - A value holding both quote kinds is written with &quot; and reads back with it: only the
//   attribute's name is compared.
// - Some names change the markup's structure when written: an element name that is empty or
//   holds "/" (the tag reads back as an end tag or a self-closing one), an element name made only
//   of "!" and "-" that has attributes (such a name never counts as started, so the blank after
//   it is dropped and the first attribute joins the name), an attribute name holding "/" (the tag
//   turns self-closing), an attribute with an empty name and no value (written as a lone blank).
//   A tree holding any of them is not compared at all.
#include "fuzz_support.h"
#include "reference_builders.h"

#include <cstring>
#include <string>
#include <torv/parser.h>
#include <vector>

namespace {

using Flat = std::vector<std::string>;

bool holds(const char *text, char wanted) {
    return text != nullptr && std::strchr(text, wanted) != nullptr;
}

bool isEmpty(const char *text) {
    return text == nullptr || *text == '\0';
}

bool elementCarries(const DomNodeRecord *element) {
    const char *name = element->nodeName;
    if (isEmpty(name) || holds(name, '/')) {
        return false;
    }
    const bool nameStarts = name[std::strspn(name, "!-")] != '\0';
    if (!nameStarts && element->attributes != nullptr) {
        return false;
    }
    for (const DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        if (holds(a->nodeName, '/') || (isEmpty(a->nodeName) && isEmpty(a->nodeValue))) {
            return false;
        }
    }
    return true;
}

std::string startTag(const DomNodeRecord *element) {
    std::string tag = std::string("<") + element->nodeName;
    for (const DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        tag += std::string(" ") + a->nodeName;
        if (holds(a->nodeValue, '"') && holds(a->nodeValue, '\'')) {
            tag += "=(both quotes)";
        } else {
            tag += std::string("=") + a->nodeValue;
        }
    }
    return tag;
}

struct Flattening {
    Flat items;
    bool carriable = true;
};

// Adds a non-empty text, merged with a text just before it.
void addText(Flat &items, const char *value) {
    if (isEmpty(value)) {
        return;
    }
    if (!items.empty() && items.back().starts_with("text:")) {
        items.back() += value;
    } else {
        items.push_back(std::string("text:") + value);
    }
}

std::string withoutDashes(const char *text) {
    std::string kept;
    for (; text != nullptr && *text != '\0'; ++text) {
        if (*text != '-') {
            kept += *text;
        }
    }
    return kept;
}

void addOpening(Flattening &flat, const DomNodeRecord *node) {
    switch (node->nodeType) {
        case DOM_NODE_TYPE_TEXT:
            addText(flat.items, node->nodeValue);
            break;
        case DOM_NODE_TYPE_COMMENT: {
            const std::string text = withoutDashes(node->nodeValue);
            if (!text.empty()) {
                flat.items.push_back("comment:" + text);
            }
            break;
        }
        case DOM_NODE_TYPE_ELEMENT:
            flat.carriable = flat.carriable && elementCarries(node);
            flat.items.push_back(flat.carriable ? startTag(node) : "");
            break;
        default:
            FUZZ_CHECK(false); // the XML builder makes no other node below the document
    }
}

// The tree below the document as a flat sequence, walked without recursion.
Flattening flatten(const DomNodeRecord *document) {
    Flattening flat;
    torv_test::walkInDocumentOrder(
        document,
        [&](const DomNodeRecord *node) {
            if (node != document) {
                addOpening(flat, node);
            }
        },
        [&](const DomNodeRecord *node) {
            if (node != document && node->firstChild != nullptr) {
                flat.items.push_back(">");
            }
        });
    return flat;
}

// Parses markup with a fresh XML parser and hands its tree, still owned by the parser, to use.
template <typename Use>
void withTree(std::string_view markup, Use use) {
    TorvParserRecord parser;
    FUZZ_CHECK(torvParserInitialize(&parser, TORV_EXTENSION_XML, nullptr, nullptr) == 1);
    FUZZ_CHECK(
        torvParserParseString(&parser, markup.data(), static_cast<uint32_t>(markup.size())) == 1);
    DomNodeRecord *document = torvExtensionXmlGetDocument(&parser);
    FUZZ_CHECK(document != nullptr && document->nodeType == DOM_NODE_TYPE_DOCUMENT);
    torv_fuzz::checkTreeLinks(document);
    use(document);
    torvParserDestroy(&parser, 0);
}

// Whether markup ends in content (not inside a tag, value or comment), so that markup added after
// it starts afresh.
bool endsInContent(std::string_view markup) {
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, nullptr, nullptr);
    torvParserParseString(&parser, markup.data(), static_cast<uint32_t>(markup.size()));
    const bool inContent = parser.currentState == &parser.stateTable[TORV_STATE_CONTENT] &&
                           (parser.flags & TORV_FLAG_CONTENT) != 0;
    torvParserDestroy(&parser, 0);
    return inContent;
}

// A processing instruction after markup that ends in content, inside whatever element is open
// there: its words are set on no node, so the tree is the one an instruction without words gives.
void checkInstructionWordsGoNowhere(std::string_view input) {
    if (!endsInContent(input)) {
        return;
    }
    const std::string markup(input);
    withTree(markup + "<?pi a=\"1\" b c='d' ?>", [&](DomNodeRecord *withWords) {
        FUZZ_CHECK(withWords->attributes == nullptr);
        withTree(markup + "<?pi?>",
                 [&](DomNodeRecord *bare) { torv_fuzz::checkSameTree(withWords, bare); });
    });
}

// The markup fed to a fresh parser in pieces of one to eight bytes, as a caller reading a stream
// feeds it, and ended with torvParserFinish; the tree must be the one a single parse gives.
void checkPiecesGiveTheSameTree(std::string_view markup, const DomNodeRecord *expected) {
    TorvParserRecord parser;
    FUZZ_CHECK(torvParserInitialize(&parser, TORV_EXTENSION_XML, nullptr, nullptr) == 1);
    parser.handlers.initialize(&parser, parser.userContext);
    size_t step = markup.size() % 8 + 1;
    for (size_t at = 0; at < markup.size(); at += step, step = step % 8 + 1) {
        const size_t count = step < markup.size() - at ? step : markup.size() - at;
        _torvParseChunk(&parser, markup.data() + at, static_cast<uint32_t>(count));
    }
    torvParserFinish(&parser);
    parser.handlers.deinitialize(&parser, parser.userContext);
    FUZZ_CHECK(parser.textBuffer == nullptr && parser.lastElementName == nullptr);
    torv_fuzz::checkSameTree(torvExtensionXmlGetDocument(&parser), expected);
    torvParserDestroy(&parser, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    withTree(input, [&](DomNodeRecord *first) {
        FUZZ_CHECK(first->attributes == nullptr);
        torv_fuzz::ReferenceBuilder reference(TORV_EXTENSION_XML, 0, nullptr);
        torv_fuzz::checkSameTree(first, reference.parse(input));
        checkPiecesGiveTheSameTree(input, first);
        const std::string written = torv_fuzz::stringMarkup(first);
        FUZZ_CHECK(written == torv_fuzz::referenceMarkup(first, false));
        const Flattening expected = flatten(first);
        withTree(written, [&](DomNodeRecord *second) {
            FUZZ_CHECK(!expected.carriable || flatten(second).items == expected.items);
        });
    });
    checkInstructionWordsGoNowhere(input);
    return 0;
}
