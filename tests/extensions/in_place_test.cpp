// A whole input parsed in one call is built in place: the document keeps one copy of the input
// (or the buffer handed over) and its nodes' strings point into it, each terminated there. The
// tree is the one the copying ways build, the copy lives as long as any node that may point into
// it, and the caller's own bytes are never written. The sanitizer build checks that nothing is
// freed twice, read after release, or leaked.
#include "builder_fixture.h"
#include "builder_ways.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <torv/dom.h>
#include <torv/parser.h>
#include <unistd.h>
#include <vector>

namespace {

using torv_test::BuilderParser;
using torv_test::serialized;

const char kMarkup[] = "<div id=top><p class=\"x\">one<b>two</b><!--c--></p><ul><li>a</li><li>b"
                       "</li></ul><img src='a.png' alt=pic/><br/>tail</div><q checked>x";

const int32_t kBuilders[] = {TORV_EXTENSION_XML, TORV_EXTENSION_HTML};

char *mallocCopy(const std::string &bytes) {
    char *buffer = static_cast<char *>(std::malloc(bytes.size() > 0 ? bytes.size() : 1));
    std::memcpy(buffer, bytes.data(), bytes.size());
    return buffer;
}

bool lies(const char *string, const char *block, size_t size) {
    return string != nullptr && string >= block && string < block + size;
}

// Every name of an element or attribute, value of an attribute and text of the tree that is not
// empty lies in the block.
bool stringsLieIn(const DomNodeRecord *node, const char *block, size_t size) {
    for (; node != nullptr; node = node->nextSibling) {
        if (node->nodeType == DOM_NODE_TYPE_ELEMENT && *node->nodeName != '\0' &&
            !lies(node->nodeName, block, size)) {
            return false;
        }
        if ((node->nodeType == DOM_NODE_TYPE_TEXT || node->nodeType == DOM_NODE_TYPE_ATTRIBUTE) &&
            *node->nodeValue != '\0' && !lies(node->nodeValue, block, size)) {
            return false;
        }
        if (node->nodeType == DOM_NODE_TYPE_ATTRIBUTE && !lies(node->nodeName, block, size)) {
            return false;
        }
        if (!stringsLieIn(node->attributes, block, size) ||
            !stringsLieIn(node->firstChild, block, size)) {
            return false;
        }
    }
    return true;
}

TEST(InPlace, AHandedOverBufferHoldsTheStringsOfTheTree) {
    for (const int32_t type : kBuilders) {
        // The text after the last tag, which the end of the input delivers, is a copy.
        const std::string input = std::string(kMarkup) + "<end/>";
        BuilderParser copying(type);
        const std::string expected = torv_test::treeNotation(copying.parseInChunks(input, {}));
        BuilderParser parser(type);
        char *buffer = mallocCopy(input);
        torvParserParseBufferInPlace(parser.record(), buffer, static_cast<uint32_t>(input.size()));
        DomNodeRecord *document = parser.document();
        EXPECT_EQ(torv_test::treeNotation(document), expected) << type;
        EXPECT_TRUE(stringsLieIn(document->firstChild, buffer, input.size())) << type;
        // The first element's name is where the input spells it, terminated after it.
        const DomNodeRecord *div = document->firstChild->nextSibling;
        ASSERT_NE(div, nullptr);
        EXPECT_EQ(div->nodeName, buffer + 1) << type;
        EXPECT_STREQ(div->nodeName, "div") << type;
    }
}

TEST(InPlace, TheCallersBytesStayAsTheyWere) {
    for (const int32_t type : kBuilders) {
        std::string input = kMarkup;
        const std::string before = input;
        BuilderParser parser(type);
        DomNodeRecord *document = parser.parse(input);
        EXPECT_EQ(input, before) << type;
        EXPECT_FALSE(lies(document->firstChild->nextSibling->nodeName, input.data(), input.size()))
            << type;
        const std::string written = serialized(document);
        input.assign(input.size(), 'z'); // the tree holds a copy of its own
        EXPECT_EQ(serialized(document), written) << type;
    }
}

// Input that holds a zero byte, too long for a chunk, or parsed without the builder's own
// handlers is built from copies, into the same tree as ever.
TEST(InPlace, ABufferThatCannotBeBuiltInPlaceIsStillParsedAndReleased) {
    const std::string withZero("<a b='c\0d'>e\0f</a>", 19);
    for (const int32_t type : kBuilders) {
        BuilderParser copying(type);
        const std::string expected = torv_test::treeNotation(copying.parse(withZero));
        BuilderParser parser(type);
        torvParserParseBufferInPlace(parser.record(), mallocCopy(withZero),
                                     static_cast<uint32_t>(withZero.size()));
        EXPECT_EQ(torv_test::treeNotation(parser.document()), expected) << type;
        torvParserParseBufferInPlace(parser.record(), nullptr, 0);
        EXPECT_EQ(torv_test::treeNotation(parser.document()), "[]") << type;
    }
    // A parser without builder takes the buffer and releases it after the same events.
    int texts[2] = {0, 0};
    TorvHandlerSet handlers{};
    handlers.textNew = [](TorvParserRecord *, void *context, const char *) {
        ++*static_cast<int *>(context);
    };
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, &handlers, &texts[0]);
    torvParserParseString(&parser, kMarkup, sizeof kMarkup - 1);
    parser.userContext = &texts[1];
    torvParserParseBufferInPlace(&parser, mallocCopy(kMarkup), sizeof kMarkup - 1);
    EXPECT_GT(texts[0], 0);
    EXPECT_EQ(texts[1], texts[0]);
    torvParserDestroy(&parser, 0);
}

// Nodes that leave their document keep their strings readable after the parser has parsed again
// and been destroyed, and the input is released with the last of them, whichever that is.
TEST(InPlace, StringsLiveAsLongAsTheNodesThatHoldThem) {
    std::string input;
    for (int i = 0; i < 400; ++i) {
        input += kMarkup;
    }
    for (const int32_t type : kBuilders) {
        std::vector<std::pair<DomNodeRecord *, std::string>> kept;
        {
            BuilderParser parser(type);
            DomNodeRecord *document = parser.parse(input);
            for (const char *name : {"ul", "b", "img"}) {
                DomNodeRecord *node = domNodeFindNodeByName(document, name);
                ASSERT_NE(node, nullptr);
                kept.emplace_back(node, serialized(node));
                domNodeRemoveChild(node->parentNode, node);
            }
            DomNodeRecord *text = domNodeFindNodeByName(document, "q")->firstChild;
            domNodeSetValue(text, "changed");
            parser.parse("<other/>");
        }
        std::thread elsewhere([&kept] {
            EXPECT_EQ(serialized(kept.back().first), kept.back().second);
            domNodeDestroy(kept.back().first);
        });
        elsewhere.join();
        kept.pop_back();
        for (auto &[node, written] : kept) {
            EXPECT_EQ(serialized(node), written) << type;
            domNodeSetName(node, "renamed");
            domNodeDestroy(node);
        }
    }
}

// A file is read whole and built in place, from a regular file as from a pipe that delivers it
// in pieces, into the tree its bytes make as a string.
class TempFile {
  public:
    explicit TempFile(const std::string &bytes)
        : path_(testing::TempDir() + "torv_in_place_" + std::to_string(getpid())) {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string &path() const { return path_; }

  private:
    std::string path_;
};

TEST(InPlace, FilesAndPipesAreReadWhole) {
    std::string input;
    for (int i = 0; i < 2000; ++i) {
        input += kMarkup; // larger than the first block a pipe is read into
    }
    const TempFile file(input);
    for (const int32_t type : kBuilders) {
        BuilderParser fromString(type);
        const std::string expected = serialized(fromString.parse(input));
        BuilderParser fromFile(type);
        EXPECT_EQ(serialized(fromFile.parseFile(file.path())), expected) << type;
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        std::thread writer([&input, &ends] {
            for (size_t at = 0; at < input.size(); at += 1000) {
                const size_t count = std::min<size_t>(1000, input.size() - at);
                ASSERT_EQ(write(ends[1], input.data() + at, count), static_cast<ssize_t>(count));
            }
            close(ends[1]);
        });
        BuilderParser fromPipe(type);
        const std::string path = "/dev/fd/" + std::to_string(ends[0]);
        EXPECT_EQ(serialized(fromPipe.parseFile(path)), expected) << type;
        writer.join();
        close(ends[0]);
    }
}

} // namespace
