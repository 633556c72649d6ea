/* The text functions through their C interface alone: decode, escape, and the text content
 * and the visible text of a parsed document. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <torv/dom.h>
#include <torv/parser.h>
#include <torv/text.h>

/* Failed checks only add up here, so one run reports them all; main turns the total into its exit
   status. */
static int failures = 0;

/* Checks a result from the library against the expected string, then frees it. */
static void checkTaken(char *actual, size_t length, const char *expected, const char *what) {
    /* Null is tested first because strcmp needs a string. The reported length and the terminated
       text must both match. */
    if (actual == NULL || length != strlen(expected) || strcmp(actual, expected) != 0) {
        fprintf(stderr, "c_api_test: %s gave \"%s\", expected \"%s\"\n", what,
                actual != NULL ? actual : "(null)", expected);
        ++failures;
    }
    free(actual);
}

int main(void) {
    static const char page[] = "<div title=\"a&amp;b\">Caf&eacute; &lt;3<!--x--></div><br/>";
    const char *text = "fish &amp; chips &copy=1";
    size_t length = 0;
    char *result;
    TorvParserRecord *parser;
    DomNodeRecord *division;
    const char *title;

    result = torvTextDecode(text, strlen(text), TORV_TEXT_HTML, &length);
    checkTaken(result, length, "fish & chips \xc2\xa9=1", "HTML decode");
    result = torvTextDecode(text, strlen(text), TORV_TEXT_HTML_ATTRIBUTE, &length);
    checkTaken(result, length, "fish & chips &copy=1", "attribute decode");
    result = torvTextDecode("&apos;&eacute;", 14, TORV_TEXT_XML, &length);
    checkTaken(result, length, "'&eacute;", "XML decode");
    result = torvTextEscape("a<b&c", 5, &length);
    checkTaken(result, length, "a&lt;b&amp;c", "escape");
    result = torvTextEscapeAttribute("\"q\"", 3, &length);
    checkTaken(result, length, "&quot;q&quot;", "attribute escape");

    parser = torvParserNew();
    if (parser == NULL || torvParserInitialize(parser, TORV_EXTENSION_HTML, NULL, NULL) == 0) {
        return 1;
    }
    torvParserParseString(parser, page, (uint32_t)strlen(page));
    division = domNodeFindNodeByName(torvExtensionHtmlGetDocument(parser), "div");
    title = domElementGetAttribute(division, "title");
    result = torvTextContent(division, TORV_TEXT_HTML, &length);
    checkTaken(result, length, "Caf\xc3\xa9 <3", "text content");
    result = torvTextContent(division, TORV_TEXT_RAW, &length);
    checkTaken(result, length, "Caf&eacute; &lt;3", "raw text content");
    /* The div ends a line and the br after it adds a line break of its own. */
    result = torvTextVisible(torvExtensionHtmlGetDocument(parser), TORV_TEXT_HTML, &length);
    checkTaken(result, length, "Caf\xc3\xa9 <3\n\n", "visible text");
    result =
        torvTextDecode(title, title != NULL ? strlen(title) : 0, TORV_TEXT_HTML_ATTRIBUTE, &length);
    checkTaken(result, length, "a&b", "attribute value");
    torvParserDestroy(parser, 1);
    return failures == 0 ? 0 : 1;
}
