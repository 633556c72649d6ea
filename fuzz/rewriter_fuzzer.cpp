// The streaming rewriter on any input: random streamable selectors with random actions, the
// input cut into random pieces. Checks: the output does not depend on the cutting; with no
// handler that changes anything, the output is the input byte for byte; a handler that fails
// ends the rewrite with an error, and what was written by then is the start of what a rewrite
// without the failure writes, nothing else.
//
// Input: a byte for the number of handlers, then per handler a byte of action and the bytes
// its selector is built from; a byte for the largest piece and one for the cutting's seed; the
// rest is the document.
#include "fuzz_support.h"

#include <string>
#include <torv/rewrite.h>
#include <vector>

namespace {

using torv_fuzz::ByteReader;

std::string compound(ByteReader &in, int depth) {
    static const char *const kTypes[] = {
        "",  "div",           "p",       "a", "li", "td", "svg", "circle", "*", "script", "title",
        "b", "foreignObject", "template"};
    static const char *const kSimple[] = {".a",
                                          "#b",
                                          "[href]",
                                          "[class~=a]",
                                          "[href^=h]",
                                          "[lang|=en]",
                                          ":first-child",
                                          ":nth-child(2n+1)",
                                          ":first-of-type",
                                          ":nth-of-type(2)",
                                          ":root",
                                          ":lang(en)",
                                          ":link",
                                          ":checked",
                                          ":disabled",
                                          "[x=y i]",
                                          ":nth-child(2 of .a)"};
    std::string text = kTypes[in.below(sizeof(kTypes) / sizeof(kTypes[0]))];
    const uint32_t tests = in.below(3);
    for (uint32_t i = 0; i < tests; ++i) {
        text += kSimple[in.below(sizeof(kSimple) / sizeof(kSimple[0]))];
    }
    if (depth < 2 && in.below(6) == 0) {
        text += in.below(2) == 0 ? ":not(" : ":is(";
        text += compound(in, depth + 1) + (in.below(2) == 0 ? " " : " > ") +
                compound(in, depth + 1) + ")";
    }
    return text.empty() ? "*" : text;
}

std::string selector(ByteReader &in) {
    static const char *const kJoins[] = {" ", " > ", " + ", " ~ "};
    std::string text = compound(in, 0);
    const uint32_t more = in.below(3);
    for (uint32_t i = 0; i < more; ++i) {
        text += kJoins[in.below(4)] + compound(in, 0);
    }
    return text;
}

struct Handler {
    std::string selector;
    uint32_t action;
    uint32_t failAt; // the call that fails, when failing
    bool failing;    // this run lets it fail
    uint32_t calls;
    std::string *log; // what the handlers read, in the run's order
};

// Counts the call; true for the one a failing run fails at.
bool failsNow(Handler &handler) {
    ++handler.calls;
    return handler.failing && handler.calls == handler.failAt;
}

int32_t endTag(TorvRewriterEndTag *end, void *) {
    return torvRewriterEndTagInsert(end, TORV_REWRITER_BEFORE, "<&>", 3, TORV_REWRITER_TEXT) &&
           (torvRewriterEndTagImplied(end) != 0 || torvRewriterEndTagSetName(end, "x-end"));
}

int32_t onElement(TorvRewriterElement *element, void *context) {
    auto *handler = static_cast<Handler *>(context);
    if (failsNow(*handler)) {
        return 0;
    }
    const bool content = torvRewriterElementCanHaveContent(element) != 0;
    switch (handler->action % 12) {
        case 0:
            return torvRewriterElementSetAttribute(element, "rel", "a\"&b", 4);
        case 1:
            return torvRewriterElementRemoveAttribute(element, "class");
        case 2:
            torvRewriterElementRenameAttribute(element, "href", "src");
            return 1;
        case 3:
            return torvRewriterElementSetName(element, "x-renamed");
        case 4:
            return torvRewriterElementRemove(element);
        case 5:
            return torvRewriterElementUnwrap(element);
        case 6:
            return torvRewriterElementInsert(element, TORV_REWRITER_BEFORE, "<i>", 3,
                                             TORV_REWRITER_HTML) &&
                   torvRewriterElementInsert(element, TORV_REWRITER_AFTER, "<&", 2,
                                             TORV_REWRITER_TEXT);
        case 7:
            return !content ||
                   (torvRewriterElementInsert(element, TORV_REWRITER_PREPEND, "P", 1, 0) &&
                    torvRewriterElementInsert(element, TORV_REWRITER_APPEND, "<b>", 3, 1));
        case 8:
            return !content || torvRewriterElementSetContent(element, "x<y", 3, 0);
        case 9:
            return !content || torvRewriterElementOnEndTag(element, endTag, nullptr);
        default: {
            // Reads everything there is to read, into the log: however the tag was read, the
            // handlers see the same.
            size_t length = 0;
            const char *name = torvRewriterElementName(element, &length);
            handler->log->append(name, length).push_back('<');
            for (size_t i = 0; i < torvRewriterElementAttributeCount(element); ++i) {
                const char *raw = torvRewriterElementAttributeRaw(element, i, &length);
                handler->log->append(raw, length).push_back('|');
                const char *value = torvRewriterElementAttributeValue(element, i, &length);
                handler->log->append(value, length).push_back('|');
            }
            handler->log->push_back('>');
            return 1;
        }
    }
}

int32_t onText(TorvRewriterText *text, void *context) {
    auto *handler = static_cast<Handler *>(context);
    if (failsNow(*handler)) {
        return 0;
    }
    if (handler->action % 3 == 0) {
        return torvRewriterTextLast(text) ? torvRewriterTextReplace(text, "T&", 2, 0)
                                          : torvRewriterTextRemove(text);
    }
    // Chunks fall where the pieces do: what is done to the text as a whole does not.
    if (handler->action % 3 == 1) {
        return !torvRewriterTextLast(text) ||
               torvRewriterTextInsert(text, TORV_REWRITER_AFTER, "|", 1, 0);
    }
    return 1;
}

int32_t onComment(TorvRewriterComment *comment, void *context) {
    auto *handler = static_cast<Handler *>(context);
    if (failsNow(*handler)) {
        return 0;
    }
    return torvRewriterCommentReplace(comment, "--><x>", 6, TORV_REWRITER_TEXT);
}

int32_t readNothing(TorvRewriterText *, void *) {
    return 1;
}

int32_t gather(const char *bytes, size_t length, void *context) {
    static_cast<std::string *>(context)->append(bytes, length);
    return 1;
}

struct Run {
    std::string output;
    bool ok;
    std::string log;
};

// One rewrite with the handlers; cut: the sizes of the pieces in turn (0: whole).
Run rewrite(std::vector<Handler> &handlers, std::string_view document, size_t largest,
            uint32_t seed, bool tokenize = false) {
    Run run{"", true, ""};
    TorvRewriter *rewriter = torvRewriterNew(gather, &run.output, 0);
    FUZZ_CHECK(rewriter != nullptr);
    // A text handler that changes nothing makes the rewriter tokenize everything.
    if (tokenize) {
        FUZZ_CHECK(torvRewriterOnText(rewriter, "x-nothing", readNothing, nullptr, nullptr) == 1);
    }
    for (Handler &handler : handlers) {
        handler.calls = 0;
        handler.log = &run.log;
        DomSelectorErrorRecord error;
        int32_t added;
        if (handler.action >= 200) {
            added = torvRewriterOnComment(rewriter, handler.selector.c_str(), onComment, &handler,
                                          &error);
        } else if (handler.action >= 150) {
            added =
                torvRewriterOnText(rewriter, handler.selector.c_str(), onText, &handler, &error);
        } else {
            added = torvRewriterOnElement(rewriter, handler.selector.c_str(), onElement, &handler,
                                          &error);
        }
        FUZZ_CHECK(added == 1);
    }
    size_t at = 0;
    while (at < document.size() && run.ok) {
        seed = seed * 1103515245u + 12345u;
        const size_t size = largest == 0 ? document.size() : 1 + (seed >> 8) % largest;
        const size_t take = size < document.size() - at ? size : document.size() - at;
        run.ok = torvRewriterFeed(rewriter, document.data() + at, take) == 1;
        at += take;
    }
    run.ok = run.ok && torvRewriterFinish(rewriter) == 1;
    FUZZ_CHECK(run.ok == (torvRewriterStatus(rewriter) == TORV_REWRITER_OK));
    FUZZ_CHECK(run.ok || torvRewriterStatus(rewriter) == TORV_REWRITER_HANDLER_FAILED);
    torvRewriterDestroy(rewriter);
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ByteReader in(data, size);
    std::vector<Handler> handlers(in.byte() % 5);
    for (Handler &handler : handlers) {
        handler.action = in.byte();
        handler.failAt = 1 + in.below(4);
        handler.failing = false;
        handler.selector = selector(in);
    }
    const size_t largest = 1 + in.byte();
    const uint32_t seed = in.byte();
    const std::string_view document = in.rest();

    const Run whole = rewrite(handlers, document, 0, seed);
    FUZZ_CHECK(whole.ok);
    const Run cut = rewrite(handlers, document, largest, seed);
    FUZZ_CHECK(cut.ok);
    torv_fuzz::checkSame(cut.output, whole.output, "the output in pieces");
    const Run tokenized = rewrite(handlers, document, largest, seed, true);
    FUZZ_CHECK(tokenized.ok);
    torv_fuzz::checkSame(tokenized.output, whole.output, "the output of the tokenizer");
    torv_fuzz::checkSame(cut.log, whole.log, "what the handlers read in pieces");
    torv_fuzz::checkSame(tokenized.log, whole.log, "what the handlers read from the tokenizer");

    // Handlers that change nothing: the input comes back as it was.
    std::vector<Handler> readers;
    for (const Handler &handler : handlers) {
        readers.push_back({handler.selector, 10, 0, false, 0, nullptr});
    }
    const Run untouched = rewrite(readers, document, largest, seed);
    torv_fuzz::checkSame(untouched.output, std::string(document), "the untouched output");

    // A failing handler: what was written is where the full output starts.
    if (!handlers.empty()) {
        handlers[0].failing = true;
        const Run failed = rewrite(handlers, document, largest, seed);
        FUZZ_CHECK(failed.ok == (handlers[0].calls < handlers[0].failAt));
        FUZZ_CHECK(whole.output.compare(0, failed.output.size(), failed.output) == 0);
    }
    return 0;
}
