/* Parses a page through the C interface; exits 0 when the repaired markup is as expected. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <torv/dom.h>
#include <torv/parser.h>
#include <torv/select.h>
#include <torv/text.h>
#include <torv/variant.h>

/* Takes one misnested page through the C calls in the order they need: make, initialize, parse,
   serialize, destroy. A failed setup and a mismatch both exit with 1. */
int main(void) {
    static const char page[] = "<ul><li>a<li>b</ul><b><i>x</b></i>";
    /* The end tag of b closes the open i first, and the late end tag of i adds nothing. */
    const char *expected = "<ul><li>a<li>b</ul><b><i>x</i></b>";
    TorvParserRecord *parser = torvParserNew();
    char *markup = NULL;
    int same;
    if (parser == NULL || torvParserInitialize(parser, TORV_EXTENSION_HTML, NULL, NULL) == 0) {
        return 1;
    }
    torvParserParseString(parser, page, (uint32_t)strlen(page));
    domNodeSerializeToString(torvExtensionHtmlGetDocument(parser), &markup);
    same = markup != NULL && strcmp(markup, expected) == 0;
    printf("%s\n", markup != NULL ? markup : "(no memory)");
    free(markup);
    torvParserDestroy(parser, 1);
    return same ? 0 : 1;
}
