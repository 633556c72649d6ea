// Placeholder until the HTML tree builder lands: the constructor reports no builder.
#include <torv/parser.h>

extern "C" {

HtmlBuilderRecord *torvExtensionHtmlNew(TorvParserRecord *) { return nullptr; }

void torvExtensionHtmlDestroy(TorvParserRecord *parser, HtmlBuilderRecord *) {
    parser->userContext = nullptr;
}

DomNodeRecord *torvExtensionHtmlGetDocument(TorvParserRecord *) { return nullptr; }
}
