// Parsing the input into a tree as the request says: builder, options and allow-list, or the
// scripting flag and fragment context of the tree a browser builds.
#pragma once

#include "command_line.h"
#include "input_source.h"

#include <chrono>
#include <torv/torv.hpp>

namespace torv_tool {

struct ParsedDocument {
    torv::Parser parser; // owns the document
    torv::Node document;
    std::chrono::steady_clock::duration parseTime{}; // spent in the parser, not in reading
};

ParsedDocument parseDocument(const Request &request, InputSource &input);

} // namespace torv_tool
