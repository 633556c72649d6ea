/*
 * Runs the torv binary at TORV_TOOL_PATH once per call and hands back its exit status and what it
 * wrote. runTool puts the input in a scratch file, binds the child's three standard streams to
 * files in that directory, waits for the child to end, and reads the results before the directory
 * is removed. The two table helpers pass each row through runTool and check it with non-fatal
 * expectations, so one bad row does not hide the rows after it.
 */
#include "tool_runner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace torv_tool_test {

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "torv-tool-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated buffer.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch directory";
    }
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::write(const std::string &name, const std::string &bytes) const {
    const std::string file = path(name);
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

std::vector<std::string> ScratchDirectory::names() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::string &path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

ToolRun runTool(const std::vector<std::string> &args, const std::string &input) {
    ScratchDirectory scratch;
    const std::string in = scratch.write("stdin", input);
    const std::string out = scratch.path("stdout");
    const std::string err = scratch.path("stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With files instead of pipes, a child that writes megabytes cannot block on a full pipe while
    // the parent sits in waitpid.
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> argv{TORV_TOOL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char *> pointers;
    // The pointers lead into argv's own strings, so they are taken only once argv has its final
    // size; later growth would move the strings.
    for (std::string &arg : argv) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);

    ToolRun run;
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, TORV_TOOL_PATH, &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << TORV_TOOL_PATH;
        return run;
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status and gives -1, which equals no status the tables
    // expect.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

void expectOutputs(std::span<const OutputCase> cases) {
    for (const OutputCase &c : cases) {
        const auto run = runTool(c.args, c.input);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.input << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[0] << " " << c.input;
    }
}

void expectUsageErrors(std::span<const UsageCase> cases) {
    for (const UsageCase &c : cases) {
        const auto run = runTool(c.args, "<p>");
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.err, "torv: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

} // namespace torv_tool_test
