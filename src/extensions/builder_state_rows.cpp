/*
 * Uses the extension's type to reach the hidden state behind its record and hands out a field's
 * address.
 */
#include "builder_state_rows.h"

#include "builder_support.h"

namespace torv::builder {

TorvStateRow **stateRowsSlotOf(TorvParserRecord *parser) {
    if (parser->extension == nullptr) {
        return nullptr;
    }
    if (parser->extensionType == TORV_EXTENSION_XML) {
        // The cast must match the allocated record type, whose size decides where the state
        // begins.
        return &stateOf(static_cast<XmlBuilderRecord *>(parser->extension))->ownStateRows;
    }
    if (parser->extensionType == TORV_EXTENSION_HTML) {
        return &stateOf(static_cast<HtmlBuilderRecord *>(parser->extension))->ownStateRows;
    }
    return nullptr;
}

} // namespace torv::builder
