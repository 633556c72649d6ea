// Many parsers on many threads at once: events mode, both builders with writing and searching,
// and typed values, all started at the same moment, so that the first initialisation of the
// process happens on every thread together; and the nodes of one parse destroyed on many threads.
// Each test is its own process (CTest runs them one by one), so nothing has initialised a parser
// before the threads start. Every thread must get what one thread alone gets, and a ThreadSanitizer
// build must see no race.
#include "hand_links.h"
#include "tree_checks.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <torv/parser.h>
#include <torv/variant.h>
#include <vector>

namespace {

constexpr int kThreads = 16;

std::string sampleInput() {
    std::string input = "<?xml version='1.0'?><!DOCTYPE html><html><body class=main>";
    for (int n = 0; n < 200; ++n) {
        const std::string i = std::to_string(n);
        input += "<p id=p" + i + ">text " + i + "<br/><b><i>x</b>y</i><!-- note " + i +
                 " --><img src=a.png alt=\"" + i + "\"><input checked/><ul><li>a<li>b</ul>";
    }
    return input + "</body></html>";
}

const char *const kAllowed[] = {"p", "b", "i", "ul", "li", nullptr};

// Events mode: every call folded into a string.
std::string events(const std::string &input) {
    std::string log;
    TorvHandlerSet handlers{};
    handlers.elementBegin = [](TorvParserRecord *, void *c, const char *name) {
        *static_cast<std::string *>(c) += std::string("<") + name;
    };
    handlers.elementEnd = [](TorvParserRecord *, void *c, const char *name) {
        *static_cast<std::string *>(c) += std::string("</") + name;
    };
    handlers.attributeNew = [](TorvParserRecord *, void *c, const char *name, const char *value) {
        *static_cast<std::string *>(c) += std::string(" ") + name + "=" + value;
    };
    handlers.textNew = [](TorvParserRecord *, void *c, const char *text) {
        *static_cast<std::string *>(c) += std::string("|") + text;
    };
    handlers.commentNew = [](TorvParserRecord *, void *c, const char *text) {
        *static_cast<std::string *>(c) += std::string("!") + text;
    };
    TorvParserRecord *parser = torvParserNew();
    if (parser == nullptr) {
        return "(no parser)";
    }
    torvParserInitialize(parser, TORV_EXTENSION_NONE, &handlers, &log);
    torvParserParseString(parser, input.data(), static_cast<uint32_t>(input.size()));
    torvParserDestroy(parser, 1);
    return log;
}

// A builder's tree, written out, with what a search finds.
std::string tree(const std::string &input, int32_t type, uint32_t options) {
    TorvParserRecord parser;
    torvParserInitialize(&parser, type, nullptr, nullptr);
    torvParserExtensionSetParam(&parser, TORV_HTML_PARAM_OPTIONS, options);
    torvParserExtensionSetParam(&parser, TORV_HTML_PARAM_ALLOWED_ELEMENTS,
                                reinterpret_cast<intptr_t>(kAllowed));
    torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
    DomNodeRecord *document = type == TORV_EXTENSION_XML ? torvExtensionXmlGetDocument(&parser)
                                                         : torvExtensionHtmlGetDocument(&parser);
    std::string result = torv_reliability::viaString(document);
    DomNodeListRecord *found = domNodeFindNodesByName(document, "LI");
    result += " li:" + std::to_string(domNodeListGetNumEntries(found));
    domNodeListDestroy(found);
    result += " problem:" + torv_reliability::linkProblem(document);
    torvParserDestroy(&parser, 0);
    return result;
}

// Typed values through a node and an attribute.
std::string typedValues() {
    DomNodeRecord *element = domElementNew("v");
    const int32_t number = -123456;
    const double fraction = 2.5;
    const unsigned char bytes[] = {0, 1, 2, 250, 251, 252, 253};
    domNodeSetValueVariant(element, VARIANT_TYPE_LONG, &number, sizeof number);
    domElementSetAttributeVariant(element, "d", VARIANT_TYPE_DOUBLE, &fraction, sizeof fraction);
    domElementSetAttributeVariant(element, "b", VARIANT_TYPE_BINARY, bytes, sizeof bytes);
    std::string result = std::to_string(domNodeGetValueVariant(element, VARIANT_TYPE_LONG));
    auto *d = reinterpret_cast<VariantRecord *>(
        domElementGetAttributeVariant(element, "d", VARIANT_TYPE_DOUBLE));
    auto *b = reinterpret_cast<VariantRecord *>(
        domElementGetAttributeVariant(element, "b", VARIANT_TYPE_BINARY));
    result += " " + std::to_string(d != nullptr ? d->doubleValue : -1);
    if (b != nullptr) {
        result += " " + std::string(reinterpret_cast<char *>(b->data), b->size);
    }
    variantFree(d);
    variantFree(b);
    domElementDestroy(element);
    return result;
}

std::vector<std::string> allWork(const std::string &input) {
    return {events(input), tree(input, TORV_EXTENSION_XML, 0), tree(input, TORV_EXTENSION_HTML, 0),
            tree(input, TORV_EXTENSION_HTML, TORV_HTML_IGNORE_BLANK_TEXT | TORV_HTML_ALLOWED_ONLY),
            typedValues()};
}

TEST(ReliabilityThreads, ParsersStartedTogetherOnManyThreadsAgreeWithOneThread) {
    const std::string input = sampleInput();
    std::vector<std::vector<std::string>> results(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (auto &result : results) {
        threads.emplace_back([&input, &result, &start] {
            start.arrive_and_wait(); // the first initialisation of the process, on every thread
            for (int round = 0; round < 4; ++round) {
                result = allWork(input);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    const std::vector<std::string> alone = allWork(input);
    ASSERT_EQ(alone.size(), 5U);
    EXPECT_NE(alone[0].find("<html"), std::string::npos);
    EXPECT_NE(alone[2].find(" li:400 problem:"), std::string::npos);
    for (const auto &result : results) {
        EXPECT_EQ(result, alone);
    }
}

// Nodes that one parse built share blocks; taken out of the tree, through the tree functions or
// by writing the links, they may be destroyed on other threads at the same time, while the parser
// destroys the rest and parses again.
TEST(ReliabilityThreads, NodesOfOneParseDestroyedOnManyThreads) {
    std::string input;
    for (int n = 0; n < 2000; ++n) {
        input += "<p id=" + std::to_string(n) + ">text<b>bold</b></p>";
    }
    for (const bool byHand : {false, true}) {
        for (const int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
            TorvParserRecord parser;
            torvParserInitialize(&parser, type, nullptr, nullptr);
            torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
            DomNodeRecord *document = type == TORV_EXTENSION_XML
                                          ? torvExtensionXmlGetDocument(&parser)
                                          : torvExtensionHtmlGetDocument(&parser);
            std::vector<std::vector<DomNodeRecord *>> shares(kThreads);
            size_t taken = 0;
            for (DomNodeRecord *child = document->lastChild; child != nullptr && taken < 1500;
                 child = document->lastChild, ++taken) {
                if (byHand) {
                    torv_test::unlinkByHand(child);
                } else {
                    domNodeRemoveChild(document, child);
                }
                shares[taken % kThreads].push_back(child);
            }
            std::latch start(kThreads + 1);
            std::vector<std::thread> threads;
            for (auto &share : shares) {
                threads.emplace_back([&share, &start] {
                    start.arrive_and_wait();
                    for (DomNodeRecord *node : share) {
                        domNodeDestroy(node);
                    }
                });
            }
            start.arrive_and_wait();
            torvParserParseString(&parser, input.data(), static_cast<uint32_t>(input.size()));
            torvParserDestroy(&parser, 0);
            for (std::thread &thread : threads) {
                thread.join();
            }
            EXPECT_EQ(taken, 1500U) << type;
        }
    }
}

// Released documents leave their memory for the next ones, whichever thread built or released
// them: trees built on some threads are checked and released on others, while the next trees are
// built in what they left, and now and then the kept memory is freed at the same time.
TEST(ReliabilityThreads, DocumentsReleasedOnOtherThreadsFeedTheNextParses) {
    std::vector<std::string> inputs;
    for (int size : {50, 400, 3000}) {
        std::string input = "<r>";
        for (int n = 0; n < size; ++n) {
            input += "<p id='" + std::to_string(n) + "'>text " + std::to_string(size) +
                     "<b>bold</b></p>";
        }
        inputs.push_back(input + "</r>");
    }
    std::vector<std::string> expected;
    for (const std::string &input : inputs) {
        expected.push_back(tree(input, TORV_EXTENSION_XML, 0));
    }
    struct Built {
        TorvParserRecord *parser;
        size_t input;
    };
    std::mutex lock;
    std::condition_variable ready;
    std::vector<Built> waiting;
    constexpr int kBuilders = 4;
    constexpr int kEach = 30;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int b = 0; b < kBuilders; ++b) {
        threads.emplace_back([&, b] {
            for (int n = 0; n < kEach; ++n) {
                const size_t which = static_cast<size_t>(b + n) % inputs.size();
                TorvParserRecord *parser = torvParserNew();
                torvParserInitialize(parser, TORV_EXTENSION_XML, nullptr, nullptr);
                torvParserParseString(parser, inputs[which].data(),
                                      static_cast<uint32_t>(inputs[which].size()));
                std::lock_guard<std::mutex> hold(lock);
                waiting.push_back({parser, which});
                ready.notify_one();
            }
        });
    }
    for (int r = 0; r < kBuilders; ++r) {
        threads.emplace_back([&, r] {
            for (int n = 0; n < kEach; ++n) {
                Built built;
                {
                    std::unique_lock<std::mutex> hold(lock);
                    ready.wait(hold, [&] { return !waiting.empty(); });
                    built = waiting.back();
                    waiting.pop_back();
                }
                DomNodeRecord *document = torvExtensionXmlGetDocument(built.parser);
                std::string result = torv_reliability::viaString(document);
                DomNodeListRecord *found = domNodeFindNodesByName(document, "LI");
                result += " li:" + std::to_string(domNodeListGetNumEntries(found));
                domNodeListDestroy(found);
                result += " problem:" + torv_reliability::linkProblem(document);
                wrong += result != expected[built.input] ? 1 : 0;
                // A node that outlives its document, destroyed after the parser is gone.
                DomNodeRecord *kept = domNodeFindNodeByName(document, "p");
                domNodeRemoveChild(kept->parentNode, kept);
                torvParserDestroy(built.parser, 1);
                wrong += kept->nodeName == nullptr || std::string(kept->nodeName) != "p" ? 1 : 0;
                domNodeDestroy(kept);
                if (n % 10 == r) {
                    domReleaseCachedMemory();
                }
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

// Only the first initialisation, on every thread at once, with each extension type.
TEST(ReliabilityThreads, FirstInitialisationsAtTheSameMoment) {
    std::latch start(kThreads);
    std::vector<int32_t> results(kThreads, -1);
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n) {
        threads.emplace_back([n, &results, &start] {
            const int32_t types[] = {TORV_EXTENSION_XML, TORV_EXTENSION_HTML, TORV_EXTENSION_NONE};
            TorvParserRecord parser;
            start.arrive_and_wait();
            results[n] = torvParserInitialize(&parser, types[n % 3], nullptr, nullptr);
            torvParserParseString(&parser, "<a b=c>d</a>", 12);
            torvParserDestroy(&parser, 0);
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (const int32_t result : results) {
        EXPECT_EQ(result, 1);
    }
    EXPECT_EQ(torvStateTable[TORV_STATE_TAG_NAME].firstRule, &torvStateTableRules[1]);
    EXPECT_EQ(torvStateTable[TORV_STATE_TAG_NAME].ruleCount, 8U);
}

} // namespace
