/*
 * Feeds the input piece by piece to a parser set up for the requested mode, and returns that
 * parser together with the finished tree and the time spent parsing.
 */
#include "parsed_document.h"

namespace torv_tool {

namespace {

torv::Parser configuredParser(const Request &request) {
    torv::Parser parser(request.mode);
    if (request.mode == torv::Mode::html5) {
        parser.setScripting(request.scripting);
        parser.setFragmentContext(request.fragment);
    } else if (request.mode == torv::Mode::html) {
        parser.setOptions(request.options);
        if (request.allowOnly) {
            parser.setAllowedElements(request.allowList);
        }
    }
    return parser;
}

} // namespace

ParsedDocument parseDocument(const Request &request, InputSource &input) {
    // The parser travels with the document because it owns the nodes.
    ParsedDocument parsed{configuredParser(request), torv::Node(), {}};
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now();
    parsed.parser.begin();
    parsed.parseTime += Clock::now() - start;
    input.readPieces([&](std::string_view piece) {
        // The clock restarts for each piece, so the time readPieces spends fetching the next one
        // is not counted.
        start = Clock::now();
        parsed.parser.feed(piece);
        parsed.parseTime += Clock::now() - start;
    });
    start = Clock::now();
    parsed.document = parsed.parser.end();
    parsed.parseTime += Clock::now() - start;
    return parsed;
}

} // namespace torv_tool
