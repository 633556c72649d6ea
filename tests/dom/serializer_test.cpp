// The serializer: pieces, flags, attribute quoting, and the three forms agreeing.
#include "dom_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <torv/dom.h>
#include <unistd.h>

namespace {

using dom_test::fileContent;
using dom_test::temporaryPath;
using dom_test::Tree;
using dom_test::viaFile;
using dom_test::viaStream;
using dom_test::viaString;
using dom_test::withChildren;

// Writes both flags each time, so passing false also clears a flag set earlier. It returns the
// element so that calls can be nested inside withChildren.
DomNodeRecord *flagged(DomNodeRecord *element, bool escaped, bool autoclose) {
    element->escaped = escaped ? 1 : 0;
    element->autoclose = autoclose ? 1 : 0;
    return element;
}

// Returns the element so that attributes can be added while a tree is being put together; nested
// calls add them from the inside out.
DomNodeRecord *withAttribute(DomNodeRecord *element, const char *name, const char *value) {
    domElementSetAttribute(element, name, value);
    return element;
}

// The node to write need not be the root, so the builder returns it separately from the owner it
// fills. The tree stays alive as long as that owner does.
struct MarkupCase {
    const char *label;
    // Builds a tree, hands its owner over and returns the node to write.
    std::function<DomNodeRecord *(Tree &)> build;
    const char *expected;
};

// For the usual case where the root is also the node to write.
DomNodeRecord *owned(Tree &owner, DomNodeRecord *node) {
    owner.reset(node);
    return node;
}

DomNodeRecord *escapedElement(const char *name) {
    return flagged(domElementNew(name), true, false);
}

// The builders run only inside the test, so each row starts from a fresh tree with its own flags.
const MarkupCase kMarkupCases[] = {
    {"childless element", [](Tree &t) { return owned(t, domElementNew("br")); }, "<br/>"},
    {"escaped childless element", [](Tree &t) { return owned(t, escapedElement("br")); },
     "&lt;br/&gt;"},
    {"escaped element with text",
     [](Tree &t) { return owned(t, withChildren(escapedElement("b"), {domTextNew("x")})); },
     "&lt;b&gt;x&lt;/b&gt;"},
    {"bare and valued attributes",
     [](Tree &t) {
         // An empty value is written as the bare name, without an equals sign or quotes, while
         // "text" gets both. The order of setting is the order of writing.
         DomNodeRecord *input = withAttribute(domElementNew("input"), "disabled", "");
         return owned(t, withAttribute(input, "type", "text"));
     },
     "<input disabled type=\"text\"/>"},
    {"autoclose element with a child",
     [](Tree &t) {
         // With a child, autoclose leaves out the end tag. Without one the flag makes no
         // difference, and the next row expects the usual "/>".
         return owned(t, withChildren(flagged(domElementNew("p"), false, true), {domTextNew("x")}));
     },
     "<p>x"},
    {"autoclose element without children",
     [](Tree &t) { return owned(t, flagged(domElementNew("p"), false, true)); }, "<p/>"},
    {"escaped autoclose element",
     [](Tree &t) {
         // The two flags combine: the angle brackets are escaped and the end tag is still left
         // out.
         return owned(t, withChildren(flagged(domElementNew("p"), true, true), {domTextNew("x")}));
     },
     "&lt;p&gt;x"},
    {"text is not escaped", [](Tree &t) { return owned(t, domTextNew("a<b&c")); }, "a<b&c"},
    {"document writes only its children",
     [](Tree &t) {
         return owned(t, withChildren(domDocumentNew(), {domCommentNew("hi"), domElementNew("a")}));
     },
     "<!--hi--><a/>"},
    {"following siblings are not written",
     [](Tree &t) {
         // Kept in a variable because the document is the owner but first is the node to write. It
         // has a following sibling, which must not appear in the output.
         DomNodeRecord *first = domElementNew("first");
         owned(t, withChildren(domDocumentNew(), {first, domElementNew("second")}));
         return first;
     },
     "<first/>"},
    {"nesting closes inner tags first",
     [](Tree &t) {
         // Shows all three forms side by side: b has a child and gets an end tag, c has only an
         // attribute and closes itself, and the text after them comes before the end tag of a.
         DomNodeRecord *b = withChildren(domElementNew("b"), {domTextNew("t")});
         DomNodeRecord *c = withAttribute(domElementNew("c"), "k", "v");
         return owned(t, withChildren(domElementNew("a"), {b, c, domTextNew("tail")}));
     },
     "<a><b>t</b><c k=\"v\"/>tail</a>"},
    {"children of an escaped element follow their own flags",
     [](Tree &t) { return owned(t, withChildren(escapedElement("div"), {domElementNew("b")})); },
     "&lt;div&gt;<b/>&lt;/div&gt;"},
    {"escaped element inside a plain one",
     [](Tree &t) { return owned(t, withChildren(domElementNew("div"), {escapedElement("x")})); },
     "<div>&lt;x/&gt;</div>"},
    {"nameless element",
     [](Tree &t) { return owned(t, withChildren(domElementNew(nullptr), {domTextNew("x")})); },
     "<>x</>"},
    {"attribute with null name or null value",
     [](Tree &t) {
         DomNodeRecord *element = domElementNew("e");
         // Links attribute nodes by hand to get a null name and a null value into the chain. A
         // null name is written as nothing, leaving ="v" after the space, and a null value is
         // written like an empty one, as a bare name. Once linked they are released with the
         // element.
         element->attributes = domNodeNew(DOM_NODE_TYPE_ATTRIBUTE, nullptr, "v");
         domNodeAppendSibling(element->attributes,
                              domNodeNew(DOM_NODE_TYPE_ATTRIBUTE, "bare", nullptr));
         return owned(t, element);
     },
     "<e =\"v\" bare/>"},
    {"null text and null comment write nothing",
     [](Tree &t) {
         // All three texts and comments must be skipped or empty. The comment here has a null
         // value; an empty but non-null comment is a different case, tested further down.
         return owned(t, withChildren(domDocumentNew(), {domTextNew(nullptr),
                                                         domCommentNew(nullptr), domTextNew("")}));
     },
     ""},
    {"attribute and unknown types write only their children",
     [](Tree &t) {
         // An attribute used as the root and a node of type 99 both write neither name nor value,
         // yet their children still appear: x from the first, y from the second.
         DomNodeRecord *attribute = domNodeNew(DOM_NODE_TYPE_ATTRIBUTE, "a", "v");
         DomNodeRecord *odd = withChildren(domNodeNew(99, "odd", "v"), {domTextNew("y")});
         return owned(t, withChildren(attribute, {domTextNew("x"), odd}));
     },
     "xy"},
    // An attribute value reads back as the same value whatever quotes it holds.
    {"value with a double quote goes between single quotes",
     [](Tree &t) { return owned(t, withAttribute(domElementNew("a"), "t", "say \"hi\"")); },
     "<a t='say \"hi\"'/>"},
    {"value with a single quote stays as it is",
     [](Tree &t) { return owned(t, withAttribute(domElementNew("a"), "t", "it's")); },
     "<a t=\"it's\"/>"},
    {"value with both quotes writes &quot;",
     [](Tree &t) { return owned(t, withAttribute(domElementNew("a"), "t", "\"it's\"")); },
     "<a t=\"&quot;it's&quot;\"/>"},
    {"value with a single quote before its double quote writes &quot;",
     [](Tree &t) { return owned(t, withAttribute(domElementNew("a"), "t", "it's \"x\"")); },
     "<a t=\"it's &quot;x&quot;\"/>"},
    {"value that is one double quote",
     [](Tree &t) { return owned(t, withAttribute(domElementNew("a"), "t", "\"")); }, "<a t='\"'/>"},
    {"plain element keeps angle brackets in its tags",
     [](Tree &t) {
         // Without the escaped flag names and values are copied as they are, so the output can
         // contain angle brackets that do not belong to a tag. The rows that follow set the flag
         // and expect each of them as an entity.
         DomNodeRecord *element = withAttribute(domElementNew("x<y"), "a>", "<b>");
         return owned(t, withChildren(element, {domTextNew("t")}));
     },
     "<x<y a>=\"<b>\">t</x<y>"},
    // An escaped element's name and attributes never act as markup.
    {"escaped element name with angle brackets",
     [](Tree &t) { return owned(t, escapedElement("x<y>")); }, "&lt;x&lt;y&gt;/&gt;"},
    {"escaped end tag name with angle brackets",
     [](Tree &t) { return owned(t, withChildren(escapedElement("x>"), {domTextNew("t")})); },
     "&lt;x&gt;&gt;t&lt;/x&gt;&gt;"},
    {"escaped attribute name and value",
     [](Tree &t) { return owned(t, withAttribute(escapedElement("e"), "on<b>", "<script>")); },
     "&lt;e on&lt;b&gt;=\"&lt;script&gt;\"/&gt;"},
    {"escaped value with a double quote",
     [](Tree &t) { return owned(t, withAttribute(escapedElement("e"), "v", "<\">")); },
     "&lt;e v='&lt;\"&gt;'/&gt;"},
    {"escaped value with both quotes",
     [](Tree &t) { return owned(t, withAttribute(escapedElement("e"), "v", "<\"'>")); },
     "&lt;e v=\"&lt;&quot;'&gt;\"/&gt;"},
    {"escaped value with a single quote before its double quote",
     [](Tree &t) { return owned(t, withAttribute(escapedElement("e"), "v", "'<\">")); },
     "&lt;e v=\"'&lt;&quot;&gt;\"/&gt;"},
    {"escaped bare attribute",
     [](Tree &t) { return owned(t, withAttribute(escapedElement("e"), "<x>", "")); },
     "&lt;e &lt;x&gt;/&gt;"},
};

TEST(DomSerializer, EveryFormWritesTheSameMarkup) {
    for (const MarkupCase &c : kMarkupCases) {
        SCOPED_TRACE(c.label);
        Tree owner;
        // The owner must outlive the node, which may be only a part of its tree.
        DomNodeRecord *node = c.build(owner);
        // One expected text for all three forms keeps their output from drifting apart. An empty
        // comment is the one difference, and it has a test of its own.
        EXPECT_EQ(viaString(node), c.expected);
        EXPECT_EQ(viaStream(node), c.expected);
        EXPECT_EQ(viaFile(node), c.expected);
    }
}

TEST(DomSerializer, OnlyTheStringFormLeavesOutEmptyComments) {
    // Empty, not null: a null comment writes nothing in any form, while this one is written as an
    // empty comment by the stream and file forms and skipped by the string form.
    Tree document(withChildren(domDocumentNew(), {domCommentNew(""), domElementNew("a")}));
    EXPECT_EQ(viaStream(document.get()), "<!----><a/>");
    EXPECT_EQ(viaFile(document.get()), "<!----><a/>");
    EXPECT_EQ(viaString(document.get()), "<a/>");
}

TEST(DomSerializer, StringFormOfNothing) {
    // Starts as a non-null pointer to itself, so the null check below cannot be met by luck: only
    // a call that stores its own result makes the string read as empty.
    char *string = reinterpret_cast<char *>(&string);
    // Even with nothing to write the result is 0 and the caller receives an allocated empty
    // string, which it has to free.
    EXPECT_EQ(domNodeSerializeToString(nullptr, &string), 0);
    ASSERT_NE(string, nullptr);
    EXPECT_STREQ(string, "");
    free(string);

    Tree empty(domDocumentNew());
    // The variable still holds the freed pointer from above, so the call must ignore the old value
    // and store a new one.
    EXPECT_EQ(domNodeSerializeToString(empty.get(), &string), 0);
    EXPECT_STREQ(string, "");
    free(string);

    // With nowhere to put the result, the call still returns 0.
    EXPECT_EQ(domNodeSerializeToString(empty.get(), nullptr), 0);
}

// The counter is the length of the string plus one for the end mark. For "ab" it starts at 3, and
// the four characters of "<x/>" take it to 7.
TEST(DomSerializer, AppendingWorkerExtendsACallersString) {
    struct Case {
        const char *label;
        const char *initial; // null: no block yet, counter 1
        const char *expected;
    };
    const Case cases[] = {
        {"existing string", "ab", "ab<x/>"},
        {"empty string", "", "<x/>"},
        {"no block yet", nullptr, "<x/>"},
    };
    Tree element(domElementNew("x"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Needs to be a heap copy, since the worker may replace the block as the string grows and
        // the test releases it with free. The pointer goes in by address for the same reason.
        char *string = c.initial != nullptr ? strdup(c.initial) : nullptr;
        // Without a block the counter still starts at 1, as if an empty string were there.
        int32_t counter = c.initial != nullptr ? static_cast<int32_t>(strlen(c.initial)) + 1 : 1;
        domNodeSerializeToString_r(element.get(), &string, &counter);
        ASSERT_NE(string, nullptr);
        EXPECT_STREQ(string, c.expected);
        EXPECT_EQ(counter, static_cast<int32_t>(strlen(c.expected)) + 1);

        // A null node must leave both the text and the counter as they were after the first call.
        domNodeSerializeToString_r(nullptr, &string, &counter);
        EXPECT_STREQ(string, c.expected);
        EXPECT_EQ(counter, static_cast<int32_t>(strlen(c.expected)) + 1);
        free(string);
    }
}

TEST(DomSerializer, AppendingWorkerLeavesNothingWhenNothingIsWritten) {
    char *string = nullptr;
    int32_t counter = 1;
    Tree empty(domDocumentNew());
    domNodeSerializeToString_r(empty.get(), &string, &counter);
    // The worker allocates only when it has something to add, so null remains null.
    // domNodeSerializeToString differs here: for the same empty document it gives the caller an
    // empty string.
    EXPECT_EQ(string, nullptr);
    EXPECT_EQ(counter, 1);
}

TEST(DomSerializer, LongOutputKeepsTheCounterExact) {
    // Enough pieces of mixed sizes to grow the string many times over.
    Tree document(domDocumentNew());
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 96 and start again. At length 0 the element still has a text
        // child, so it is written with an end tag, as in <e n="0"></e>, and not as a childless
        // element.
        const std::string text(static_cast<size_t>(i % 97), 't');
        // The temporary number string is gone after this statement, while the output is written
        // much later, so the attribute must hold its own copy.
        DomNodeRecord *element = withAttribute(domElementNew("e"), "n", std::to_string(i).c_str());
        domNodeAppendChild(document.get(), withChildren(element, {domTextNew(text.c_str())}));
        expected += "<e n=\"" + std::to_string(i) + "\">" + text + "</e>";
    }
    // One large piece at the end makes the string grow by far more than any single step before it.
    domNodeAppendChild(document.get(), domTextNew(std::string(100000, 'x').c_str()));
    expected += std::string(100000, 'x');
    // Compared as booleans: a mismatch would print megabytes.
    EXPECT_TRUE(viaString(document.get()) == expected);
    // The stream and file forms must hold up over the same output, not just the form that keeps a
    // counter.
    EXPECT_TRUE(viaStream(document.get()) == expected);
    EXPECT_TRUE(viaFile(document.get()) == expected);
}

TEST(DomSerializer, StreamFormOfANullNodeWritesNothing) {
    EXPECT_EQ(viaStream(nullptr), "");
}

TEST(DomSerializer, FileFormCreatesOrEmptiesTheFile) {
    const std::string path = temporaryPath("file_form");
    // Gives the file some content first, so a call that merely opened it without emptying it would
    // leave bytes behind.
    FILE *previous = fopen(path.c_str(), "w");
    ASSERT_NE(previous, nullptr);
    fputs("old content", previous);
    fclose(previous);
    // A null node is no error: the file is still opened and emptied, and the result is 0.
    EXPECT_EQ(domNodeSerializeToFile(nullptr, path.c_str()), 0);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);
    std::remove(path.c_str());
}

// -1 for a file that cannot be opened (nothing is created) and for one that does not take every
// byte, whether the failure shows at a write, at the flush or at the close; 0 only when every
// byte reached the file.
TEST(DomSerializer, FileFormTellsWhetherEveryByteReachedTheFile) {
    struct stat info {};
    // Not every system has this device. Where it is missing, its two rows fall back to a null
    // path, which gives -1 as well, so the table holds either way.
    const bool haveFull = stat("/dev/full", &info) == 0;
    Tree small(domElementNew("a"));
    Tree large(domElementNew("a"));
    // A megabyte is more than a stream normally buffers, so on a full device the failure shows
    // during a write. The small element is only the four bytes <a/>, which wait in the buffer
    // until the close.
    domNodeAppendChild(large.get(), domTextNew(std::string(1 << 20, 'x').c_str()));
    const std::string missing = temporaryPath("missing_dir") + "/out.html";
    const std::string directory = temporaryPath("a_directory");
    // A directory exists but cannot be opened for writing, which is a different failure from a
    // path whose parent is missing.
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    // Two rows use this path in turn: the null node creates it empty and the large tree then fills
    // it, so the size check after the loop sees the second result.
    const std::string written = temporaryPath("written");
    // The rows keep plain pointers into the path strings above, so those strings must stay in
    // scope for the whole loop.
    const struct {
        const char *what;
        DomNodeRecord *node;
        const char *path;
        int32_t result;
    } cases[] = {
        {"a directory that does not exist", small.get(), missing.c_str(), -1},
        {"a directory", small.get(), directory.c_str(), -1},
        {"a null path", small.get(), nullptr, -1},
        {"a null node", nullptr, written.c_str(), 0},
        {"a file", large.get(), written.c_str(), 0},
        {"a device full at the close", small.get(), haveFull ? "/dev/full" : nullptr, -1},
        {"a device full at a write", large.get(), haveFull ? "/dev/full" : nullptr, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(domNodeSerializeToFile(c.node, c.path), c.result) << c.what;
    }
    // The failed open must not have created the file or its directory.
    EXPECT_NE(stat(missing.c_str(), &info), 0);
    ASSERT_EQ(stat(written.c_str(), &info), 0);
    // The text has 1048576 bytes, and the tags add three for <a> and four for </a>.
    EXPECT_EQ(info.st_size, (1 << 20) + 7);
    std::remove(written.c_str());
    rmdir(directory.c_str());
}

TEST(DomSerializer, FileFormReportsAFailedClose) {
    // /dev/full accepts the open and fails the flush at close.
    struct stat info {};
    if (stat("/dev/full", &info) != 0) {
        // Skipping leaves the test at this point, and the report shows it as skipped rather than
        // passed.
        GTEST_SKIP() << "no /dev/full";
    }
    Tree element(domElementNew("a"));
    // The four bytes fit in the buffer, so each write appears to succeed and only the result of
    // the close can reveal the loss.
    EXPECT_EQ(domNodeSerializeToFile(element.get(), "/dev/full"), -1);
}

} // namespace
