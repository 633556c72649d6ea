// The texts of --help.
#pragma once

#include "command_line.h"

#include <optional>

namespace torv_tool {

// The help of one command, or of the tool when there is none.
const char *helpText(std::optional<Command> command);

// The help of torv rewrite (rewrite_help.cpp).
const char *rewriteHelpText();

} // namespace torv_tool
