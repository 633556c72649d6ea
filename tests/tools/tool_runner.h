// Runs the built torv command as a child process with given arguments and standard input.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace torv_tool_test {

struct ToolRun {
    int status = -1; // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Runs torv with the arguments (program name not included), feeding input on standard input.
ToolRun runTool(const std::vector<std::string> &args, const std::string &input = "");

// A call, its standard input, and what it must write on standard output and exit with.
struct OutputCase {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    int status;
};

void expectOutputs(std::span<const OutputCase> cases);

// A call the command refuses, and the message of its one line on standard error.
struct UsageCase {
    std::vector<std::string> args;
    std::string message;
};

// Each call, given "<p>" on standard input, exits with status 2, writes "torv: " and its message
// on standard error and nothing on standard output.
void expectUsageErrors(std::span<const UsageCase> cases);

// A fresh directory for one test's files, removed with everything in it at destruction.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;
    ~ScratchDirectory();

    std::string path(const std::string &name) const { return path_ + "/" + name; }
    // Writes a file in the directory and returns its path.
    std::string write(const std::string &name, const std::string &bytes) const;
    // The names in the directory, sorted.
    std::vector<std::string> names() const;

  private:
    std::string path_;
};

std::string readFile(const std::string &path);

} // namespace torv_tool_test
