// The whole torv command: arguments in, exit status out.
#pragma once

#include <string>
#include <vector>

namespace torv_tool {

// Runs the command line given by the arguments after the program name; messages go to the
// standard error stream. Returns 0, 1 (find without a match) or 2 (trouble).
int runTool(const std::vector<std::string> &args);

} // namespace torv_tool
