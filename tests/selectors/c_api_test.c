/* Selectors through their C interface alone: compile, match, select all and the first, the
 * one-call forms, and an error. */
#include <stdio.h>
#include <string.h>
#include <torv/parser.h>
#include <torv/select.h>

/* Runs one small document through the selector calls from plain C, without a test framework. Each
   failed check adds to this counter and the run goes on, so one run can report several failures;
   main turns the count into the exit status. The document comes from the parser and is queried
   until the last check, so the parser is destroyed only at the end. */
static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "c_api_test: %s\n", what);
        ++failures;
    }
}

int main(void) {
    static const char markup[] =
        "<ul><li class=\"on\">a</li><li>b</li><li class=\"on\">c</li></ul>";
    TorvParserRecord parser;
    DomNodeRecord *document;
    DomSelectorRecord *selector;
    DomSelectorErrorRecord error;
    DomNodeListRecord *list;
    DomNodeListItem *item;
    int count = 0;

    check(torvParserInitialize(&parser, TORV_EXTENSION_XML, NULL, NULL) == 1, "initialize");
    check(torvParserParseString(&parser, markup, (uint32_t)strlen(markup)) == 1, "parse");
    document = torvExtensionXmlGetDocument(&parser);

    /* The items a and c have the class and stand at the odd positions 1 and 3, so two matches are
       due. */
    selector = domSelectorNew("ul > li.on:nth-child(odd)", DOM_SELECTOR_HTML, &error);
    check(selector != NULL && error.offset == -1 && error.message[0] == '\0', "compile");
    list = domNodeSelectAll(document, selector);
    check(list != NULL && list->numEntries == 2, "two matches");
    for (item = domNodeListGetFirstNode(list); item != NULL; item = item->next) {
        check(domSelectorMatches(selector, item->node) == 1, "each match matches");
        ++count;
    }
    check(count == 2, "two items");
    /* Reads the list's first item, so it has to run before the list is destroyed. */
    check(domNodeSelectFirst(document, selector) == list->firstItem->node, "first match");
    domNodeListDestroy(list);
    domSelectorDestroy(selector);

    list = domNodeQuerySelectorAll(document, "li:not(.on)", DOM_SELECTOR_XML, &error);
    check(list != NULL && list->numEntries == 1, "one-call select all");
    domNodeListDestroy(list);
    check(domNodeQuerySelector(document, "li:has(+ li)", DOM_SELECTOR_HTML, NULL) != NULL,
          "one-call select first");

    check(domSelectorNew("li:nth-child(", DOM_SELECTOR_HTML, &error) == NULL, "invalid");
    /* The text is 13 bytes long, so offset 13 is its very end, where the argument should begin. */
    check(error.offset == 13 &&
              strcmp(error.message, "expected An+B, odd or even at offset 13") == 0,
          "error message");

    torvParserDestroy(&parser, 0);
    return failures == 0 ? 0 : 1;
}
