/*
 * Chooses the usage text for a command, or for the whole tool when no command is given. The texts
 * are constants built into the program, so picking one copies nothing and keeps no state; rewrite
 * alone gets its text from another function. The options shared by the tree-building commands come
 * from one macro, which the compiler joins with the literals around it, so a change there shows in
 * six texts at once. Nothing ties the wording to the option parsing or to what the commands do, so
 * a change in either has to be carried over here by hand.
 */
#include "help_text.h"

namespace torv_tool {

namespace {

// The raw literal keeps blanks and line breaks as typed, so the columns here are the columns on
// the screen. The text starts right after the opening parenthesis, because a line break there
// would print an empty first line. The first closing parenthesis directly followed by a double
// quote ends the literal, so the wording must not contain that pair. A new command needs a line in
// this list as well as a case in helpText.
constexpr const char *kToolHelp = R"(Usage: torv COMMAND [OPTIONS] [FILE]
Read HTML or XML markup and show its tree, its events, its text or its markup written back out.

Commands:
  tree    the document tree, one node per line
  events  the parser's event stream, one event per line
  format  the document written back out as markup
  find    every node of a name, written out as markup
  stats   sizes and counts of the document and the parse time
  text    the text a reader sees, or every text with character references decoded
  select  every element a CSS selector matches, as markup, text or an attribute's value
  rewrite change attributes, elements and text as the page streams, the rest byte for byte

HTML is parsed as a browser parses it (--html5, the default: the HTML standard's parsing
algorithm, which adds html, head and body, closes and moves elements as a browser does and
reads scripts as text); --html selects torv's forgiving HTML builder, which keeps the markup
as written and repairs only a few habits, and --xml the XML builder. --html5, --html and
--xml exclude each other; --scripting and --fragment CONTEXT go with --html5.
FILE is read whole, of any size; without FILE, or when it is -, standard input is read.
Output goes to standard output, or with -o FILE to that file, which is replaced only when
everything was written. Options may stand before or after the command; after -- every
argument is a name or a file.

Options:
  -h, --help     show this help, or with a command, that command's help
  -V, --version  show the version

Exit status: 0 on success, 1 when find or select matches nothing, 2 on trouble.
Run 'torv COMMAND --help' for the options of a command.
)";

// The options of every command that builds a tree, after --html5, --html and --xml.
#define TORV_STANDARD_TREE_OPTIONS                                                                 \
    "  --scripting          parse as a browser that runs scripts does: noscript holds text\n"      \
    "  --fragment CONTEXT   parse the input as the contents of a CONTEXT element, as innerHTML\n"  \
    "                       does: div, td, select, textarea..., or svg NAME or math NAME for an\n" \
    "                       SVG or MathML element (svg path, math mi)\n"

// Adjacent literals are joined without anything between them. The macro's pieces are ordinary
// literals that end each line with an explicit \n, so the raw piece before it has to end with a
// line break and the one after it has to begin with the two blanks of an option line. Descriptions
// start after 23 characters, in the macro as here: for --html5 that is 2 blanks, 7 characters and
// 14 blanks. The \t and \xHH in the description reach the reader as typed only because they stand
// in a raw piece; in the macro they would need doubled backslashes.
constexpr const char *kTreeHelp =
    R"(Usage: torv tree [--html5|--html|--xml] [--scripting] [--fragment CONTEXT]
                 [--html5lib-format] [-o FILE] [FILE]
Show the document tree, one node per line, indented two blanks per level of depth:
  document [NAME="VALUE"...] [{FLAGS}]
  element NAME [NAME="VALUE"...] [{FLAGS}]
  text "VALUE"
  comment "VALUE"
and in the tree a browser builds also
  doctype NAME publicId="ID" systemId="ID"
  fragment [{template-content}]   (a template's contents, its only child)
FLAGS are the HTML builder's marks autoclose (never gets an end tag), closed (an end tag
arrived while an inner element was open) and escaped (refused by an allow-list); in the tree a
browser builds, svg or math on the elements of those namespaces, and quirks, limited-quirks
or scripting on the document, as its DOCTYPE and the parse decided. Names that hold blanks,
quotes or other special bytes are quoted like values. In quoted texts \" \\ \t \n \r and
\xHH stand for bytes that would not show, \u{HHHH} for characters that look blank.
Below depth 40 the indentation stops growing and each line starts with [depth N].
With --html5lib-format the tree a browser builds is shown as the html5lib tree-construction
tests write it, to compare with them or with a browser: a line "| " and two blanks per level
for each node, <name> (<svg name>, <math name>) with its attributes sorted on the lines below
it, "text" with nothing escaped, <!-- comment -->, <!DOCTYPE name "public" "system">, and
"content" above a template's contents.

Options:
  --html5              build the tree a browser builds, by the HTML standard's algorithm (the
                       default)
  --html               build with torv's forgiving HTML builder, which repairs a few HTML habits
  --xml                build with the XML builder, which nests tags as they come
)" TORV_STANDARD_TREE_OPTIONS R"(  --html5lib-format    show the tree in the html5lib tests' format
  -o FILE              write to FILE instead of standard output
--scripting, --fragment and --html5lib-format need --html5.
)";

// One raw literal without the shared macro, since no builder runs for this command and --scripting
// and --fragment have nothing to act on. Its descriptions therefore line up by themselves, after
// 17 characters instead of 23. Pulling the macro in here would offer options that concern only a
// tree and break that alignment.
constexpr const char *kEventsHelp = R"(Usage: torv events [-o FILE] [FILE]
Show the event stream of a parser without a tree builder, one event per line: initialize,
elementBegin "NAME", elementEnd "NAME", attributeNew "NAME" "VALUE", textNew "TEXT",
commentNew "TEXT" and deinitialize. Texts are quoted; \" \\ \t \n \r and \xHH stand for bytes
that would not show, \u{HHHH} for characters that look blank. A text event comes before every
tag, and one more at the end for the text after the last tag when there is any.
These are the events of torv's own parser, the same for HTML and XML; the tokens of the HTML
standard's tokenizer, which --html5 builds its tree from, are not shown.

Options:
  -o FILE        write to FILE instead of standard output
  --html, --xml  accepted and ignored: the events are the same for both, since no builder runs
)";

// The remarks about the end of the output follow runFormat: in html5 mode it returns right after
// serializing, while the other modes add a line break when the last thing written is not one. A
// document without any child gets none in either case. The closing sentence about which options
// need which mode matches configuredParser, which hands the allow-list and the ignore options to
// the parser only in html mode, and the scripting flag and fragment context only in html5 mode.
// Moving an option to another mode means changing both places.
constexpr const char *kFormatHelp =
    R"(Usage: torv format [--html5|--html|--xml] [OPTIONS] [-o FILE] [FILE]
Parse the document and write it back out as markup.
With --html5 (the default) the tree a browser builds is written as a browser serializes it:
html, head and body present, every element closed where the tree closes it (void elements
such as br and img without an end tag), &, <, > and no-break spaces escaped in texts and &, "
and no-break spaces in values, every value quoted, and the text of script and style as it is,
so a browser shows the output as it showed the input and builds the same tree from it. Nothing
is added, not even a line break at the end, which would join the body when read again.
With --html and --xml: no declaration, nothing escaped, no whitespace added except one line
break at the end unless the output ends with one. The HTML builder's repairs show: elements
that need no end tag get none, end tags close what they should, stray end tags are gone.

Options:
  --html5              build the tree a browser builds (the default)
  --html               build with torv's forgiving HTML builder, which keeps the markup as
                       written
  --xml                build with the XML builder, which repairs nothing
)" TORV_STANDARD_TREE_OPTIONS
    R"(  --allow LIST         allow only the elements named in the comma-separated LIST; the tags of
                       all others are written as text (&lt;name&gt;). Attributes are not
                       filtered, so this alone does not make hostile markup safe
  --ignore-text        drop all text
  --ignore-blank-text  drop text made only of blanks and line breaks
  --ignore-comments    drop comments
  --ignore-elements    drop all elements, keeping their text and comments
  -o FILE              write to FILE instead of standard output
The --allow and --ignore options need --html; --scripting and --fragment need --html5.
)";

// The two descriptions of name matching stand for two code paths in runFind: html5 mode walks the
// tree with its own comparison, and the other modes call findAll. In html5 mode the walk also
// passes over the DOCTYPE, so a search for html gives the element and not the declaration of the
// same name. The escapes named here are those of MatchWriter, and select's help refers to them, so
// a change to the record format touches both texts.
constexpr const char *kFindHelp =
    R"(Usage: torv find NAME [--html5|--html|--xml] [-0] [-o FILE] [FILE]
Write out as markup every node named NAME, one per line, in document order; a node inside
another match is written again on its own line. #text and #comment find text and comment
nodes. Exit status 1 when nothing matches.
With --html5 (the default) names compare as a browser's getElementsByTagName compares them:
an HTML element's without regard to letter case, an SVG or MathML element's exactly as the
tree holds it (foreignObject, not foreignobject); a template's contents are not searched.
With --html and --xml letter case is ignored for every name.
So that every line holds one whole match, a backslash in a match is written \\, a line feed \n
and a carriage return \r. With -0 the matches are written as they are, each followed by a NUL
byte (for xargs -0, read -d '', sort -z).

Options:
  --html5              build the tree a browser builds (the default)
  --html               build with torv's forgiving HTML builder
  --xml                build with the XML builder
)" TORV_STANDARD_TREE_OPTIONS
    R"(  -0, --null           end each match with a NUL byte instead of a line break; escape nothing
  -o FILE              write to FILE instead of standard output
)";

// The time spent parsing leaves out waiting for input: parseDocument adds up only the spans inside
// the parser, so a slow pipe does not raise the figure. The usage line stays short, and the macro
// supplies --scripting and --fragment in the option list below it.
constexpr const char *kStatsHelp = R"(Usage: torv stats [--html5|--html|--xml] [-o FILE] [FILE]
Show the input's size in bytes, the numbers of elements, attributes, text nodes and comments in
the tree, its depth (the most elements nested inside each other) and the time spent parsing.
With --html5 also the encoding the document declares (a byte order mark, <meta charset> or
<meta http-equiv=Content-Type>), or none; the input is read as UTF-8 whatever it declares.

Options:
  --html5              build the tree a browser builds (the default)
  --html               build with torv's forgiving HTML builder
  --xml                build with the XML builder
)" TORV_STANDARD_TREE_OPTIONS R"(  -o FILE              write to FILE instead of standard output
)";

// The text describes two different results, one for html5 mode and one for the other two, so an
// edit has to go to the right half. For the input with two paragraphs used as the example, the
// second half promises ab on one line, while the rules of the first put each p on lines of its
// own. The quoted semicolon before a closing parenthesis is harmless in the raw literal: there the
// quote comes first, and only a parenthesis followed by a quote ends it.
constexpr const char *kTextHelp = R"(Usage: torv text [--html5|--html|--xml] [-o FILE] [FILE]
Write the text of the document, with a line break at the end unless it ends with one.
With --html5 (the default), the text a reader sees, as a browser's innerText gives it for the
page without style sheets, character references decoded by the parser:
  - left out with all they hold: comments, the head (title included), script, style,
    template, iframe, noembed, noframes, datalist, audio, video, embed, the other elements a
    page does not show, noscript with --scripting, every element with a hidden attribute, a
    dialog without open, and all of a details without open but its first summary;
  - blanks (spaces, tabs, line breaks) collapse into one space, and none starts or ends a
    line; inside pre, textarea, listing, plaintext and xmp every blank and line break stays;
  - br is a line break; blocks stand on lines of their own (div, li, ul, ol, dl, dt, dd,
    h1-h6, table, caption, tr, pre, blockquote, section, article, header, footer, nav, main,
    form, fieldset, hr, option...), and p has an empty line before and after it;
  - the cells of a table row (td, th) are separated by a tab.
With --html and --xml, every text node in document order, comments and attributes left out,
with character references decoded into UTF-8. HTML decodes its 2231 named references (the
legacy ones such as &amp and &copy also without ";") and numeric ones; XML knows only &lt; &gt;
&amp; &apos; &quot; and numeric references. Anything that is no reference stays as it is.
Elements add no blanks, so the text of <p>a</p><p>b</p> is "ab"; the text inside script and
style counts like any other, since those parsers read those elements as they read the rest.

Options:
  --html5              build the tree a browser builds (the default)
  --html               build with torv's forgiving HTML builder and decode by HTML's rules
  --xml                build with the XML builder and decode by XML's rules
)" TORV_STANDARD_TREE_OPTIONS R"(  -o FILE              write to FILE instead of standard output
)";

// The sample selectors stand in single quotes, which suits the shell and also the raw literal: the
// last sample ends in two closing parentheses, and a double quote after them would end the text in
// the middle. For --stream the supported selectors are not listed but left to rewrite's help, so
// that list has to stay there. This is the last text that uses the shared option macro, which is
// undefined right below; a new text that needs it has to go above that point.
constexpr const char *kSelectHelp =
    R"(Usage: torv select SELECTOR [--html5|--html|--xml|--stream] [--text|--attribute NAME] [-0]
                   [-o FILE] [FILE]
Write out every element the CSS SELECTOR matches, in document order, one per line: as markup,
with --text as its text, or with --attribute NAME as the value of that attribute (elements
without it are left out). Texts and values have their character references decoded. An
element inside another match is written again on its own line. Exit status 1 when nothing is
written, 2 for an invalid selector (the message says where and why).
SELECTOR is a CSS selector list, such as 'a[href^=http]', 'div.note > p:first-of-type, h2 + p'
or 'li:nth-child(2n+1 of :not(.hidden))': type, *, #id, .class, [attr] and [attr=v] with ~= |=
^= $= *= and the i and s flags, the combinators blank > + ~, and :root :empty :first-child
:last-child :only-child :first-of-type :last-of-type :only-of-type :nth-child() :nth-last-child()
:nth-of-type() :nth-last-of-type() :not() :is() :where() :has() :scope :lang() :link :checked
:disabled :enabled. Names compare without regard to letter case, values exactly (HTML's type,
lang, rel and the like in any case); with --html5 SVG and MathML names as written
(foreignObject, viewBox), :root is html, and a template's contents are not searched. Quote it
for the shell.
Lines are escaped as find escapes them: a backslash is written \\, a line feed \n and a
carriage return \r. With -0 each record is written as it is, followed by a NUL byte.

Options:
  --html5              build the tree a browser builds (the default)
  --html               build with torv's forgiving HTML builder; values decode by HTML's rules
  --xml                build with the XML builder; values decode by XML's rules
)" TORV_STANDARD_TREE_OPTIONS
    R"(  --stream             match as the input streams, without a tree, in memory that does not
                       grow with the page: the selectors 'torv rewrite --help' lists; the
                       markup of a match is its bytes as the page has them
  --text               write the text of each match instead of its markup
  --attribute NAME     write the value of the attribute NAME of each match that has it
  -0, --null           end each record with a NUL byte instead of a line break; escape nothing
  -o FILE              write to FILE instead of standard output
)";

#undef TORV_STANDARD_TREE_OPTIONS

} // namespace

// The result points to a string constant for each text held here, so it stays valid for the whole
// run and the caller must not free it.
const char *helpText(std::optional<Command> command) {
    // Tested before the switch because reading an empty optional through * is undefined behaviour.
    if (!command) {
        return kToolHelp;
    }
    // There is no default label, so a compiler that checks enum switches can warn when a new
    // Command has no case.
    switch (*command) {
        case Command::tree:
            return kTreeHelp;
        case Command::events:
            return kEventsHelp;
        case Command::format:
            return kFormatHelp;
        case Command::find:
            return kFindHelp;
        case Command::stats:
            return kStatsHelp;
        case Command::text:
            return kTextHelp;
        case Command::select:
            return kSelectHelp;
        // The one case answered by a call, since this text is kept apart from the constants above;
        // it does not share their option macro.
        case Command::rewrite:
            return rewriteHelpText();
    }
    // Reached only by a value that no case handles. The general help then stands in, where running
    // off the end of a function that returns a value would be undefined behaviour.
    return kToolHelp;
}

} // namespace torv_tool
