// XML tree builder: nests elements as the tags arrive and repairs nothing. Every end tag closes
// the innermost open element whatever name it spells; names starting with "?" (the declaration
// and processing instructions) make no element, and the words of such a tag, which arrive as
// attributes, are set on nothing.
#include "builder_support.h"
#include "xml_build.h"

#include <cstdlib>
#include <torv/parser.h>

namespace {

using torv::builder::arenaOf;
using torv::builder::stateOf;
using torv::builder::XmlBuild;

// Handlers are only installed together with a record, but a parser whose extension failed or
// was destroyed must still never reach through a missing one.
XmlBuilderRecord *builderOf(TorvParserRecord *parser) {
    // The cast checks nothing, so the parser's extension must be an XML builder's record or null;
    // a null one comes back as null, which the callers test before they use it.
    return static_cast<XmlBuilderRecord *>(parser->extension);
}

} // namespace

extern "C" {

// The parser is written to only once the record exists, so a failed allocation leaves its handlers
// as they were. The record is not stored in parser->extension here; the caller gets it as the
// result.
XmlBuilderRecord *torvExtensionXmlNew(TorvParserRecord *parser) {
    XmlBuilderRecord *record = torv::builder::newRecordWithState<XmlBuilderRecord>();
    if (record == nullptr) {
        return nullptr;
    }
    // The handlers are given by position, so their order has to match the one TorvHandlerSet
    // declares.
    parser->handlers = TorvHandlerSet{torvExtensionXmlInitialize,   torvExtensionXmlDeinitialize,
                                      torvExtensionXmlElementBegin, torvExtensionXmlElementEnd,
                                      torvExtensionXmlAttributeNew, torvExtensionXmlTextNew,
                                      torvExtensionXmlCommentNew};
    parser->setParam = torvExtensionXmlSetParam;
    parser->getParam = torvExtensionXmlGetParam;
    return record;
}

// Works on the record it is handed, not on parser->extension, and accepts null.
void torvExtensionXmlDestroy(TorvParserRecord *, XmlBuilderRecord *record) {
    if (record == nullptr) {
        return;
    }
    torv::builder::releaseRecordWithState(record);
}

void torvExtensionXmlInitialize(TorvParserRecord *parser, void *) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record == nullptr) {
        return;
    }
    torv::builder::releaseIndexes(stateOf(record));
    torv::builder::restartDocument(record->document, arenaOf(record));
    // The old current node belonged to the tree just restarted; kept, it would become the parent
    // of the next document's first node.
    record->current = nullptr;
    stateOf(record)->inInstruction = false;
}

// Drops only the indexes: the document stays in the record, so torvExtensionXmlGetDocument can
// still return it after the parse.
void torvExtensionXmlDeinitialize(TorvParserRecord *parser, void *) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record != nullptr) {
        torv::builder::releaseIndexes(stateOf(record));
    }
}

void torvExtensionXmlElementBegin(TorvParserRecord *parser, void *, const char *name) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record != nullptr) {
        XmlBuild build = XmlBuild::of(record);
        build.elementBegin({name});
        // XmlBuild holds a copy of the current node, so the move has to be written back: for
        // "<a><b>" the second event finds a as the parent only because the first committed it.
        // When no element was made, the same node is written back.
        build.commit();
    }
}

void torvExtensionXmlElementEnd(TorvParserRecord *parser, void *, const char *name) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record != nullptr) {
        XmlBuild build = XmlBuild::of(record);
        // For "<a><b></a>" the end tag closes b and leaves a current. With no element open nothing
        // moves, so surplus end tags do no harm to the tree.
        build.elementEnd(name);
        build.commit();
    }
}

void torvExtensionXmlAttributeNew(TorvParserRecord *parser, void *, const char *name,
                                  const char *value) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record != nullptr) {
        // No commit here or for texts and comments: they leave the current node where it is, and
        // the instruction flag is changed through the state pointer, which needs no writing back.
        XmlBuild::of(record).attribute({name}, {value});
    }
}

void torvExtensionXmlTextNew(TorvParserRecord *parser, void *, const char *text) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record != nullptr) {
        XmlBuild::of(record).text({text});
    }
}

void torvExtensionXmlCommentNew(TorvParserRecord *parser, void *, const char *text) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record != nullptr) {
        XmlBuild::of(record).comment({text});
    }
}

// Replaces the whole set of options, keeping the low 32 bits of value; other parameters are
// ignored. The options are read at each text, so a change counts from the next one.
void torvExtensionXmlSetParam(TorvParserRecord *parser, void *, int32_t param, intptr_t value) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record != nullptr && param == TORV_XML_PARAM_OPTIONS) {
        stateOf(record)->xmlOptions = static_cast<uint32_t>(value);
    }
}

// For another parameter or a missing record *valueOut is left untouched, so a caller should set it
// beforehand.
void torvExtensionXmlGetParam(TorvParserRecord *parser, void *, int32_t param, intptr_t *valueOut) {
    XmlBuilderRecord *record = builderOf(parser);
    if (record != nullptr && param == TORV_XML_PARAM_OPTIONS && valueOut != nullptr) {
        *valueOut = static_cast<intptr_t>(stateOf(record)->xmlOptions);
    }
}

DomNodeRecord *torvExtensionXmlGetDocument(TorvParserRecord *parser) {
    // The type is tested before builderOf, whose cast would take another extension's record for an
    // XmlBuilderRecord.
    if (parser->extensionType != TORV_EXTENSION_XML) {
        return nullptr;
    }
    XmlBuilderRecord *record = builderOf(parser);
    return record != nullptr ? record->document : nullptr;
}

} // extern "C"
