/* The rewriter's header compiles as C99 and its calls work from C. */
#include <stdio.h>
#include <string.h>
#include <torv/rewrite.h>

struct Output {
    char bytes[256];
    size_t length;
};

/* Appends each piece and keeps the buffer terminated so that main can use strcmp. Returning 0
   tells the rewriter that the output failed. */
static int32_t gather(const char *bytes, size_t length, void *context) {
    struct Output *output = (struct Output *)context;
    /* Using >= keeps one byte for the terminator: 255 bytes fit into the 256, while a piece that
       would bring the total to 256 is refused before anything is copied. */
    if (output->length + length >= sizeof(output->bytes)) {
        return 0;
    }
    memcpy(output->bytes + output->length, bytes, length);
    output->length += length;
    output->bytes[output->length] = '\0';
    return 1;
}

static int32_t addRel(TorvRewriterElement *element, void *context) {
    (void)context;
    return torvRewriterElementSetAttribute(element, "rel", "noopener", 8);
}

int main(void) {
    struct Output output = {{0}, 0};
    DomSelectorErrorRecord error;
    const char *input = "<p><a href='https://x'>x</a><a href=/y>y</a></p>";
    TorvRewriter *rewriter = torvRewriterNew(gather, &output, 0);
    /* The || chain keeps the needed order, handler first, then input, then finish, and stops at
       the first call that does not succeed. */
    if (rewriter == NULL ||
        torvRewriterOnElement(rewriter, "a[href^=https]", addRel, NULL, &error) != 1 ||
        torvRewriterFeed(rewriter, input, strlen(input)) != 1 ||
        torvRewriterFinish(rewriter) != 1) {
        fprintf(stderr, "rewrite failed: %s\n", torvRewriterMessage(rewriter));
        return 1;
    }
    torvRewriterDestroy(rewriter);
    /* Only the https link gains the attribute; the tag of the other link keeps its unquoted href
       byte for byte. */
    if (strcmp(output.bytes, "<p><a href='https://x' rel=\"noopener\">x</a><a href=/y>y</a></p>") !=
        0) {
        fprintf(stderr, "unexpected output: %s\n", output.bytes);
        return 1;
    }
    return 0;
}
