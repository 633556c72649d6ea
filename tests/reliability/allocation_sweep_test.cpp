// Every allocation of a whole task may fail: a parse of a varied document with each builder, each
// form of the serializer, the searches and typed-value round trips. For each n the task runs with
// allocation n failing, until a run makes fewer than n allocations. Whatever fails, nothing may
// crash or leak (the allocator's live-block count comes back), and the result must be one that
// the headers describe: a builder's tree loses nodes or the text collected before the failure
// but stays well linked and holds no string the input did not give; a written string is a prefix
// of the whole markup; a result list is complete or absent; a typed value is stored whole or not.
#include "failing_allocator.h"
#include "tree_checks.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <torv/parser.h>
#include <torv/variant.h>
#include <vector>

namespace {

using torv_reliability::linkProblem;
using torv_reliability::strangerString;
using torv_reliability::stringsOf;
using torv_test::FailingAllocator;

constexpr long kMostAllocations = 100000;

// Every construct the builders treat specially: declarations, processing instructions, void and
// mis-nested elements, all kinds of attribute values, a self-closing tag with an inner slash, a
// comment with dashes, and text after the last tag.
const char kVaried[] = "<?xml version='1.0'?><!DOCTYPE html><html><body class=main id=\"b\">\n"
                       "<p>one<p>two <b>bold<i>both</b>rest</i><!-- note -- here --->"
                       "<img src=a.png alt=\"x'y\"><input checked/><br/><ul><li>a<li>b</ul>"
                       "<a href='q\"r' title=\"both ' and &quot;\">link</a><x/y z/><e f = g>h</e>"
                       "<script>if (a < b) {}</script></body></html>tail";

// The document the parses take: long enough that the builders need more than one block of
// nodes and the collected text grows several times.
const std::string &variedDocument() {
    static const std::string document = [] {
        std::string repeated;
        for (int copy = 0; copy < 40; ++copy) {
            repeated += kVaried;
        }
        return repeated;
    }();
    return document;
}

void parseVaried(TorvParserRecord *parser) {
    const std::string &document = variedDocument();
    torvParserParseString(parser, document.data(), static_cast<uint32_t>(document.size()));
}

const char *const kAllowed[] = {"html", "body", "p", "b", "i", "ul", "li", nullptr};

// Runs the task with allocation 1, 2, ... failing until a run reaches no failure; each run must
// leave the live-block count where it found it. The task arms the allocator itself, around the
// library calls only, and reports whether the failure happened.
// (A failed expectation keeps its message, so the count is only compared while none failed.)
template <typename Task>
long sweep(const Task &task) {
    long n = 1;
    for (; n < kMostAllocations && !::testing::Test::HasFailure(); ++n) {
        const long before = FailingAllocator::liveBlocks();
        const bool failed = task(n);
        if (!::testing::Test::HasFailure()) {
            EXPECT_EQ(FailingAllocator::liveBlocks(), before) << "allocation " << n << " leaked";
        }
        if (!failed) {
            break;
        }
    }
    EXPECT_LT(n, kMostAllocations);
    return n - 1; // the runs in which an allocation failed
}

struct Builder {
    int32_t type;
    uint32_t options;
};

DomNodeRecord *documentOf(TorvParserRecord *parser, int32_t type) {
    return type == TORV_EXTENSION_XML ? torvExtensionXmlGetDocument(parser)
                                      : torvExtensionHtmlGetDocument(parser);
}

void setUp(TorvParserRecord *parser, const Builder &builder) {
    torvParserExtensionSetParam(parser, TORV_HTML_PARAM_OPTIONS, builder.options);
    torvParserExtensionSetParam(parser, TORV_HTML_PARAM_ALLOWED_ELEMENTS,
                                reinterpret_cast<intptr_t>(kAllowed));
}

// Every piece of text that a parse of the varied document collects between two transitions.
std::set<std::string> collectedPieces() {
    std::set<std::string> pieces;
    TorvParserRecord parser;
    torvParserInitialize(&parser, TORV_EXTENSION_NONE, nullptr, &pieces);
    parser.onDivert = [](TorvParserRecord *p, int32_t, uint32_t, uint32_t, char *text, uint32_t) {
        static_cast<std::set<std::string> *>(p->userContext)->insert(text != nullptr ? text : "");
    };
    parseVaried(&parser);
    torvParserDestroy(&parser, 0);
    return pieces;
}

// A parser that parsed the varied document with nothing failing; it owns the tree.
class ParsedDocument {
  public:
    explicit ParsedDocument(const Builder &builder) : type_(builder.type) {
        torvParserInitialize(&parser_, builder.type, nullptr, nullptr);
        setUp(&parser_, builder);
        parseVaried(&parser_);
    }
    ~ParsedDocument() { torvParserDestroy(&parser_, 0); }
    ParsedDocument(const ParsedDocument &) = delete;
    ParsedDocument &operator=(const ParsedDocument &) = delete;

    DomNodeRecord *document() { return documentOf(&parser_, type_); }

  private:
    int32_t type_;
    TorvParserRecord parser_{};
};

TEST(AllocationSweep, ParsingWithEitherBuilder) {
    const Builder builders[] = {
        {TORV_EXTENSION_XML, 0},
        {TORV_EXTENSION_HTML, 0},
        {TORV_EXTENSION_HTML, TORV_HTML_ALLOWED_ONLY | TORV_HTML_IGNORE_BLANK_TEXT},
    };
    for (const Builder &builder : builders) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << builder.type << " options " << builder.options);
        ParsedDocument whole(builder);
        const std::set<std::string> pieces = collectedPieces();
        const std::string wholeMarkup = torv_reliability::viaString(whole.document());

        const long failures = sweep([&](long n) {
            TorvParserRecord parser{};
            FailingAllocator::failAllocation(n);
            const int32_t initialized =
                torvParserInitialize(&parser, builder.type, nullptr, nullptr);
            setUp(&parser, builder);
            parseVaried(&parser);
            FailingAllocator::disarm();
            const bool failed = FailingAllocator::failureHappened();

            DomNodeRecord *document = documentOf(&parser, builder.type);
            if (initialized == 0) {
                // No builder record: a parser without extension, which builds nothing.
                EXPECT_EQ(parser.extensionType, TORV_EXTENSION_NONE) << n;
                EXPECT_EQ(document, nullptr) << n;
            } else if (document != nullptr) {
                // A lost name can turn what would be dropped into an element, or shift where
                // attributes land, but every string is still a piece of the input.
                EXPECT_EQ(linkProblem(document), "") << n;
                EXPECT_EQ(strangerString(stringsOf(document), pieces), "") << n;
                if (!failed) {
                    EXPECT_EQ(torv_reliability::viaString(document), wholeMarkup);
                }
            }
            torvParserDestroy(&parser, 0);
            return failed;
        });
        EXPECT_GT(failures, 3); // the builder record, the document, nodes, collected text
    }
}

TEST(AllocationSweep, WritingAString) {
    ParsedDocument parsed({TORV_EXTENSION_HTML, TORV_HTML_ALLOWED_ONLY});
    DomNodeRecord *document = parsed.document();
    const std::string whole = torv_reliability::viaString(document);
    ASSERT_GT(whole.size(), 200U);

    sweep([&](long n) {
        char *text = nullptr;
        FailingAllocator::failAllocation(n);
        const int32_t length = domNodeSerializeToString(document, &text);
        FailingAllocator::disarm();
        if (text == nullptr) {
            EXPECT_EQ(length, 0) << n; // not even the empty string could be allocated
        } else {
            EXPECT_EQ(std::strlen(text), static_cast<size_t>(length)) << n;
            EXPECT_TRUE(whole.starts_with(text)) << n << ": " << text;
        }
        std::free(text);
        return FailingAllocator::failureHappened();
    });

    // Appending to a string the caller holds keeps what it held.
    sweep([&](long n) {
        char *text = strdup("ab");
        int32_t counter = 3;
        FailingAllocator::failAllocation(n);
        domNodeSerializeToString_r(document, &text, &counter);
        FailingAllocator::disarm();
        EXPECT_NE(text, nullptr) << n;
        if (text != nullptr) {
            EXPECT_EQ(std::strlen(text) + 1, static_cast<size_t>(counter)) << n;
            EXPECT_TRUE(("ab" + whole).starts_with(text)) << n << ": " << text;
        }
        std::free(text);
        return FailingAllocator::failureHappened();
    });
}

TEST(AllocationSweep, WritingToAStreamAndAFile) {
    ParsedDocument parsed({TORV_EXTENSION_HTML, 0});
    DomNodeRecord *document = parsed.document();
    const std::string whole = torv_reliability::viaStream(document);
    ASSERT_GT(whole.size(), 200U);
    const std::string path = torv_reliability::scratchPath("sweep.html");

    // The library allocates nothing for a stream; whatever the stream allocates may fail.
    sweep([&](long n) {
        FILE *stream = std::tmpfile();
        EXPECT_NE(stream, nullptr);
        if (stream == nullptr) {
            return false;
        }
        FailingAllocator::failAllocation(n);
        domNodeSerializeToFd(document, stream);
        FailingAllocator::disarm();
        const bool failed = FailingAllocator::failureHappened();
        std::rewind(stream);
        std::string written;
        char chunk[4096];
        for (size_t count; (count = std::fread(chunk, 1, sizeof chunk, stream)) > 0;) {
            written.append(chunk, count);
        }
        EXPECT_EQ(written, whole) << n;
        std::fclose(stream);
        return failed;
    });

    sweep([&](long n) {
        std::remove(path.c_str());
        FailingAllocator::failAllocation(n);
        const int32_t result = domNodeSerializeToFile(document, path.c_str());
        FailingAllocator::disarm();
        const bool failed = FailingAllocator::failureHappened();
        const std::string written = torv_reliability::fileContents(path);
        // Only a file that got every byte counts as written (a failed open gives -1).
        EXPECT_EQ(result == 0, written == whole) << n;
        EXPECT_TRUE(written == whole || (failed && written.empty())) << n << ": " << written;
        std::remove(path.c_str());
        return failed;
    });
}

TEST(AllocationSweep, Searching) {
    ParsedDocument parsed({TORV_EXTENSION_HTML, 0});
    DomNodeRecord *document = parsed.document();
    std::vector<DomNodeRecord *> texts;
    DomNodeListRecord *all = domNodeFindNodesByName(document, "#TEXT");
    ASSERT_NE(all, nullptr);
    for (DomNodeListItem *item = all->firstItem; item != nullptr; item = item->next) {
        texts.push_back(item->node);
    }
    domNodeListDestroy(all);
    ASSERT_GT(texts.size(), 10U);

    // The list is complete or absent, never partial.
    sweep([&](long n) {
        FailingAllocator::failAllocation(n);
        DomNodeListRecord *list = domNodeFindNodesByName(document, "#text");
        DomNodeRecord *first = domNodeFindNodeByName(document, "#Text");
        FailingAllocator::disarm();
        EXPECT_EQ(first, texts.front()) << n;
        if (list != nullptr) {
            std::vector<DomNodeRecord *> listed;
            for (DomNodeListItem *item = list->firstItem; item != nullptr; item = item->next) {
                listed.push_back(item->node);
            }
            EXPECT_EQ(listed, texts) << n;
            EXPECT_EQ(list->numEntries, static_cast<int32_t>(texts.size())) << n;
        }
        domNodeListDestroy(list);
        return FailingAllocator::failureHappened();
    });

    // Appending to a caller's list stops at the first item that finds no memory.
    sweep([&](long n) {
        DomNodeListRecord *list = domNodeListNew();
        FailingAllocator::failAllocation(n);
        domNodeFindNodesByName_r(list, document, "#text");
        FailingAllocator::disarm();
        size_t at = 0;
        for (DomNodeListItem *item = list->firstItem; item != nullptr; item = item->next, ++at) {
            EXPECT_TRUE(at < texts.size() && item->node == texts[at]) << n;
        }
        EXPECT_EQ(list->numEntries, static_cast<int32_t>(at)) << n;
        domNodeListDestroy(list);
        return FailingAllocator::failureHappened();
    });
}

// One typed value through a node's value and an attribute. The stored text is the new one or
// the old one, never anything else, and reading gives the value of what is stored.
struct TypedCase {
    uint32_t type;
    std::vector<unsigned char> value;
    const char *text; // what variantSet writes for it
};

std::vector<unsigned char> bytesOf(const void *data, size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(data);
    return {bytes, bytes + size};
}

// What reading `stored` as the case's type must give; a record may be missing for lack of memory
// (0), and a binary record may come without its bytes.
void expectReading(const TypedCase &c, const char *stored, intptr_t read, long n) {
    const bool isNew = std::strcmp(stored, c.text) == 0;
    if (c.type == VARIANT_TYPE_DOUBLE || c.type == VARIANT_TYPE_BINARY) {
        auto *record = reinterpret_cast<VariantRecord *>(read);
        if (record == nullptr) {
            return;
        }
        if (c.type == VARIANT_TYPE_DOUBLE) {
            double expected = 0;
            std::memcpy(&expected, c.value.data(), sizeof expected);
            EXPECT_EQ(record->doubleValue, isNew ? expected : 0.0) << n;
        } else if (record->data == nullptr) {
            EXPECT_EQ(record->size, 0U) << n; // the decoded bytes found no memory
        } else {
            const std::vector<unsigned char> old = {0xa2, 0x57};
            EXPECT_EQ(bytesOf(record->data, record->size), isNew ? c.value : old) << n;
        }
        variantFree(record);
        return;
    }
    int32_t expected = 0;
    std::memcpy(&expected, c.value.data(), c.value.size());
    EXPECT_EQ(read, isNew ? expected : 0) << n;
}

TEST(AllocationSweep, TypedValueRoundTrips) {
    const int32_t number = -42;
    const double fraction = 0.25;
    const unsigned char block[] = {1, 2, 3, 4, 5, 250, 251};
    const TypedCase cases[] = {
        {VARIANT_TYPE_LONG, bytesOf(&number, sizeof number), "-42"},
        {VARIANT_TYPE_DOUBLE, bytesOf(&fraction, sizeof fraction), "0.250000"},
        {VARIANT_TYPE_BINARY, bytesOf(block, sizeof block), "AQIDBAX6+w=="},
    };
    for (const TypedCase &c : cases) {
        SCOPED_TRACE(c.text);
        DomNodeRecord *element = domElementNew("e");
        ASSERT_NE(element, nullptr);
        // Set twice, so that "old" lies in a block of its own, as every value set in a run does.
        for (int twice = 0; twice < 2; ++twice) {
            domNodeSetValue(element, "old");
            domElementSetAttribute(element, "a", "old");
        }
        sweep([&](long n) {
            domNodeSetValue(element, "old"); // reads as 0, or as the bytes a2 57 in base64
            domElementSetAttribute(element, "a", "old");
            const auto size = static_cast<uint32_t>(c.value.size());
            FailingAllocator::failAllocation(n);
            domNodeSetValueVariant(element, c.type, c.value.data(), size);
            const intptr_t fromValue = domNodeGetValueVariant(element, c.type);
            domElementSetAttributeVariant(element, "A", c.type, c.value.data(), size);
            const intptr_t fromAttribute = domElementGetAttributeVariant(element, "a", c.type);
            FailingAllocator::disarm();
            const char *value = domNodeGetValue(element);
            const char *attribute = domElementGetAttribute(element, "a");
            EXPECT_TRUE(std::strcmp(value, "old") == 0 || std::strcmp(value, c.text) == 0)
                << n << ": " << value;
            EXPECT_TRUE(std::strcmp(attribute, "old") == 0 || std::strcmp(attribute, c.text) == 0)
                << n << ": " << attribute;
            expectReading(c, value, fromValue, n);
            expectReading(c, attribute, fromAttribute, n);
            EXPECT_STREQ(domElementEnumAttributes(element, 0), "a") << n;
            EXPECT_EQ(domElementEnumAttributes(element, 1), nullptr) << n;
            return FailingAllocator::failureHappened();
        });
        domElementDestroy(element);
    }
}

TEST(AllocationSweep, Base64BothWays) {
    std::vector<unsigned char> block(300);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<unsigned char>(i * 7);
    }
    char *encoded = _variantBase64Encode(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_NE(encoded, nullptr);
    const std::string text = encoded;
    std::free(encoded);

    sweep([&](long n) {
        uint32_t length = 12345;
        FailingAllocator::failAllocation(n);
        char *again = _variantBase64Encode(block.data(), static_cast<uint32_t>(block.size()));
        unsigned char *decoded = _variantBase64Decode(text.c_str(), 0, &length);
        FailingAllocator::disarm();
        EXPECT_TRUE(again == nullptr || text == again) << n;
        if (decoded == nullptr) {
            EXPECT_EQ(length, 12345U) << n; // left untouched
        } else {
            EXPECT_EQ(bytesOf(decoded, length), block) << n;
        }
        std::free(again);
        std::free(decoded);
        return FailingAllocator::failureHappened();
    });
}

} // namespace
