/*
 * torv text: character references decoded into UTF-8, text escaped for
 * markup, the text content of a node, and the text a reader sees on a page.
 *
 * The parser and the tree keep text as it came: "&amp;" stays five bytes in
 * every node value and attribute value (in the trees of torv/parser.h; the
 * HTML standard's parser of torv/html5.h stores characters instead). torvTextDecode turns the references in
 * such a text into the characters they stand for, as HTML or XML reads them;
 * torvTextContent gathers the text below a node, decoded or not.
 *
 * The serializer writes values byte for byte. To put text of your own into a
 * tree so that it reads back the same after the markup is written and parsed
 * again, store torvTextEscape(text) as a text node's value (or
 * torvTextEscapeAttribute(value) as an attribute's value) and decode what the
 * parse gives with torvTextDecode: decoding what was escaped gives the
 * original bytes in every mode.
 *
 * Every function returns a new NUL-terminated string that the caller releases
 * with free, and null only when memory is short. Texts are given with a
 * length and may hold any bytes, NUL included (the result then holds them too,
 * so use its length); a null text counts as empty. Nothing is kept between
 * calls, and the functions may run on different threads at once.
 */
#ifndef TORV_TEXT_H
#define TORV_TEXT_H

#include <stddef.h>
#include <stdint.h>
#include <torv/dom.h>
#include <torv/export.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * How references are read. Anything that is not a reference under the mode's
 * rules stays as it is, "&" included.
 *
 * TORV_TEXT_HTML, for text content: the 2231 named references of HTML, with
 * names compared by case ("&Amp;" is no reference); the longest name wins, and
 * the 106 legacy names (such as "&amp", "&lt", "&copy", "&eacute") also count
 * without their ";", so "&notit;" gives the "not" sign and "it;". Numeric
 * references in decimal ("&#233;") or hexadecimal ("&#xE9;", "&#XE9;"), the
 * ";" optional; 0, surrogates (0xD800 to 0xDFFF) and values past 0x10FFFF give
 * U+FFFD, and 0x80 to 0x9F give the characters Windows-1252 has there
 * ("&#150;" is an en dash).
 *
 * TORV_TEXT_HTML_ATTRIBUTE, for attribute values: the same, except that a
 * legacy name without ";" followed by "=" or a letter or digit stays as it
 * is, so "?a=1&copy=2" keeps its "&copy".
 *
 * TORV_TEXT_XML: only "&lt;", "&gt;", "&amp;", "&apos;" and "&quot;", and
 * numeric references "&#233;" and "&#xe9;" (lower-case x), each with its ";";
 * 0, surrogates and values past 0x10FFFF give U+FFFD, all others their own
 * code point.
 *
 * TORV_TEXT_RAW: nothing is decoded (torvTextDecode copies the text).
 *
 * Any other number reads as TORV_TEXT_HTML.
 */
#define TORV_TEXT_HTML 0
#define TORV_TEXT_HTML_ATTRIBUTE 1
#define TORV_TEXT_XML 2
#define TORV_TEXT_RAW 3

/* Decodes the character references in text[0..length) into a new
 * NUL-terminated UTF-8 string (malloc; the caller frees it) and stores its
 * length through decodedLength when that is not null. Reads nothing past
 * text + length. Returns null only when memory is short. */
TORV_API char *torvTextDecode(const char *text, size_t length, int32_t mode, size_t *decodedLength);

/* text[0..length) with "&", "<" and ">" written as "&amp;", "&lt;" and
 * "&gt;": safe as the value of a text node. The new string's length goes
 * through escapedLength when that is not null. Null only when memory is
 * short. */
TORV_API char *torvTextEscape(const char *text, size_t length, size_t *escapedLength);

/* The same, with '"' also written as "&quot;": safe as an attribute value,
 * which the serializer then puts between double quotes. */
TORV_API char *torvTextEscapeAttribute(const char *text, size_t length, size_t *escapedLength);

/* The values of the text nodes below node, node itself included, joined in
 * document order into a new string (the caller frees it), each decoded by
 * mode (TORV_TEXT_RAW: as stored); each text node is decoded on its own, so
 * no reference spans two of them. A text node with DOM_NODE_FLAG_STANDARD_TREE
 * (torv/html5.h) holds characters, decoded once by the parser, and is taken
 * as stored in every mode: "&amp;lt;" in the markup reads as "&lt;". Comments, attributes and the node's
 * following siblings are left out. The length goes through length when that
 * is not null. A null node gives the empty string.
 * Any depth of tree works: the walk does not recurse. Null only when memory is
 * short. */
TORV_API char *torvTextContent(const DomNodeRecord *node, int32_t mode, size_t *length);

/* The text a reader sees on the page below node, node itself included, as a
 * browser's innerText gives it for a page laid out without style sheets (the
 * HTML standard's default rendering), into a new string (the caller frees it);
 * the length goes through length when that is not null:
 * - Left out, with all they hold: comments, attributes and DOCTYPEs; head
 *   (with title, meta, link, style and script: a reader sees the title in the
 *   window's tab, not in the page), title, script, style, template (and its
 *   contents), iframe, noembed, noframes, datalist, area, base, link, meta,
 *   param, source, track, rp, audio, video and embed; noscript when the
 *   document was parsed with scripting on (DOM_NODE_FLAG_SCRIPTING); every
 *   element with a hidden attribute, a dialog without open, and of a details
 *   without open all but its first summary; in SVG and MathML script, style,
 *   title, desc, annotation and annotation-xml.
 * - Blanks (space, tab, line feed, carriage return, form feed) collapse as
 *   CSS "white-space: normal" lays out text: a run of them, across elements
 *   too, is one space, and there is none at the start or end of a line.
 *   Inside pre, listing, plaintext, xmp and textarea texts keep every blank
 *   and line break (also when node is inside one of them).
 * - Line breaks: br gives one. These blocks stand on lines of their own:
 *   html, body, address, article, aside, blockquote, center, details, dialog,
 *   dd, dir, div, dl, dt, fieldset, figcaption, figure, footer, form,
 *   frameset, h1 to h6, header, hgroup, hr, legend, li, listing, main, menu,
 *   nav, ol, optgroup, option, plaintext, pre, search, section, summary,
 *   table, caption, thead, tbody, tfoot, tr, ul and xmp; p has an empty line
 *   before and after it. Where blocks meet, the most line breaks any of them
 *   asks for are written once; there are none at the start or end.
 * - The cells of a table row (td, th) are separated by a tab.
 * Other elements flow with the text around them; SVG and MathML elements do.
 * Names compare as HTML names (in any case in the trees of torv/parser.h).
 * Texts of the HTML standard's tree (DOM_NODE_FLAG_STANDARD_TREE) are taken as
 * stored; other texts are decoded by mode first, as torvTextContent decodes
 * them. A null node gives the empty string. Any depth of tree works. Null only
 * when memory is short. */
TORV_API char *torvTextVisible(const DomNodeRecord *node, int32_t mode, size_t *length);

#ifdef __cplusplus
}
#endif

#endif /* TORV_TEXT_H */
