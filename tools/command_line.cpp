#include "command_line.h"

#include <array>
#include <string_view>
#include <utility>

namespace torv_tool {

namespace {

constexpr std::array<std::pair<std::string_view, Command>, 5> kCommands{{
    {"tree", Command::tree},
    {"events", Command::events},
    {"format", Command::format},
    {"find", Command::find},
    {"stats", Command::stats},
}};

std::optional<Command> commandNamed(std::string_view name) {
    for (const auto &[text, command] : kCommands) {
        if (text == name) {
            return command;
        }
    }
    return std::nullopt;
}

bool isHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

std::vector<std::string> splitList(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        if (!name.empty()) {
            names.emplace_back(name);
        }
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return names;
}

// Walks the arguments of one command, filling its request.
class CommandArguments {
  public:
    CommandArguments(Command command, const std::vector<std::string> &args, size_t first)
        : args_(args), next_(first) {
        request_.command = command;
    }

    Invocation read() {
        Invocation invocation;
        bool optionsEnded = false;
        while (next_ < args_.size()) {
            const std::string &arg = args_[next_++];
            if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
                takePositional(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else if (isHelp(arg)) {
                invocation.kind = Invocation::Kind::help;
                invocation.helpFor = request_.command;
                return invocation;
            } else {
                takeOption(arg);
            }
        }
        check();
        invocation.request = std::move(request_);
        return invocation;
    }

  private:
    bool is(Command command) const { return request_.command == command; }

    [[noreturn]] void fail(const std::string &problem) const {
        throw UsageError(problem + " (see 'torv " + commandName(request_.command) + " --help')");
    }

    // The value of an option given as "--name VALUE" or "--name=VALUE".
    std::optional<std::string> value(const std::string &arg, std::string_view option) {
        if (arg == option) {
            if (next_ >= args_.size()) {
                fail("option '" + arg + "' needs a value");
            }
            return args_[next_++];
        }
        if (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 &&
            arg[option.size()] == '=') {
            return arg.substr(option.size() + 1);
        }
        return std::nullopt;
    }

    void takeOption(const std::string &arg) {
        if (std::optional<std::string> path = value(arg, "-o")) {
            setOutput(arg, *path);
        } else if (std::optional<std::string> path = value(arg, "--output")) {
            setOutput(arg, *path);
        } else if (!is(Command::events) && (arg == "--html" || arg == "--xml")) {
            request_.mode = arg == "--html" ? torv::Mode::html : torv::Mode::xml;
        } else if (is(Command::format)) {
            takeFormatOption(arg);
        } else {
            fail("unknown option '" + arg + "'");
        }
    }

    void takeFormatOption(const std::string &arg) {
        static constexpr std::array<std::pair<std::string_view, torv::HtmlOptions>, 4> kIgnores{{
            {"--ignore-text", torv::HtmlOptions::ignoreText},
            {"--ignore-blank-text", torv::HtmlOptions::ignoreBlankText},
            {"--ignore-comments", torv::HtmlOptions::ignoreComments},
            {"--ignore-elements", torv::HtmlOptions::ignoreElements},
        }};
        if (std::optional<std::string> list = value(arg, "--allow")) {
            request_.allowOnly = true;
            request_.allowList = splitList(*list);
            noteHtmlOnly("--allow");
            return;
        }
        for (const auto &[option, bit] : kIgnores) {
            if (arg == option) {
                request_.options = request_.options | bit;
                noteHtmlOnly(std::string(option));
                return;
            }
        }
        fail("unknown option '" + arg + "'");
    }

    void setOutput(const std::string &option, const std::string &path) {
        if (path.empty()) {
            fail("option '" + option + "' needs a file name");
        }
        request_.output = path;
    }

    void noteHtmlOnly(const std::string &option) {
        if (htmlOnlyOption_.empty()) {
            htmlOnlyOption_ = option;
        }
    }

    void takePositional(const std::string &arg) {
        if (is(Command::find) && !haveName_) {
            request_.name = arg;
            haveName_ = true;
        } else if (!haveInput_) {
            request_.input = arg;
            haveInput_ = true;
        } else {
            fail("unexpected argument '" + arg + "'");
        }
    }

    void check() const {
        if (is(Command::find) && !haveName_) {
            fail("missing the NAME to find");
        }
        if (request_.mode == torv::Mode::xml && !htmlOnlyOption_.empty()) {
            fail("option '" + htmlOnlyOption_ + "' works only in HTML mode");
        }
    }

    const std::vector<std::string> &args_;
    size_t next_;
    Request request_;
    bool haveName_ = false;
    bool haveInput_ = false;
    std::string htmlOnlyOption_; // the first option given that only the HTML builder knows
};

Invocation helpFor(std::optional<Command> command) {
    Invocation invocation;
    invocation.kind = Invocation::Kind::help;
    invocation.helpFor = command;
    return invocation;
}

} // namespace

const char *commandName(Command command) {
    for (const auto &[text, known] : kCommands) {
        if (known == command) {
            return text.data();
        }
    }
    return "";
}

Invocation parseCommandLine(const std::vector<std::string> &args) {
    if (args.empty()) {
        throw UsageError("missing command (see 'torv --help')");
    }
    const std::string &first = args[0];
    if (isHelp(first)) {
        return helpFor(std::nullopt);
    }
    if (first == "--version" || first == "-V") {
        Invocation invocation;
        invocation.kind = Invocation::Kind::version;
        return invocation;
    }
    if (first == "help") {
        if (args.size() > 2) {
            throw UsageError("unexpected argument '" + args[2] + "' (see 'torv --help')");
        }
        if (args.size() == 1) {
            return helpFor(std::nullopt);
        }
        if (std::optional<Command> command = commandNamed(args[1])) {
            return helpFor(command);
        }
        throw UsageError("unknown command '" + args[1] + "' (see 'torv --help')");
    }
    std::optional<Command> command = commandNamed(first);
    if (!command) {
        const char *what = !first.empty() && first[0] == '-' ? "option" : "command";
        throw UsageError(std::string("unknown ") + what + " '" + first + "' (see 'torv --help')");
    }
    return CommandArguments(*command, args, 1).read();
}

} // namespace torv_tool
