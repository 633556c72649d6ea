// The lines of torv tree: one per node, indented by its depth, naming its type, name or value,
// attributes and marks.
#pragma once

#include <cstddef>
#include <string>
#include <torv/torv.hpp>

namespace torv_tool {

// Appends the node's line, without its line break, indented for depth.
void appendTreeLine(std::string &line, torv::Node node, size_t depth);

} // namespace torv_tool
