// expat: the stream parser of choice for XML events.
#include "contender.h"

#include <climits>
#include <expat.h>

namespace torvbench {

namespace {

// Registered although they do nothing, so that expat has to prepare and deliver every event.
// XMLCALL gives them the calling convention that expat expects of its callbacks.
void XMLCALL onStart(void *, const XML_Char *, const XML_Char **) {}
void XMLCALL onEnd(void *, const XML_Char *) {}
void XMLCALL onText(void *, const XML_Char *, int) {}
void XMLCALL onComment(void *, const XML_Char *) {}

bool events(const Input &input) {
    if (input.bytes.size() > INT_MAX) {
        return false;
    }
    // A parser handles one document, so each call creates and frees its own, and that cost is part
    // of the measured time.
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) {
        return false;
    }
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    XML_SetCommentHandler(parser, onComment);
    // The final 1 marks this chunk as the last, so a document that ends too early is an error.
    bool ok = XML_Parse(parser, input.bytes.data(), static_cast<int>(input.bytes.size()), 1) ==
              XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

} // namespace

void addExpatContenders(Contenders &contenders) {
    contenders.push_back(
        {.library = "expat", .task = Task::Events, .kind = InputKind::Xml, .parseEvents = events});
}

} // namespace torvbench
