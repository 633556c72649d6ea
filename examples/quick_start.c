/* Parses an HTML file, lists its links and writes the repaired markup back out. */
#include <stdio.h>
#include <stdlib.h>
#include <torv/dom.h>
#include <torv/parser.h>

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : "page.html";
    TorvParserRecord *parser = torvParserNew();
    if (parser == NULL || torvParserInitialize(parser, TORV_EXTENSION_HTML, NULL, NULL) == 0) {
        fprintf(stderr, "quick_start: out of memory\n");
        if (parser != NULL) {
            torvParserDestroy(parser, 1);
        }
        return 1;
    }
    if (torvParserParseFile(parser, path) == 0) {
        perror(path);
        torvParserDestroy(parser, 1);
        return 1;
    }

    /* The document belongs to the parser until its next parse or its destruction. */
    DomNodeRecord *document = torvExtensionHtmlGetDocument(parser);
    DomNodeListRecord *links = domNodeFindNodesByName(document, "a");
    for (DomNodeListItem *item = domNodeListGetFirstNode(links); item != NULL; item = item->next) {
        const char *href = domElementGetAttribute(item->node, "href");
        printf("link: %s\n", href != NULL ? href : "(none)");
    }
    domNodeListDestroy(links); /* the list is ours; the nodes stay the parser's */

    char *markup = NULL;
    domNodeSerializeToString(document, &markup);
    printf("%s\n", markup != NULL ? markup : "");
    free(markup);

    torvParserDestroy(parser, 1);
    return 0;
}
