// The parser record: creation, initialisation, destruction and parameter forwarding.
#include "own_state_rows.h"
#include "span_handlers.h"
#include "state_tables.h"

#include <cstdlib>
#include <cstring>

namespace {

// Creates the extension that the type names. A constructor that fails installs nothing, so the
// record then still holds the caller's handlers and context, which must not stay: the caller
// asked for a builder, and nothing may look like one.
bool createExtension(TorvParserRecord *parser, int32_t extensionType) {
    if (extensionType == TORV_EXTENSION_XML) {
        parser->extension = torvExtensionXmlNew(parser);
    } else if (extensionType == TORV_EXTENSION_HTML) {
        parser->extension = torvExtensionHtmlNew(parser);
    } else {
        return true;
    }
    return parser->extension != nullptr;
}

void becomeParserWithoutExtension(TorvParserRecord *parser) {
    const bool wasHtml = parser->extensionType == TORV_EXTENSION_HTML;
    parser->extensionType = TORV_EXTENSION_NONE;
    parser->extension = nullptr;
    std::memset(&parser->handlers, 0, sizeof parser->handlers);
    if (wasHtml) {
        parser->userContext = nullptr;
    }
    parser->onStateChange = _torvOnStateChange;
    parser->onDivert = _torvOnDivert;
    parser->setParam = nullptr;
    parser->getParam = nullptr;
}

} // namespace

extern "C" {

TorvParserRecord *torvParserNew(void) {
    auto *parser = static_cast<TorvParserRecord *>(std::malloc(sizeof(TorvParserRecord)));
    if (parser == nullptr) {
        return nullptr;
    }
    std::memset(parser, 0, sizeof *parser);
    parser->extensionType = TORV_EXTENSION_NONE;
    return parser;
}

int32_t torvParserInitialize(TorvParserRecord *parser, int32_t extensionType,
                             const TorvHandlerSet *handlers, void *userContext) {
    std::memset(parser, 0, sizeof *parser);
    parser->extensionType = extensionType;
    parser->flags = TORV_FLAG_CONTENT;
    parser->userContext = userContext;
    _torvParserInitializeStateTable(parser);
    if (handlers != nullptr) {
        parser->handlers = *handlers;
    }
    const bool created = createExtension(parser, extensionType);
    if (!created) {
        becomeParserWithoutExtension(parser);
    }
    // The record now uses the shared tables, whose index was filled at load time: the rule index
    // step has nothing to write.
    return created ? 1 : 0;
}

void torvParserDestroy(TorvParserRecord *parser, uint8_t freeRecord) {
    torv::parser::releaseOwnStateRows(parser);
    torv::parser::releaseSpanRecord(parser);
    if (parser->extensionType == TORV_EXTENSION_XML) {
        torvExtensionXmlDestroy(parser, static_cast<XmlBuilderRecord *>(parser->extension));
    } else if (parser->extensionType == TORV_EXTENSION_HTML) {
        torvExtensionHtmlDestroy(parser, static_cast<HtmlBuilderRecord *>(parser->extension));
    }
    if (freeRecord != 0) {
        std::free(parser);
    }
}

void torvParserExtensionSetParam(TorvParserRecord *parser, int32_t param, intptr_t value) {
    if (parser->setParam != nullptr) {
        parser->setParam(parser, parser->extension, param, value);
    }
}

void torvParserExtensionGetParam(TorvParserRecord *parser, int32_t param, intptr_t *valueOut) {
    if (parser->getParam != nullptr) {
        parser->getParam(parser, parser->extension, param, valueOut);
    }
}

void _torvParserInitializeStateTable(TorvParserRecord *parser) {
    parser->stateTable = torvStateTable;
    parser->stateCount = 6;
    parser->ruleTable = torvStateTableRules;
    parser->ruleCount = 25;
    parser->currentState = &torvStateTable[TORV_STATE_CONTENT];
    parser->onStateChange = _torvOnStateChange;
    parser->onDivert = _torvOnDivert;
    parser->extension = nullptr;
    parser->textBuffer = nullptr;
    parser->textLength = 0;
}

void _torvParserInitializeStateTableRules(TorvParserRecord *parser) {
    if (parser->stateTable == torvStateTable) {
        torv::parser::indexIntoOwnStateRows(parser); // the shared rows are never written
        return;
    }
    torv::parser::indexRulesByState(parser->ruleTable, parser->ruleCount, parser->stateTable,
                                    parser->stateCount);
}

void _torvOnStateChange(TorvParserRecord *, uint32_t, uint32_t) {}

} // extern "C"
