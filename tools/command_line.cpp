/*
 * Turns the arguments after the program name into an Invocation: help, the version or a filled
 * Request. It reads them twice, because what an option means depends on a command that may stand
 * after it. outlineOf first finds the command's index and any call for help or the version;
 * CommandArguments then starts again from the first argument, skips that index and applies each
 * option by the command's rules. Options tied to a mode are noted while reading and judged in
 * check(), once the final mode is known. Problems in the arguments leave as UsageError.
 */
#include "command_line.h"

#include <array>
#include <string_view>
#include <utility>

namespace torv_tool {

namespace {

// Serves both directions: commandNamed goes from text to command, commandName back. The size must
// equal the number of entries: a larger one would add a pair with an empty name and the zero value
// Command::tree, so that an empty argument would name a command.
constexpr std::array<std::pair<std::string_view, Command>, 8> kCommands{{
    {"tree", Command::tree},
    {"events", Command::events},
    {"format", Command::format},
    {"find", Command::find},
    {"stats", Command::stats},
    {"text", Command::text},
    {"select", Command::select},
    {"rewrite", Command::rewrite},
}};

// Compares the whole name, case included, so "Tree" finds nothing. The callers turn the empty
// result into a UsageError that quotes what was typed.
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

bool isVersion(std::string_view arg) {
    return arg == "--version" || arg == "-V";
}

// A lone "-" is too short to be an option and so passes as a positional argument, the input that
// means standard input. "--" does count as one, so the loops over the arguments test for it
// separately.
bool isOption(std::string_view arg) {
    return arg.size() > 1 && arg[0] == '-';
}

// Options whose value is the next argument, so that it is not taken for the command.
bool takesNextArgument(std::string_view arg) {
    // Matches just the bare spelling. "--fragment=td" carries its value within itself, and
    // skipping the argument after it could skip the command.
    return arg == "-o" || arg == "--output" || arg == "--allow" || arg == "--attribute" ||
           arg == "--fragment";
}

// Whether some command knows the option, so that without a command it is not called unknown.
bool isKnownOption(std::string_view arg) {
    static constexpr std::array<std::string_view, 16> kKnown{"-h",
                                                             "--help",
                                                             "-V",
                                                             "--version",
                                                             "--html",
                                                             "--html5",
                                                             "--xml",
                                                             "-0",
                                                             "--null",
                                                             "--ignore-text",
                                                             "--ignore-blank-text",
                                                             "--ignore-comments",
                                                             "--ignore-elements",
                                                             "--text",
                                                             "--scripting",
                                                             "--html5lib-format"};
    for (std::string_view known : kKnown) {
        if (arg == known) {
            return true;
        }
    }
    // An option with a value is known in both spellings: "--allow" and "--allow=b,i" pass, but
    // "--allowed" does not, since the character after the name must be "=".
    for (std::string_view withValue : {"-o", "--output", "--allow", "--attribute", "--fragment"}) {
        if (arg == withValue || (arg.starts_with(withValue) && arg.size() > withValue.size() &&
                                 arg[withValue.size()] == '=')) {
            return true;
        }
    }
    return false;
}

// Whether --fragment can take the text as the name of its context element ("td", "svg path").
bool isFragmentContext(const std::string &context) {
    if (context.empty()) {
        return false;
    }
    // The parser is a temporary, made so that its own rules decide which names are valid; a
    // refusal arrives as std::invalid_argument and becomes false.
    try {
        torv::Parser(torv::Mode::html5).setFragmentContext(context);
    } catch (const std::invalid_argument &) {
        return false;
    }
    return true;
}

// The commands that write matches as records: one per line, or NUL-terminated with -0.
bool writesMatches(Command command) {
    return command == Command::find || command == Command::select;
}

// Splits at commas and drops empty names: "a,,b," gives "a" and "b", and an empty list gives no
// names. Blanks are kept as part of a name.
std::vector<std::string> splitList(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        if (!name.empty()) {
            names.emplace_back(name);
        }
        // Without a comma, substr above took the whole rest, so the list is emptied to end the
        // loop; comma + 1 would wrap around to 0 and repeat the same name forever.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return names;
}

// Where the command stands among the arguments, and whether help or the version was asked for.
struct Outline {
    std::optional<size_t> command; // index of the first argument that is not an option
    std::string unknownOption;     // the first option no command knows
    bool help = false;
    bool version = false;
};

// The first pass: it looks for the command without judging whether the options fit it. The first
// loop stops at the first argument that is neither an option nor an option's value; the second
// looks through what follows the command for help and version alone.
Outline outlineOf(const std::vector<std::string> &args) {
    Outline outline;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--") {
            // The argument after "--" is the command even if it begins with a dash. If "--" comes
            // last, the command stays empty.
            if (i + 1 < args.size()) {
                outline.command = i + 1;
            }
            break;
        }
        if (!isOption(arg)) {
            outline.command = i;
            break;
        }
        outline.help = outline.help || isHelp(arg);
        outline.version = outline.version || isVersion(arg);
        // Matters just when no command is found; otherwise the command's own rules decide about
        // the option while its request is read.
        if (outline.unknownOption.empty() && !isKnownOption(arg)) {
            outline.unknownOption = arg;
        }
        // Steps over the value: in "-o out.html tree" index 1 is skipped and index 2 becomes the
        // command. Without this, out.html would be taken for an unknown command.
        if (takesNextArgument(arg)) {
            ++i;
        }
    }
    // Help and the version may also follow the command.
    for (size_t i = outline.command ? *outline.command + 1 : args.size(); i < args.size(); ++i) {
        // What follows "--" is positional, so "tree -- --help" reads an input named --help instead
        // of showing help.
        if (args[i] == "--") {
            break;
        }
        outline.help = outline.help || isHelp(args[i]);
        outline.version = outline.version || isVersion(args[i]);
    }
    return outline;
}

// Walks the arguments of one command, wherever they stand, filling its request.
class CommandArguments {
  public:
    // Keeps a reference to args, which must outlive this object. The command is set first because
    // the option rules and the error messages depend on it.
    CommandArguments(Command command, const std::vector<std::string> &args, size_t commandIndex)
        : args_(args), commandIndex_(commandIndex) {
        request_.command = command;
    }

    // Call it once: it uses up the arguments and moves the request out. Options and positional
    // arguments may be mixed in any order, and an argument equal to the command's name is skipped
    // at the command's index alone, so "find find" looks for nodes named find.
    Request read() {
        bool optionsEnded = false;
        while (next_ < args_.size()) {
            // Advances before the argument is handled, so that next_ already points at a possible
            // value when value() or takeRewriteOption wants one.
            const size_t index = next_++;
            const std::string &arg = args_[index];
            if (index == commandIndex_) {
                continue;
            }
            // Tested before "--", so a second "--" is itself a positional argument.
            if (optionsEnded || !isOption(arg)) {
                takePositional(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else {
                takeOption(arg);
            }
        }
        // Comes after the loop because a later argument can still change the mode or supply the
        // missing name.
        check();
        return std::move(request_);
    }

  private:
    bool is(Command command) const { return request_.command == command; }

    [[noreturn]] void fail(const std::string &problem) const {
        throw UsageError(problem + " (see 'torv " + commandName(request_.command) + " --help')");
    }

    // The value of an option given as "--name VALUE" or "--name=VALUE".
    std::optional<std::string> value(const std::string &arg, std::string_view option) {
        // The next argument is taken as it is, even if it begins with a dash: "-o --xml" writes to
        // a file named --xml. Taking it moves next_ on, so read() does not see it again.
        if (arg == option) {
            if (next_ >= args_.size()) {
                fail("option '" + arg + "' needs a value");
            }
            return args_[next_++];
        }
        // The size test keeps the index of "=" within the string. "--output=" yields an empty
        // string, not nullopt, so callers that need some text check for it themselves.
        if (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 &&
            arg[option.size()] == '=') {
            return arg.substr(option.size() + 1);
        }
        return std::nullopt;
    }

    void takeOption(const std::string &arg) {
        // Options shared between commands are tried first, then those of the one command. An
        // option that its condition does not admit falls through, so "tree -0" ends as an unknown
        // option.
        if (std::optional<std::string> path = value(arg, "-o")) {
            setOutput(arg, *path);
        } else if (std::optional<std::string> path = value(arg, "--output")) {
            setOutput(arg, *path);
        } else if (arg == "--html" || arg == "--xml" || arg == "--html5") {
            takeMode(arg);
        } else if ((arg == "-0" || arg == "--null") && writesMatches(request_.command)) {
            request_.nulSeparated = true;
        } else if (!is(Command::events) && takeStandardTreeOption(arg)) {
            return;
        } else if (is(Command::format)) {
            takeFormatOption(arg);
        } else if (is(Command::select)) {
            takeSelectOption(arg);
        } else if (is(Command::rewrite)) {
            // next_ is already one past arg, as takeRewriteOption expects, and is passed by
            // reference so that the values it reads are skipped here too.
            takeRewriteOption(arg, args_, next_, request_);
        } else {
            fail("unknown option '" + arg + "'");
        }
    }

    // Events mode has no builder, so there --html and --xml are accepted and change nothing;
    // its events are those of torv's own parser, never the HTML standard's tokens.
    void takeMode(const std::string &arg) {
        // Repeating the same mode is accepted; two different ones are refused, whatever their
        // order.
        if (!modeOption_.empty() && modeOption_ != arg) {
            fail("options '" + modeOption_ + "' and '" + arg + "' exclude each other");
        }
        modeOption_ = arg;
        if (is(Command::events)) {
            if (arg == "--html5") {
                fail("option '--html5' does not apply: events shows the events of torv's own "
                     "parser");
            }
            return;
        }
        request_.mode = arg == "--html"    ? torv::Mode::html
                        : arg == "--html5" ? torv::Mode::html5
                                           : torv::Mode::xml;
    }

    // The options of the tree a browser builds; false for any other option.
    bool takeStandardTreeOption(const std::string &arg) {
        if (arg == "--scripting") {
            request_.scripting = true;
        } else if (arg == "--html5lib-format" && is(Command::tree)) {
            request_.html5libFormat = true;
        } else if (std::optional<std::string> context = value(arg, "--fragment")) {
            takeFragment(*context);
        } else {
            return false;
        }
        // Keeps the name without its value for the message in check(): "--fragment=td" is noted as
        // "--fragment". Without "=", find returns npos and the whole argument is kept.
        if (standardTreeOption_.empty()) {
            standardTreeOption_ = arg.substr(0, arg.find('='));
        }
        return true;
    }

    void takeFragment(const std::string &context) {
        if (!isFragmentContext(context)) {
            fail("option '--fragment' takes an element name, or svg or math and a name, not '" +
                 context + "'");
        }
        request_.fragment = context;
    }

    void takeFormatOption(const std::string &arg) {
        static constexpr std::array<std::pair<std::string_view, torv::HtmlOptions>, 4> kIgnores{{
            {"--ignore-text", torv::HtmlOptions::ignoreText},
            {"--ignore-blank-text", torv::HtmlOptions::ignoreBlankText},
            {"--ignore-comments", torv::HtmlOptions::ignoreComments},
            {"--ignore-elements", torv::HtmlOptions::ignoreElements},
        }};
        if (std::optional<std::string> list = value(arg, "--allow")) {
            // Tells an empty list from no list: "--allow=" sets this and leaves allowList empty. A
            // repeated --allow replaces the earlier names.
            request_.allowOnly = true;
            request_.allowList = splitList(*list);
            noteHtmlOnly("--allow");
            return;
        }
        for (const auto &[option, bit] : kIgnores) {
            if (arg == option) {
                // The bits add up, so several --ignore options can be given together.
                request_.options = request_.options | bit;
                noteHtmlOnly(std::string(option));
                return;
            }
        }
        fail("unknown option '" + arg + "'");
    }

    void takeSelectOption(const std::string &arg) {
        if (arg == "--text") {
            takeMatchPart(arg, MatchPart::text);
        } else if (arg == "--stream") {
            request_.stream = true;
        } else if (std::optional<std::string> name = value(arg, "--attribute")) {
            if (name->empty()) {
                fail("option '--attribute' needs a name");
            }
            // Passes the bare name instead of arg, so that "--attribute=href" and a later
            // "--attribute src" count as the same option. The last name wins.
            takeMatchPart("--attribute", MatchPart::attribute);
            request_.attribute = *name;
        } else {
            fail("unknown option '" + arg + "'");
        }
    }

    void takeMatchPart(const std::string &option, MatchPart part) {
        if (!matchPartOption_.empty() && matchPartOption_ != option) {
            fail("options '" + matchPartOption_ + "' and '" + option + "' exclude each other");
        }
        matchPartOption_ = option;
        request_.matchPart = part;
    }

    void setOutput(const std::string &option, const std::string &path) {
        if (path.empty()) {
            fail("option '" + option + "' needs a file name");
        }
        request_.output = path;
    }

    // Notes the option without judging it, since the mode may follow: "format --ignore-text
    // --html" is valid although the mode is still html5 when --ignore-text is read.
    void noteHtmlOnly(const std::string &option) {
        if (htmlOnlyOption_.empty()) {
            htmlOnlyOption_ = option;
        }
    }

    // find and select take their name or selector first and the input second; for the other
    // commands the first positional argument is the input. The flags, not empty strings, record
    // what was given, so an empty argument still fills its place.
    void takePositional(const std::string &arg) {
        if (is(Command::find) && !haveName_) {
            request_.name = arg;
            haveName_ = true;
        } else if (is(Command::select) && !haveName_) {
            request_.selector = arg;
            haveName_ = true;
        } else if (!haveInput_) {
            request_.input = arg;
            haveInput_ = true;
        } else {
            fail("unexpected argument '" + arg + "'");
        }
    }

    // Rules that involve more than one argument. The first one broken is reported, so a bad
    // selector comes before a mode that does not fit.
    void check() const {
        if (is(Command::find) && !haveName_) {
            fail("missing the NAME to find");
        }
        if (is(Command::select)) {
            checkSelector();
        }
        // Html5 is the default mode, so this fails just when --html or --xml was given.
        if ((is(Command::rewrite) || request_.stream) && request_.mode != torv::Mode::html5) {
            fail("a stream is read as a browser reads HTML: --html and --xml do not apply");
        }
        if ((is(Command::rewrite) || request_.stream) && !request_.fragment.empty()) {
            fail("option '--fragment' does not apply to a stream");
        }
        if (request_.mode == torv::Mode::xml && !htmlOnlyOption_.empty()) {
            fail("option '" + htmlOnlyOption_ + "' works only in HTML mode");
        }
        // Also reached when no mode was given: "format --ignore-text" alone is refused and needs
        // --html.
        if (request_.mode == torv::Mode::html5 && !htmlOnlyOption_.empty()) {
            fail("option '" + htmlOnlyOption_ +
                 "' works only with --html, the forgiving HTML builder");
        }
        if (request_.mode != torv::Mode::html5 && !standardTreeOption_.empty()) {
            fail("option '" + standardTreeOption_ + "' works only with --html5");
        }
    }

    // A selector that does not compile is reported before any input is read.
    void checkSelector() const {
        if (!haveName_) {
            fail("missing the SELECTOR to match");
        }
        try {
            if (request_.stream) {
                checkStreamSelector(request_.selector);
            } else {
                // Built just to see whether it compiles, then discarded. The mode is passed along,
                // and it is final by now because the arguments have all been read.
                const torv::Selector selector(request_.selector, request_.mode);
            }
        } catch (const torv::SelectorError &error) {
            // Both branches report a bad selector as SelectorError; it is rethrown as UsageError
            // so that it is handled like other problems with the arguments.
            throw UsageError(std::string("invalid selector: ") + error.what());
        }
    }

    const std::vector<std::string> &args_;
    size_t commandIndex_;
    // Index of the next unread argument; read(), value() and takeRewriteOption each move it
    // forward.
    size_t next_ = 0;
    Request request_;
    bool haveName_ = false;
    bool haveInput_ = false;
    std::string modeOption_;         // the --html or --xml given
    std::string htmlOnlyOption_;     // the first option given that only the HTML builder knows
    std::string standardTreeOption_; // the first option given that only --html5 knows
    std::string matchPartOption_;    // the --text or --attribute given
};

Invocation helpFor(std::optional<Command> command) {
    Invocation invocation;
    invocation.kind = Invocation::Kind::help;
    invocation.helpFor = command;
    return invocation;
}

Invocation version() {
    Invocation invocation;
    invocation.kind = Invocation::Kind::version;
    return invocation;
}

// "torv help" and "torv help COMMAND".
Invocation helpCommand(const std::vector<std::string> &args) {
    // The caller has checked that args[0] is "help", so there is at least one argument, and
    // args[2] is the first one too many.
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

} // namespace

// Returning data() as a C string works because the names in kCommands view whole string literals,
// which end in a NUL. A view of part of a longer string would break this.
const char *commandName(Command command) {
    for (const auto &[text, known] : kCommands) {
        if (known == command) {
            return text.data();
        }
    }
    return "";
}

// "help" is a command word just in first place; elsewhere it is an ordinary argument. Without a
// command, help comes before the version, and both before an unknown option.
Invocation parseCommandLine(const std::vector<std::string> &args) {
    if (!args.empty() && args[0] == "help") {
        return helpCommand(args);
    }
    const Outline outline = outlineOf(args);
    if (!outline.command) {
        if (outline.help) {
            return helpFor(std::nullopt);
        }
        if (outline.version) {
            return version();
        }
        if (!outline.unknownOption.empty()) {
            throw UsageError("unknown option '" + outline.unknownOption + "' (see 'torv --help')");
        }
        throw UsageError("missing command (see 'torv --help')");
    }
    const std::string &name = args[*outline.command];
    const std::optional<Command> command = commandNamed(name);
    if (!command) {
        throw UsageError("unknown command '" + name + "' (see 'torv --help')");
    }
    // Answered before the options are read, so "find --help" shows help instead of complaining
    // about the missing NAME.
    if (outline.help) {
        return helpFor(command);
    }
    if (outline.version) {
        return version();
    }
    Invocation invocation;
    // The kind is left at its default, run. The reader is a temporary used for this one call, so
    // its reference to args stays valid.
    invocation.request = CommandArguments(*command, args, *outline.command).read();
    return invocation;
}

} // namespace torv_tool
