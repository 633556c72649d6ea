// XML tree builder: nests elements as the tags arrive and repairs nothing. Every end tag closes
// the innermost open element whatever name it spells; names starting with "?" (the declaration
// and processing instructions) make no element.
#include "builder_support.h"

#include <cstdlib>
#include <torv/parser.h>

namespace {

using torv::builder::appendNode;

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
    auto *record = static_cast<XmlBuilderRecord *>(calloc(1, sizeof(XmlBuilderRecord)));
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
    free(record);
}

void torvExtensionXmlInitialize(TorvParserRecord *parser, void *) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record == nullptr) {
        return;
    }
    torv::builder::restartDocument(record->document);
    record->current = nullptr;
}

void torvExtensionXmlDeinitialize(TorvParserRecord *, void *) {}

void torvExtensionXmlElementBegin(TorvParserRecord *parser, void *, const char *name) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record == nullptr || isProcessingInstruction(name)) {
        return;
    }
    DomNodeRecord *element = domElementNew(name);
    if (appendNode(record->document, record->current, element)) {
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
    domElementSetAttribute(record->current, name, value);
}

void torvExtensionXmlTextNew(TorvParserRecord *parser, void *, const char *text) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record == nullptr) {
        return;
    }
    appendNode(record->document, record->current, domTextNew(text));
}

void torvExtensionXmlCommentNew(TorvParserRecord *parser, void *, const char *text) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record == nullptr) {
        return;
    }
    appendNode(record->document, record->current, domCommentNew(text));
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
