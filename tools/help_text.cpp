#include "help_text.h"

namespace torv_tool {

namespace {

constexpr const char *kToolHelp = R"(Usage: torv COMMAND [OPTIONS] [FILE]
Read HTML or XML markup and show its tree, its events, its text or its markup written back out.

Commands:
  tree    the document tree, one node per line
  events  the parser's event stream, one event per line
  format  the document written back out as markup
  find    every node of a name, written out as markup
  stats   sizes and counts of the document and the parse time
  text    the document's text, character references decoded
  select  every element a CSS selector matches, as markup, text or an attribute's value
  rewrite change attributes, elements and text as the page streams, the rest byte for byte

FILE is read whole, of any size; without FILE, or when it is -, standard input is read.
Output goes to standard output, or with -o FILE to that file, which is replaced only when
everything was written. Options may stand before or after the command; after -- every
argument is a name or a file. --html and --xml exclude each other.

Options:
  -h, --help     show this help, or with a command, that command's help
  -V, --version  show the version

Exit status: 0 on success, 1 when find or select matches nothing, 2 on trouble.
Run 'torv COMMAND --help' for the options of a command.
)";

constexpr const char *kTreeHelp = R"(Usage: torv tree [--html|--xml] [-o FILE] [FILE]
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

Options:
  --html         build with the HTML builder, which repairs HTML habits (the default)
  --xml          build with the XML builder, which nests tags as they come
  -o FILE        write to FILE instead of standard output
)";

constexpr const char *kEventsHelp = R"(Usage: torv events [-o FILE] [FILE]
Show the event stream of a parser without a tree builder, one event per line: initialize,
elementBegin "NAME", elementEnd "NAME", attributeNew "NAME" "VALUE", textNew "TEXT",
commentNew "TEXT" and deinitialize. Texts are quoted; \" \\ \t \n \r and \xHH stand for bytes
that would not show, \u{HHHH} for characters that look blank. A text event comes before every
tag, and one more at the end for the text after the last tag when there is any.

Options:
  -o FILE        write to FILE instead of standard output
  --html, --xml  accepted and ignored: the events are the same for both, since no builder runs
)";

constexpr const char *kFormatHelp = R"(Usage: torv format [--html|--xml] [OPTIONS] [-o FILE] [FILE]
Parse the document and write it back out as markup: no declaration, nothing escaped, no
whitespace added except one line break at the end. The HTML builder's repairs show: elements
that need no end tag get none, end tags close what they should, stray end tags are gone.

Options:
  --html               build with the HTML builder (the default)
  --xml                build with the XML builder, which repairs nothing
  --allow LIST         allow only the elements named in the comma-separated LIST; the tags of
                       all others are written as text (&lt;name&gt;). Attributes are not
                       filtered, so this alone does not make hostile markup safe
  --ignore-text        drop all text
  --ignore-blank-text  drop text made only of blanks and line breaks
  --ignore-comments    drop comments
  --ignore-elements    drop all elements, keeping their text and comments
  -o FILE              write to FILE instead of standard output
The --allow and --ignore options need the HTML builder.
)";

constexpr const char *kFindHelp = R"(Usage: torv find NAME [--html|--xml] [-0] [-o FILE] [FILE]
Write out as markup every node named NAME (letter case ignored), one per line, in document
order; a node inside another match is written again on its own line. #text and #comment find
text and comment nodes. Exit status 1 when nothing matches.
So that every line holds one whole match, a backslash in a match is written \\, a line feed \n
and a carriage return \r. With -0 the matches are written as they are, each followed by a NUL
byte (for xargs -0, read -d '', sort -z).

Options:
  --html         build with the HTML builder (the default)
  --xml          build with the XML builder
  -0, --null     end each match with a NUL byte instead of a line break; escape nothing
  -o FILE        write to FILE instead of standard output
)";

constexpr const char *kStatsHelp = R"(Usage: torv stats [--html|--xml] [-o FILE] [FILE]
Show the input's size in bytes, the numbers of elements, attributes, text nodes and comments in
the tree, its depth (the most elements nested inside each other) and the time spent parsing.

Options:
  --html         build with the HTML builder (the default)
  --xml          build with the XML builder
  -o FILE        write to FILE instead of standard output
)";

constexpr const char *kTextHelp = R"(Usage: torv text [--html|--xml] [-o FILE] [FILE]
Write the text of the document: every text node in document order, comments and attributes
left out, with character references decoded into UTF-8 and a line break at the end unless the
text ends with one. HTML decodes its 2231 named references (the legacy ones such as &amp and
&copy also without ";") and numeric ones; XML knows only &lt; &gt; &amp; &apos; &quot; and
numeric references. Anything that is no reference stays as it is. Elements add no blanks, so
the text of <p>a</p><p>b</p> is "ab"; the text inside script and style counts like any other,
since the parser reads those elements as it reads the rest.

Options:
  --html         build with the HTML builder and decode by HTML's rules (the default)
  --xml          build with the XML builder and decode by XML's rules
  -o FILE        write to FILE instead of standard output
)";

constexpr const char *kSelectHelp =
    R"(Usage: torv select SELECTOR [--html|--xml|--stream] [--text|--attribute NAME] [-0] [-o FILE] [FILE]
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
lang, rel and the like in any case). Quote it for the shell.
Lines are escaped as find escapes them: a backslash is written \\, a line feed \n and a
carriage return \r. With -0 each record is written as it is, followed by a NUL byte.

Options:
  --html            build with the HTML builder; values decode by HTML's rules (the default)
  --xml             build with the XML builder; values decode by XML's rules
  --stream          match as the input streams, without a tree, in memory that does not grow
                    with the page: the selectors 'torv rewrite --help' lists; the markup of a
                    match is its bytes as the page has them
  --text            write the text of each match instead of its markup
  --attribute NAME  write the value of the attribute NAME of each match that has it
  -0, --null        end each record with a NUL byte instead of a line break; escape nothing
  -o FILE           write to FILE instead of standard output
)";

} // namespace

const char *helpText(std::optional<Command> command) {
    if (!command) {
        return kToolHelp;
    }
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
        case Command::rewrite:
            return rewriteHelpText();
    }
    return kToolHelp;
}

} // namespace torv_tool
