// The texts of --help.
#pragma once

#include "command_line.h"

#include <optional>

namespace torv_tool {

// The help of one command, or of the tool when there is none.
const char *helpText(std::optional<Command> command);

} // namespace torv_tool
