// XML tree builder: nests elements as the tags arrive and repairs nothing. Every end tag closes
// the innermost open element whatever name it spells; names starting with "?" (the declaration
// and processing instructions) make no element.
#include "builder_support.h"

#include <cstdlib>
#include <torv/parser.h>

namespace {

using torv::builder::appendNode;
using torv::builder::arenaOf;
using torv::builder::NodeArena;

// Handlers are only installed together with a record, but a parser whose extension failed or
// was destroyed must still never reach through a missing one.
XmlBuilderRecord *builderOf(TorvParserRecord *parser) {
    return static_cast<XmlBuilderRecord *>(parser->extension);
}

bool isProcessingInstruction(const char *name) {
    return name[0] == '?';
}

} // namespace

extern "C" {

XmlBuilderRecord *torvExtensionXmlNew(TorvParserRecord *parser) {
    XmlBuilderRecord *record = torv::builder::newRecordWithArena<XmlBuilderRecord>();
    if (record == nullptr) {
        return nullptr;
    }
    parser->handlers.initialize = torvExtensionXmlInitialize;
    parser->handlers.deinitialize = torvExtensionXmlDeinitialize;
    parser->handlers.elementBegin = torvExtensionXmlElementBegin;
    parser->handlers.elementEnd = torvExtensionXmlElementEnd;
    parser->handlers.attributeNew = torvExtensionXmlAttributeNew;
    parser->handlers.textNew = torvExtensionXmlTextNew;
    parser->handlers.commentNew = torvExtensionXmlCommentNew;
    parser->setParam = torvExtensionXmlSetParam;
    parser->getParam = torvExtensionXmlGetParam;
    return record;
}

void torvExtensionXmlDestroy(TorvParserRecord *, XmlBuilderRecord *record) {
    if (record == nullptr) {
        return;
    }
    domDocumentDestroy(record->document);
    torv::builder::releaseRecordWithArena(record);
}

void torvExtensionXmlInitialize(TorvParserRecord *parser, void *) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record == nullptr) {
        return;
    }
    torv::builder::restartDocument(record->document, arenaOf(record));
    record->current = nullptr;
}

void torvExtensionXmlDeinitialize(TorvParserRecord *, void *) {}

void torvExtensionXmlElementBegin(TorvParserRecord *parser, void *, const char *name) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record == nullptr || isProcessingInstruction(name)) {
        return;
    }
    DomNodeRecord *element = torv::builder::newElement(arenaOf(record), name);
    if (appendNode(record->document, arenaOf(record), record->current, element)) {
        record->current = element;
    }
}

void torvExtensionXmlElementEnd(TorvParserRecord *parser, void *, const char *name) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record == nullptr || isProcessingInstruction(name) || record->current == nullptr) {
        return;
    }
    record->current = record->current->parentNode;
}

void torvExtensionXmlAttributeNew(TorvParserRecord *parser, void *, const char *name,
                                  const char *value) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record == nullptr || record->current == nullptr) {
        return;
    }
    torv::dom::setAttribute(record->current, name, value, arenaOf(record));
}

void torvExtensionXmlTextNew(TorvParserRecord *parser, void *, const char *text) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record == nullptr) {
        return;
    }
    NodeArena *arena = arenaOf(record);
    appendNode(record->document, arena, record->current, torv::builder::newText(arena, text));
}

void torvExtensionXmlCommentNew(TorvParserRecord *parser, void *, const char *text) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record == nullptr) {
        return;
    }
    NodeArena *arena = arenaOf(record);
    appendNode(record->document, arena, record->current, torv::builder::newComment(arena, text));
}

void torvExtensionXmlSetParam(TorvParserRecord *, void *, int32_t, intptr_t) {}

void torvExtensionXmlGetParam(TorvParserRecord *, void *, int32_t, intptr_t *) {}

DomNodeRecord *torvExtensionXmlGetDocument(TorvParserRecord *parser) {
    if (parser->extensionType != TORV_EXTENSION_XML) {
        return nullptr;
    }
    XmlBuilderRecord *record = builderOf(parser);
    return record != nullptr ? record->document : nullptr;
}

} // extern "C"
