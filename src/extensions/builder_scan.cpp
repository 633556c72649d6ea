// When a chunk can be scanned by the scan that builds as it reads, and the scan's entries, one per
// builder.
#include "builder_scan.h"

#include "../parser/block_size.h"
#include "../parser/shipped_scanner.h"
#include "../parser/short_copy.h"
#include "builder_scan_entry.h"
#include "html_build.h"
#include "xml_build.h"

#include <cstdlib>
#include <cstring>

namespace torv::builder {

namespace scan {

void writeSavedName(char **slot, std::string_view name) {
    const size_t size = name.size() + 1;
    char *block = *slot;
    // A name that lies in the block itself is never longer than what the block holds.
    if (block == nullptr || parser::usableBytesOfString(block) < size) {
        char *grown = static_cast<char *>(std::realloc(block, size));
        if (grown == nullptr) {
            std::free(block);
            *slot = nullptr;
            return;
        }
        block = grown;
    }
    parser::copyForward(block, name.data(), name.size());
    block[name.size()] = '\0';
    *slot = block;
}

} // namespace scan

namespace {

template <typename Handler>
bool isHandler(Handler handler, Handler wanted) {
    return handler == wanted;
}

// The five handlers the scanner's events reach.
bool eventHandlersAre(const TorvHandlerSet &handlers, const TorvHandlerSet &wanted) {
    return isHandler(handlers.elementBegin, wanted.elementBegin) &&
           isHandler(handlers.elementEnd, wanted.elementEnd) &&
           isHandler(handlers.attributeNew, wanted.attributeNew) &&
           isHandler(handlers.textNew, wanted.textNew) &&
           isHandler(handlers.commentNew, wanted.commentNew);
}

constexpr TorvHandlerSet kXmlHandlers = {
    nullptr,
    nullptr,
    torvExtensionXmlElementBegin,
    torvExtensionXmlElementEnd,
    torvExtensionXmlAttributeNew,
    torvExtensionXmlTextNew,
    torvExtensionXmlCommentNew,
};

constexpr TorvHandlerSet kHtmlHandlers = {
    nullptr,
    nullptr,
    torvExtensionHtmlElementBegin,
    torvExtensionHtmlElementEnd,
    torvExtensionHtmlAttributeNew,
    torvExtensionHtmlTextNew,
    torvExtensionHtmlCommentNew,
};

bool holdsZeroByte(const char *bytes, size_t count) {
    return count > 0 && std::memchr(bytes, 0, count) != nullptr;
}

// Runs in the chunk and the text carried from the previous one are strings only when they hold
// no zero byte, which then cuts what a handler is given; such input is scanned the usual way.
bool bytesAreStrings(const TorvParserRecord &parser, const char *chunk, uint32_t count) {
    return !holdsZeroByte(chunk, count) &&
           (parser.textBuffer == nullptr || !holdsZeroByte(parser.textBuffer, parser.textLength));
}

scan::SavedName savedNameOf(const char *name) {
    return name != nullptr ? scan::SavedName{name, true, false} : scan::SavedName{};
}

template <typename Build>
TORV_INLINE_ALWAYS void scanWith(TorvParserRecord *parser, Build build, const char *chunk,
                                 uint32_t count, bool inPlace) {
    const auto *begin = reinterpret_cast<const uint8_t *>(chunk);
    scan::BuildingScan<Build> scan(parser, build);
    scan.inPlace = inPlace;
    scan.begin = begin;
    scan.end = begin + count;
    scan.runStart = begin;
    scan.flags = parser->flags;
    scan.state = static_cast<uint32_t>(parser->currentState - torvStateTable);
    scan.level = parser::simdLevel();
    scan.text.adopt(parser->textBuffer, parser->textLength);
    scan.element = savedNameOf(parser->lastElementName);
    scan.attribute = savedNameOf(parser->lastAttributeName);
    scan.run(begin);
    scan.finish();
}

TORV_INLINE_NEVER void scanBuildingXml(TorvParserRecord *parser, const char *chunk, uint32_t count,
                                       bool inPlace) {
    auto *record = static_cast<XmlBuilderRecord *>(parser->extension);
    scanWith(parser, XmlBuild::of(record), chunk, count, inPlace);
}

TORV_INLINE_NEVER void scanBuildingHtml(TorvParserRecord *parser, const char *chunk, uint32_t count,
                                        bool inPlace) {
    auto *record = static_cast<HtmlBuilderRecord *>(parser->userContext);
    scanWith(parser, HtmlBuild::of(record), chunk, count, inPlace);
}

bool buildsXml(const TorvParserRecord &parser) {
    return parser.onDivert == _torvOnDivert && parser.extension != nullptr &&
           eventHandlersAre(parser.handlers, kXmlHandlers);
}

// The HTML builder's hook must chain to the dispatcher, and no attribute may be waiting to be
// skipped (the builder leaves none behind, but the record is public).
bool buildsHtml(const TorvParserRecord &parser) {
    const auto *record = static_cast<const HtmlBuilderRecord *>(parser.userContext);
    return parser.onDivert == torvExtensionOnDivert && record != nullptr &&
           record->nextDivert == _torvOnDivert && record->skipNextAttribute == 0 &&
           eventHandlersAre(parser.handlers, kHtmlHandlers);
}

// The builder the scan builds for, when it takes the parser as it stands.
enum class Builder { kNone, kXml, kHtml };

Builder scannedBuilder(const TorvParserRecord &parser) {
    if (!parser::scansAsShipped(parser)) {
        return Builder::kNone;
    }
    return buildsXml(parser) ? Builder::kXml : buildsHtml(parser) ? Builder::kHtml : Builder::kNone;
}

dom::NodeArena *arenaFor(const TorvParserRecord &parser, Builder builder) {
    return builder == Builder::kXml ? arenaOf(static_cast<XmlBuilderRecord *>(parser.extension))
                                    : arenaOf(static_cast<HtmlBuilderRecord *>(parser.userContext));
}

void scanFor(TorvParserRecord *parser, Builder builder, const char *chunk, uint32_t count,
             bool inPlace) {
    if (builder == Builder::kXml) {
        scanBuildingXml(parser, chunk, count, inPlace);
    } else {
        scanBuildingHtml(parser, chunk, count, inPlace);
    }
}

} // namespace

bool scanBuilding(TorvParserRecord *parser, const char *chunk, uint32_t count) {
    const Builder builder = scannedBuilder(*parser);
    if (builder == Builder::kNone || !bytesAreStrings(*parser, chunk, count)) {
        return false;
    }
    scanFor(parser, builder, chunk, count, false);
    return true;
}

bool mayBuildInPlace(const TorvParserRecord &parser) {
    return scannedBuilder(parser) != Builder::kNone && parser.textBuffer == nullptr;
}

bool mayBuildInPlace(const TorvParserRecord &parser, const char *bytes, size_t count) {
    return count > 0 && count <= UINT32_MAX && mayBuildInPlace(parser) &&
           !holdsZeroByte(bytes, count);
}

bool scanInPlace(TorvParserRecord *parser, dom::KeptInput *input) {
    const Builder builder = scannedBuilder(*parser);
    if (builder == Builder::kNone || parser->textBuffer != nullptr ||
        !dom::keepInput(arenaFor(*parser, builder), input)) {
        return false;
    }
    scanFor(parser, builder, input->bytes, static_cast<uint32_t>(input->size), true);
    return true;
}

} // namespace torv::builder
