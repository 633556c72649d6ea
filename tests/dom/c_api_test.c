/* The document tree through its C interface alone: build, search, edit attributes, copy and
 * write out through all three forms. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <torv/dom.h>

/* Counts failed checks instead of stopping at the first, so one run reports them all; main turns a
   non-zero count into exit status 1. */
static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "c_api_test: %s\n", what);
        ++failures;
    }
}

/* A null result is reported as a failure, because strcmp and printf's %s must not be given null. */
static void checkMarkup(const char *actual, const char *expected, const char *form) {
    if (actual == NULL || strcmp(actual, expected) != 0) {
        fprintf(stderr, "c_api_test: %s form gave \"%s\", expected \"%s\"\n", form,
                actual != NULL ? actual : "(null)", expected);
        ++failures;
    }
}

/* Reads back what a stream received; the caller frees the result. */
static char *readAll(FILE *stream) {
    long size;
    char *content;
    /* Buffered output is flushed before the size is measured by seeking to the end, and the rewind
       lets the read start at the first byte. */
    fflush(stream);
    fseek(stream, 0, SEEK_END);
    size = ftell(stream);
    rewind(stream);
    content = malloc((size_t)size + 1);
    if (content == NULL) {
        return NULL;
    }
    /* The terminator goes where fread stopped, so a short read still gives a valid string. The
       extra byte allocated above leaves room for it after a full read. */
    content[fread(content, 1, (size_t)size, stream)] = '\0';
    return content;
}

/* Writes the node as a string, to an open stream and to a named file. The string form has its own
   expected text because it leaves out the empty comment that the other two write as <!---->. */
static void checkAllForms(DomNodeRecord *node, const char *expected, const char *stringExpected) {
    char *string = NULL;
    char *written;
    const char *path = "torv_dom_c_api_test.html";
    FILE *stream = tmpfile();
    int32_t length = domNodeSerializeToString(node, &string);

    checkMarkup(string, stringExpected, "string");
    check(string != NULL && length == (int32_t)strlen(string), "string length");
    free(string);

    check(stream != NULL, "tmpfile");
    if (stream != NULL) {
        domNodeSerializeToFd(node, stream);
        written = readAll(stream);
        checkMarkup(written, expected, "stream");
        free(written);
        fclose(stream);
    }

    check(domNodeSerializeToFile(node, path) == 0, "file result");
    /* Opened again by name to check what reached the disk; the file is removed at the end. */
    stream = fopen(path, "r");
    check(stream != NULL, "file exists");
    if (stream != NULL) {
        written = readAll(stream);
        checkMarkup(written, expected, "file");
        free(written);
        fclose(stream);
    }
    remove(path);
}

int main(void) {
    DomNodeRecord *document = domDocumentNew();
    DomNodeRecord *html = domElementNew("html");
    DomNodeRecord *body = domElementNew("body");
    DomNodeRecord *first = domElementNew("p");
    DomNodeRecord *second = domElementNew("P");
    DomNodeRecord *br = domElementNew("br");
    DomNodeListRecord *found;
    DomNodeListItem *item;
    DomNodeRecord *copy;

    domNodeAppendChild(document, html);
    domNodeAppendChild(html, body);
    domNodeAppendChild(body, first);
    domNodeAppendChild(first, domTextNew("one"));
    /* Places second right after first, so it becomes a child of body without body being named. */
    domNodeAppendSibling(first, second);
    domNodeAppendChild(second, domCommentNew(""));
    domNodeAppendChild(body, br);
    /* Makes the element come out as <br/>. */
    br->autoclose = 1;

    /* Name searches ignore case: "BODY" finds body, and the search for "p" below also finds the
       element named "P". */
    check(domNodeFindNodeByName(document, "BODY") == body, "find body");
    found = domNodeFindNodesByName(document, "p");
    check(found != NULL && domNodeListGetNumEntries(found) == 2, "two p elements");
    item = domNodeListGetFirstNode(found);
    check(item != NULL && item->node == first && item->next != NULL && item->next->node == second,
          "p elements in order");
    /* Takes the entry out of the list only. The node stays in the tree, as does second when the
       list is destroyed. */
    domNodeListRemoveNode(found, first);
    check(domNodeListGetNumEntries(found) == 1 && found->firstItem->node == second, "list remove");
    domNodeListDestroy(found);
    /* A search without a match gives null, not an empty list. */
    check(domNodeFindNodesByName(document, "table") == NULL, "no table");

    domElementSetAttribute(first, "class", "x");
    domElementSetAttribute(first, "title", "say \"hi\"");
    domElementSetAttribute(first, "hidden", "");
    /* Replaces the value of the existing class attribute, which keeps its place and its lower-case
       name. */
    domElementSetAttribute(first, "CLASS", "intro");
    domElementSetAttribute(first, "gone", "soon");
    domElementUnsetAttribute(first, "Gone");
    check(strcmp(domElementGetAttribute(first, "class"), "intro") == 0, "replaced value");
    /* Indexes start at 0 and follow the order of setting: class, title, hidden. Since "gone" was
       removed, index 3 gives null. */
    check(strcmp(domElementEnumAttributes(first, 2), "hidden") == 0, "third attribute");
    check(domElementEnumAttributes(first, 3) == NULL, "three attributes");

    /* The title holds double quotes, so it is written between single quotes. */
    checkAllForms(document,
                  "<html><body><p class=\"intro\" title='say \"hi\"' hidden>one</p>"
                  "<P><!----></P><br/></body></html>",
                  "<html><body><p class=\"intro\" title='say \"hi\"' hidden>one</p>"
                  "<P></P><br/></body></html>");

    /* Removing detaches a node without freeing it, so the same node can be inserted again in front
       of first. */
    domNodeRemoveChild(body, second);
    domNodeInsertBefore(body, second, first);
    check(body->firstChild == second && second->nextSibling == first, "inserted in front");
    /* The node has to leave the tree before it is destroyed, or body would keep a pointer to freed
       memory. */
    domNodeRemoveChild(body, second);
    domNodeDestroy(second);
    /* Escapes the element's own tags only; the children inside still come out as ordinary markup. */
    body->escaped = 1;
    checkAllForms(body,
                  "&lt;body&gt;<p class=\"intro\" title='say \"hi\"' hidden>one</p><br/>"
                  "&lt;/body&gt;",
                  "&lt;body&gt;<p class=\"intro\" title='say \"hi\"' hidden>one</p><br/>"
                  "&lt;/body&gt;");

    copy = domNodeClone(body);
    /* The original goes first, so the checks below pass only if the copy shares nothing with it.
       The copy has no parent and is destroyed separately. */
    domDocumentDestroy(document);
    check(copy != NULL && copy->parentNode == NULL && copy->escaped == 1, "clone is free");
    checkAllForms(copy,
                  "&lt;body&gt;<p class=\"intro\" title='say \"hi\"' hidden>one</p><br/>"
                  "&lt;/body&gt;",
                  "&lt;body&gt;<p class=\"intro\" title='say \"hi\"' hidden>one</p><br/>"
                  "&lt;/body&gt;");
    domNodeDestroy(copy);
    if (failures != 0) {
        fprintf(stderr, "c_api_test: %d checks failed\n", failures);
        return 1;
    }
    return 0;
}
