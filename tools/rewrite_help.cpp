/*
 * Holds the help page of torv rewrite as one constant string, covering the usage line, the
 * actions, the selectors a stream can decide and the options. It is plain text that nothing here
 * checks against the code, so a change to the actions in addAction has to be repeated in it by
 * hand.
 */
#include "help_text.h"

namespace torv_tool {

// Returns a pointer to a string literal, which lives as long as the program and must not be freed
// or modified.
const char *rewriteHelpText() {
    // In a raw string, quotes, backslashes and line breaks come out as typed. Only a closing
    // parenthesis directly followed by a double quote ends it, so the text must not contain that
    // pair; the reverse order, as after "of S", is harmless.
    return R"(Usage: torv rewrite [ACTION...] [--scripting] [-o FILE] [FILE]
Write the HTML page back out as it streams, with each ACTION applied to the elements its CSS
selector SEL matches; every byte no action changes is written as it came. Memory stays small
whatever the size of the page: a tag is held until its end, nothing more. Elements nest as a
browser nests them as far as a stream can tell (implied end tags of p, li, td, ...; raw text
in script, style, title, textarea; SVG and MathML). A changed start tag is written anew:
its name, each attribute as written or, when set, as name="value", one space apart.

Actions, applied in the order given, each as often as wanted:
  --set-attribute SEL NAME VALUE  set the attribute NAME to VALUE (added when missing)
  --remove-attribute SEL NAME     remove the attribute NAME
  --rename SEL NAME               rename the element, its start and end tag
  --remove SEL                    remove the element with its content
  --unwrap SEL                    remove the element's tags, keeping its content
  --before SEL HTML               insert HTML before the element
  --after SEL HTML                insert HTML after the element
  --prepend SEL HTML              insert HTML at the start of the element's content
  --append SEL HTML               insert HTML at the end of the element's content
  --replace-text SEL TEXT         replace the element's content with TEXT (escaped)
  --replace-content SEL HTML      replace the element's content with HTML
SEL is a CSS selector list that can be decided at the start tag: type, *, #id, .class,
[attr] and [attr=v] with ~= |= ^= $= *= and the i and s flags, the combinators blank > + ~,
and :root :first-child :nth-child() (with "of S") :first-of-type :nth-of-type() :not() :is()
:where() :lang() :link :checked :disabled :enabled. Those that need later content
(:last-child, :only-child, :empty, :has(), :nth-last-child(), ...) are refused, saying where.

Options:
  --scripting  read noscript as raw text, as a browser that runs scripts does
  -o FILE      write to FILE instead of standard output
)";
}

} // namespace torv_tool
