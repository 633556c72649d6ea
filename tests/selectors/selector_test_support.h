// Helpers for the selector tests: a parsed document that owns its parser, and the matches of a
// selector as a line of labels (each element's id, or its name when it has none).
#pragma once

#include <string>
#include <torv/dom.h>
#include <torv/parser.h>
#include <torv/select.h>

namespace selector_test {

class ParsedDocument {
  public:
    ParsedDocument(const std::string &markup, int32_t extensionType);
    ~ParsedDocument();
    ParsedDocument(const ParsedDocument &) = delete;
    ParsedDocument &operator=(const ParsedDocument &) = delete;

    DomNodeRecord *document() const { return document_; }
    // The element whose id is given (searched in document order), or null.
    DomNodeRecord *byId(const std::string &id) const;

  private:
    TorvParserRecord parser_;
    DomNodeRecord *document_;
};

// The element's id, or its name when it has none.
std::string labelOf(const DomNodeRecord *element);

// The labels of the list's nodes, separated by single blanks.
std::string labelsOf(const DomNodeListRecord *list);

// domNodeSelectAll of the text from start as labels, or "error: <message>" when it does not
// compile.
std::string selectLabels(DomNodeRecord *start, const std::string &selector,
                         uint32_t options = DOM_SELECTOR_HTML);

// The message domSelectorNew gives for the text, or "compiles" when it is valid.
std::string compileMessage(const std::string &selector, uint32_t options = DOM_SELECTOR_HTML);

} // namespace selector_test
