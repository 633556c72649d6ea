// The HTML builder with options and an allow-list taken from the input. The tree must be well
// linked, obey the options and equal what a plain re-statement of the builder makes, also once
// the builder indexes the open elements' names; the stream, file and string forms must write
// exactly what an independent writer makes of the tree (the string form without empty comments).
// Fed in pieces and ended with torvParserFinish, the markup gives the same tree.
//
// Input: an options byte (bits 0-4 the option bits; bit 7 set: an allow-list follows as one line
// of comma-separated names), then markup.
#include "fuzz_support.h"
#include "reference_builders.h"

#include <cstring>
#include <string>
#include <torv/parser.h>
#include <vector>

namespace {

using torv_fuzz::ByteReader;

// The caller's allow-list: the names and the null-ended array of pointers to them.
struct AllowList {
    std::vector<std::string> names;
    std::vector<const char *> pointers;

    void read(std::string_view line) {
        size_t start = 0;
        while (start < line.size()) {
            size_t comma = line.find(',', start);
            comma = comma == std::string_view::npos ? line.size() : comma;
            names.emplace_back(line.substr(start, comma - start));
            start = comma + 1;
        }
        for (const std::string &name : names) {
            pointers.push_back(name.c_str());
        }
        pointers.push_back(nullptr);
    }
};

bool equalFolded(const char *a, const char *b) {
    for (;; ++a, ++b) {
        const auto x = static_cast<unsigned char>(*a);
        const auto y = static_cast<unsigned char>(*b);
        const auto fx = x >= 'A' && x <= 'Z' ? x | 0x20 : x;
        const auto fy = y >= 'A' && y <= 'Z' ? y | 0x20 : y;
        if (fx != fy) {
            return false;
        }
        if (x == 0) {
            return true;
        }
    }
}

bool listHolds(const char *const *names, const char *name) {
    for (; *names != nullptr; ++names) {
        if (equalFolded(*names, name)) {
            return true;
        }
    }
    return false;
}

// An element and then enough end tags naming no open element that the builder stops walking up
// the tree for them and keeps an index of the open elements' names instead.
std::string endTagsNamingNothing() {
    std::string markup = "<x>";
    for (int miss = 0; miss < 400; ++miss) {
        markup += "</y>";
    }
    return markup;
}

bool isBlankText(const char *text) {
    return text[std::strspn(text, "\t\n\r ")] == '\0';
}

// What the options and the allow-list promise about every node of the tree.
void checkNodeObeysOptions(const DomNodeRecord *node, uint32_t options,
                           const char *const *allowList) {
    switch (node->nodeType) {
        case DOM_NODE_TYPE_ELEMENT: {
            FUZZ_CHECK((options & TORV_HTML_IGNORE_ELEMENTS) == 0);
            FUZZ_CHECK(node->nodeName != nullptr);
            const bool refused = (options & TORV_HTML_ALLOWED_ONLY) != 0 && allowList != nullptr &&
                                 !listHolds(allowList, node->nodeName);
            FUZZ_CHECK(node->escaped == (refused ? 1 : 0));
            FUZZ_CHECK(!node->autoclose || listHolds(autocloseElements, node->nodeName));
            break;
        }
        case DOM_NODE_TYPE_TEXT:
            FUZZ_CHECK((options & TORV_HTML_IGNORE_TEXT) == 0);
            FUZZ_CHECK(node->nodeValue != nullptr);
            FUZZ_CHECK((options & TORV_HTML_IGNORE_BLANK_TEXT) == 0 ||
                       !isBlankText(node->nodeValue));
            break;
        case DOM_NODE_TYPE_COMMENT:
            FUZZ_CHECK((options & TORV_HTML_IGNORE_COMMENTS) == 0);
            FUZZ_CHECK(node->nodeValue != nullptr);
            break;
        default:
            FUZZ_CHECK(false);
    }
}

void checkTreeObeysOptions(const DomNodeRecord *document, uint32_t options,
                           const char *const *allowList) {
    torv_test::walkInDocumentOrder(document, [&](const DomNodeRecord *node) {
        if (node != document) {
            checkNodeObeysOptions(node, options, allowList);
        }
    });
}

// The markup fed to a fresh parser in pieces, as a caller reading a stream feeds it, and ended
// with torvParserFinish; the tree must be the one a single parse gives.
void checkPiecesGiveTheSameTree(std::string_view markup, uint32_t options,
                                const char *const *allowed, const DomNodeRecord *expected) {
    TorvParserRecord parser;
    FUZZ_CHECK(torvParserInitialize(&parser, TORV_EXTENSION_HTML, nullptr, nullptr) == 1);
    torvParserExtensionSetParam(&parser, TORV_HTML_PARAM_OPTIONS, options);
    torvParserExtensionSetParam(&parser, TORV_HTML_PARAM_ALLOWED_ELEMENTS,
                                reinterpret_cast<intptr_t>(allowed));
    parser.handlers.initialize(&parser, parser.userContext);
    size_t step = 1;
    for (size_t at = 0; at < markup.size(); at += step, step = step % 7 + 1) {
        const size_t count = step < markup.size() - at ? step : markup.size() - at;
        _torvParseChunk(&parser, markup.data() + at, static_cast<uint32_t>(count));
    }
    torvParserFinish(&parser);
    parser.handlers.deinitialize(&parser, parser.userContext);
    FUZZ_CHECK(parser.textBuffer == nullptr && parser.lastElementName == nullptr);
    torv_fuzz::checkSameTree(torvExtensionHtmlGetDocument(&parser), expected);
    torvParserDestroy(&parser, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ByteReader reader(data, size);
    const uint8_t control = reader.byte();
    const uint32_t options = control & 0x1f;
    AllowList allowList;
    if ((control & 0x80) != 0) {
        allowList.read(reader.piece(256, '\n'));
    }
    const char *const *allowed = allowList.pointers.empty() ? nullptr : allowList.pointers.data();
    const std::string_view markup = reader.rest();

    TorvParserRecord *parser = torvParserNew();
    FUZZ_CHECK(parser != nullptr);
    FUZZ_CHECK(torvParserInitialize(parser, TORV_EXTENSION_HTML, nullptr, nullptr) == 1);
    torvParserExtensionSetParam(parser, TORV_HTML_PARAM_OPTIONS, options);
    torvParserExtensionSetParam(parser, TORV_HTML_PARAM_ALLOWED_ELEMENTS,
                                reinterpret_cast<intptr_t>(allowed));
    FUZZ_CHECK(torvParserParseString(parser, markup.data(), static_cast<uint32_t>(markup.size())) ==
               1);
    DomNodeRecord *document = torvExtensionHtmlGetDocument(parser);
    FUZZ_CHECK(document != nullptr && document->nodeType == DOM_NODE_TYPE_DOCUMENT);
    FUZZ_CHECK(document->attributes == nullptr || (options & TORV_HTML_IGNORE_ELEMENTS) == 0);
    torv_fuzz::checkTreeLinks(document);
    checkTreeObeysOptions(document, options, allowed);
    torv_fuzz::ReferenceBuilder reference(TORV_EXTENSION_HTML, options, allowed);
    torv_fuzz::checkSameTree(document, reference.parse(markup));
    checkPiecesGiveTheSameTree(markup, options, allowed, document);

    const std::string expectedStream = torv_fuzz::referenceMarkup(document, true);
    FUZZ_CHECK(torv_fuzz::streamMarkup(document) == expectedStream);
    FUZZ_CHECK(torv_fuzz::fileMarkup(document) == expectedStream);
    FUZZ_CHECK(torv_fuzz::stringMarkup(document) == torv_fuzz::referenceMarkup(document, false));

    // A second parse, which goes on from the state where the first ended, replaces the tree;
    // destroying the parser releases it.
    FUZZ_CHECK(torvParserParseString(parser, markup.data(), static_cast<uint32_t>(markup.size())) ==
               1);
    torv_fuzz::checkSameTree(torvExtensionHtmlGetDocument(parser), reference.parse(markup));
    FUZZ_CHECK(torv_fuzz::stringMarkup(torvExtensionHtmlGetDocument(parser)) ==
               torv_fuzz::referenceMarkup(torvExtensionHtmlGetDocument(parser), false));

    // After many end tags that name no open element the builder finds open elements through its
    // index of names instead of walking up the tree; the tree must not change.
    const std::string afterMisses = endTagsNamingNothing() + std::string(markup);
    FUZZ_CHECK(torvParserParseString(parser, afterMisses.data(),
                                     static_cast<uint32_t>(afterMisses.size())) == 1);
    torv_fuzz::checkSameTree(torvExtensionHtmlGetDocument(parser), reference.parse(afterMisses));
    torvParserDestroy(parser, 1);
    return 0;
}
