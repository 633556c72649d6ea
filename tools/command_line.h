// What the command line asks for: a command with its options, the help text or the version.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <torv/torv.hpp>
#include <vector>

namespace torv_tool {

enum class Command { tree, events, format, find, stats, text, select, rewrite };

// What select writes of each match.
enum class MatchPart { markup, text, attribute };

// One action of torv rewrite, in the order given.
struct RewriteAction {
    enum class Kind {
        setAttribute,
        removeAttribute,
        rename,
        remove,
        unwrap,
        before,
        after,
        prepend,
        append,
        replaceText,
        replaceContent,
    };
    Kind kind;
    std::string selector;
    std::string name;  // the attribute, or the element's new name
    std::string value; // the attribute's value, or the text or markup inserted
};

// A problem with the arguments: reported in one line, exit status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Everything a command needs to run.
struct Request {
    Command command = Command::tree;
    torv::Mode mode = torv::Mode::html5; // --html5 (the default), --html or --xml
    torv::HtmlOptions options = torv::HtmlOptions::none;
    bool allowOnly = false;             // --allow was given
    std::vector<std::string> allowList; // its names, maybe none
    std::string name;                   // the node name that find looks for
    std::string selector;               // the CSS selector that select matches
    MatchPart matchPart = MatchPart::markup;
    std::string attribute;       // select --attribute: the attribute's name
    bool nulSeparated = false;   // -0: matches end in a NUL byte instead of a line break
    bool scripting = false;      // --scripting: the HTML standard's scripting flag
    std::string fragment;        // --fragment: the context element ("td", "svg path"), or none
    bool html5libFormat = false; // tree --html5lib-format
    bool stream = false;         // select --stream: matched as the input streams
    std::vector<RewriteAction> rewriteActions; // torv rewrite
    std::string input = "-";     // "-" is standard input
    std::string output = "-";    // "-" is standard output
};

struct Invocation {
    enum class Kind { run, help, version };
    Kind kind = Kind::run;
    std::optional<Command> helpFor; // help: the command it is for, or none for the tool
    Request request;
};

// Reads the arguments after the program name; options may stand before or after the command.
// Throws UsageError.
Invocation parseCommandLine(const std::vector<std::string> &args);

// The options of torv rewrite (rewrite_arguments.cpp): reads the action at args[next - 1]
// and its values, moving next past them. Throws UsageError.
void takeRewriteOption(const std::string &arg, const std::vector<std::string> &args, size_t &next,
                       Request &request);
// Throws torv::SelectorError when the selector is invalid or cannot be matched as the page
// streams (select_stream_command.cpp).
void checkStreamSelector(const std::string &selector);

// The command's name as typed on the command line.
const char *commandName(Command command);

} // namespace torv_tool
