// The tool's commands. Each reads its input, writes to out and returns the exit status.
#pragma once

#include "command_line.h"
#include "input_source.h"

#include <cstdio>

namespace torv_tool {

int runTree(const Request &request, InputSource &input, std::FILE *out);
int runEvents(const Request &request, InputSource &input, std::FILE *out);
int runFormat(const Request &request, InputSource &input, std::FILE *out);
int runFind(const Request &request, InputSource &input, std::FILE *out);
int runStats(const Request &request, InputSource &input, std::FILE *out);
int runText(const Request &request, InputSource &input, std::FILE *out);
int runSelect(const Request &request, InputSource &input, std::FILE *out);
int runSelectStream(const Request &request, InputSource &input, std::FILE *out);
int runRewrite(const Request &request, InputSource &input, std::FILE *out);

} // namespace torv_tool
