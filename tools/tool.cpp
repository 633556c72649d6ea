/*
 * Takes one torv command from its arguments to an exit status. runTool answers help and version
 * requests itself and hands the rest to run, which sets up input and output and lets runCommand
 * pick the command's function. Failures travel as exceptions up to runTool, which turns them into
 * a message on standard error and status 2.
 */
#include "tool.h"

#include "command_line.h"
#include "commands.h"
#include "help_text.h"
#include "input_source.h"
#include "output_target.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>

#ifndef TORV_VERSION
// Has to be a string literal, because runTool joins it to its neighbours at compile time.
#define TORV_VERSION "unknown"
#endif

namespace torv_tool {

namespace {

// Kept apart from 1, which runSelect returns when nothing matched.
constexpr int kTrouble = 2;

int runCommand(const Request &request, InputSource &input, std::FILE *out) {
    switch (request.command) {
        case Command::tree:
            return runTree(request, input, out);
        case Command::events:
            return runEvents(request, input, out);
        case Command::format:
            return runFormat(request, input, out);
        case Command::find:
            return runFind(request, input, out);
        case Command::stats:
            return runStats(request, input, out);
        case Command::text:
            return runText(request, input, out);
        case Command::select:
            return request.stream ? runSelectStream(request, input, out)
                                  : runSelect(request, input, out);
        case Command::rewrite:
            return runRewrite(request, input, out);
    }
    // Reached only if command holds a value that none of the cases names.
    return kTrouble;
}

// An input that cannot be constructed throws before the output target exists. An exception from
// the command skips commit(), while a returned status of 1 still commits.
int run(const Request &request) {
    InputSource input(request.input);
    OutputTarget output(request.output);
    const int status = runCommand(request, input, output.stream());
    output.commit();
    return status;
}

// The text is buffered, so a failed write may show only at the flush; errno is cleared first so
// that an older error is not reported.
int writeToStandardOutput(const char *text) {
    errno = 0;
    std::fputs(text, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(),
                                "cannot write standard output");
    }
    return 0;
}

int report(const char *message) {
    std::fprintf(stderr, "torv: %s\n", message);
    return kTrouble;
}

} // namespace

int runTool(const std::vector<std::string> &args) {
    try {
        const Invocation invocation = parseCommandLine(args);
        switch (invocation.kind) {
            case Invocation::Kind::help:
                return writeToStandardOutput(helpText(invocation.helpFor));
            case Invocation::Kind::version:
                return writeToStandardOutput("torv " TORV_VERSION "\n");
            case Invocation::Kind::run:
                break;
        }
        return run(invocation.request);
    } catch (const std::bad_alloc &) {
        // This handler must come before the next one, since bad_alloc derives from std::exception.
        return report("out of memory");
    } catch (const std::exception &error) {
        return report(error.what());
    }
}

} // namespace torv_tool
