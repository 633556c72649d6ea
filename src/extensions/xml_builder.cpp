// Placeholder until the XML tree builder lands: the constructor reports no builder.
#include <torv/parser.h>

extern "C" {

XmlBuilderRecord *torvExtensionXmlNew(TorvParserRecord *) { return nullptr; }

void torvExtensionXmlDestroy(TorvParserRecord *, XmlBuilderRecord *) {}

DomNodeRecord *torvExtensionXmlGetDocument(TorvParserRecord *) { return nullptr; }
}
