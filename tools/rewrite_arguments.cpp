// The actions of torv rewrite: each option takes a selector and up to two values.
#include "command_line.h"

#include <array>
#include <string_view>

namespace torv_tool {

namespace {

struct ActionOption {
    std::string_view option;
    RewriteAction::Kind kind;
    int values; // after the selector
};

constexpr std::array<ActionOption, 11> kActions{{
    {"--set-attribute", RewriteAction::Kind::setAttribute, 2},
    {"--remove-attribute", RewriteAction::Kind::removeAttribute, 1},
    {"--rename", RewriteAction::Kind::rename, 1},
    {"--remove", RewriteAction::Kind::remove, 0},
    {"--unwrap", RewriteAction::Kind::unwrap, 0},
    {"--before", RewriteAction::Kind::before, 1},
    {"--after", RewriteAction::Kind::after, 1},
    {"--prepend", RewriteAction::Kind::prepend, 1},
    {"--append", RewriteAction::Kind::append, 1},
    {"--replace-text", RewriteAction::Kind::replaceText, 1},
    {"--replace-content", RewriteAction::Kind::replaceContent, 1},
}};

// As this never returns, the code after a failed check can rely on the check having passed.
[[noreturn]] void fail(const std::string &problem) {
    throw UsageError(problem + " (see 'torv rewrite --help')");
}

} // namespace

// On entry next is the index of the selector, just after the option; on success it is left just
// after the last argument taken.
void takeRewriteOption(const std::string &arg, const std::vector<std::string> &args, size_t &next,
                       Request &request) {
    for (const ActionOption &action : kActions) {
        if (arg != action.option) {
            continue;
        }
        // Checked before anything is read from args. With next at 5 and two values, indexes 5 to 7
        // are used, so args must hold at least 8 entries.
        if (next + 1 + static_cast<size_t>(action.values) > args.size()) {
            fail("option '" + arg + "' needs " +
                 (action.values == 0   ? std::string("a selector")
                  : action.values == 1 ? std::string("a selector and a value")
                                       : std::string("a selector, a name and a value")));
        }
        RewriteAction taken{action.kind, args[next], "", ""};
        ++next;
        if (action.values == 2) {
            taken.name = args[next++];
            taken.value = args[next++];
        } else if (action.values == 1) {
            // A single value is a name for --remove-attribute and --rename, and content for the
            // others, so it goes into a different field of the action.
            const bool named = action.kind == RewriteAction::Kind::removeAttribute ||
                               action.kind == RewriteAction::Kind::rename;
            (named ? taken.name : taken.value) = args[next++];
        }
        // A selector that cannot be used is reported while the arguments are read, as a usage
        // error, and its action is not added to the request.
        try {
            checkStreamSelector(taken.selector);
        } catch (const torv::SelectorError &error) {
            throw UsageError(std::string("invalid selector: ") + error.what());
        }
        // Actions are kept in the order of the command line.
        request.rewriteActions.push_back(std::move(taken));
        return;
    }
    // Reached only when no entry of kActions has this spelling; a match returns or throws inside
    // the loop.
    fail("unknown option '" + arg + "'");
}

} // namespace torv_tool
