// tinyxml2: the small XML tree many projects embed.
#include "contender.h"

#include <tinyxml2.h>

namespace torvbench {

namespace {

void *tree(const Input &input) {
    auto *document = new tinyxml2::XMLDocument;
    if (document->Parse(input.bytes.data(), input.bytes.size()) != tinyxml2::XML_SUCCESS) {
        // A failed parse still leaves a document object to free; null then tells tryOnce that the
        // input was rejected.
        delete document;
        return nullptr;
    }
    return document;
}

void destroy(void *document) {
    // The cast must name the type that tree allocated, since deleting through a void pointer would
    // run no destructor.
    delete static_cast<tinyxml2::XMLDocument *>(document);
}

size_t write(void *document) {
    // Without a file the printer collects the text in its own memory, which is released when it
    // goes out of scope.
    tinyxml2::XMLPrinter printer(nullptr, true); // compact: no added whitespace
    static_cast<tinyxml2::XMLDocument *>(document)->Print(&printer);
    // CStrSize counts the terminating NUL: "<a/>" gives 5, and 4 is returned.
    return static_cast<size_t>(printer.CStrSize() - 1);
}

} // namespace

void addTinyxml2Contenders(Contenders &contenders) {
    addTreeContenders(contenders, "tinyxml2", InputKind::Xml, tree, destroy, write);
}

} // namespace torvbench
