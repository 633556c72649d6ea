// Nodes a builder made belong to no pool the caller can see: each may be edited, taken out of
// its tree, moved into another, and kept after its parser has parsed again or been destroyed.
// The sanitizer build checks that nothing is freed twice, read after release, or leaked.
#include "builder_fixture.h"
#include "hand_links.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <torv/dom.h>
#include <torv/variant.h>
#include <utility>
#include <vector>

namespace {

using torv_test::appendAttributeByHand;
using torv_test::appendByHand;
using torv_test::BuilderParser;
using torv_test::insertByHand;
using torv_test::kSampleMarkup;
using torv_test::longSampleMarkup;
using torv_test::removeAttributeByHand;
using torv_test::serialized;
using torv_test::unlinkByHand;

const int32_t builderTypes[] = {TORV_EXTENSION_XML, TORV_EXTENSION_HTML};

// The first element child of the document.
DomNodeRecord *firstElement(DomNodeRecord *document) {
    for (DomNodeRecord *node = document->firstChild; node != nullptr; node = node->nextSibling) {
        if (node->nodeType == DOM_NODE_TYPE_ELEMENT) {
            return node;
        }
    }
    return nullptr;
}

TEST(BuiltNodeLifetime, RemovedSubtreesOutliveTheirParser) {
    const std::string input = longSampleMarkup();
    for (int32_t type : builderTypes) {
        DomNodeRecord *kept = nullptr;
        std::string written;
        {
            BuilderParser parser(type);
            DomNodeRecord *document = parser.parse(input);
            kept = domNodeFindNodeByName(document, "ul");
            ASSERT_NE(kept, nullptr);
            written = serialized(kept);
            domNodeRemoveChild(kept->parentNode, kept);
            parser.parse(input); // the first tree goes, the kept subtree stays
        }
        EXPECT_EQ(serialized(kept), written) << type;
        domNodeDestroy(kept);
    }
}

TEST(BuiltNodeLifetime, NodesMovedBetweenTreesStayWithTheirNewTree) {
    const std::string input = longSampleMarkup();
    for (int32_t type : builderTypes) {
        BuilderParser target(type);
        DomNodeRecord *home = firstElement(target.parse(kSampleMarkup));
        ASSERT_NE(home, nullptr);
        const std::string endTag = "</div>";
        std::string expected = serialized(home);
        ASSERT_TRUE(expected.ends_with(endTag));
        expected.resize(expected.size() - endTag.size());
        {
            BuilderParser source(type);
            DomNodeRecord *document = source.parse(input);
            for (int i = 0; i < 100; ++i) {
                DomNodeRecord *moved = firstElement(document);
                ASSERT_NE(moved, nullptr);
                expected += serialized(moved);
                domNodeRemoveChild(document, moved);
                domNodeAppendChild(home, moved);
            }
        }
        EXPECT_EQ(serialized(home), expected + endTag) << type;
    }
}

// The same moves with the links written by hand: each tree still goes with what it holds,
// whichever parser goes first, and whether or not the source parses again before.
TEST(BuiltNodeLifetime, NodesMovedByHandBetweenTreesStayWithTheirNewTree) {
    const std::string input = longSampleMarkup();
    for (int32_t type : builderTypes) {
        for (int ending = 0; ending < 4; ++ending) {
            std::optional<BuilderParser> target(std::in_place, type);
            std::optional<BuilderParser> source(std::in_place, type);
            DomNodeRecord *home = firstElement(target->parse(kSampleMarkup));
            ASSERT_NE(home, nullptr);
            std::string expected = serialized(home);
            expected.resize(expected.size() - std::string("</div>").size());
            DomNodeRecord *document = source->parse(input);
            for (int i = 0; i < 100; ++i) {
                DomNodeRecord *moved = firstElement(document);
                ASSERT_NE(moved, nullptr);
                expected += serialized(moved);
                unlinkByHand(moved);
                appendByHand(home, moved);
            }
            expected += "</div>";
            if (ending >= 2) {
                source->parse(kSampleMarkup);
            }
            if (ending % 2 == 0) {
                source.reset();
                EXPECT_EQ(serialized(home), expected) << type << ", " << ending;
            }
            target.reset();
        }
    }
}

// Long texts and values get blocks of their own inside a built tree, and nodes made by the
// constructors may be linked in among the built ones; the tree releases each kind correctly.
TEST(BuiltNodeLifetime, BuiltAndConstructedNodesMix) {
    const std::string longText(5000, 't');
    const std::string longValue(2000, 'v');
    const std::string input = "<a title=\"" + longValue + "\">" + longText + "<b>x</b></a><c/>";
    for (int32_t type : builderTypes) {
        BuilderParser parser(type);
        DomNodeRecord *document = parser.parse(input);
        DomNodeRecord *a = firstElement(document);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(domElementGetAttribute(a, "title"), longValue) << type;
        DomNodeRecord *made = domElementNew("made");
        domNodeAppendChild(made, domTextNew(longText.c_str()));
        DomNodeRecord *b = domNodeFindNodeByName(a, "b");
        ASSERT_NE(b, nullptr);
        domNodeRemoveChild(a, b);
        domNodeAppendChild(made, b);
        domNodeAppendChild(a, made);
        const std::string expected = "<a title=\"" + longValue + "\">" + longText + "<made>" +
                                     longText + "<b>x</b></made></a>";
        EXPECT_EQ(serialized(a), expected) << type;
    }
}

TEST(BuiltNodeLifetime, EditedNodesReleaseWhatTheyWereGiven) {
    for (int32_t type : builderTypes) {
        BuilderParser parser(type);
        DomNodeRecord *document = parser.parse(kSampleMarkup);
        DomNodeRecord *node = document;
        for (; node != nullptr;
             node = node->firstChild != nullptr ? node->firstChild : node->nextSibling) {
            domNodeSetName(node, "renamed");
            domNodeSetValue(node, "new value");
            domNodeSetValue(node, "newer value");
            domElementSetAttribute(node, "added", "1");
            domElementSetAttribute(node, "ADDED", "2");
            if (node->attributes != nullptr) {
                domNodeSetName(node->attributes, "first");
                domNodeSetValue(node->attributes, "changed");
            }
        }
        domElementUnsetAttribute(firstElement(document), "first");
        EXPECT_STREQ(domElementGetAttribute(firstElement(document), "added"), "2") << type;
        EXPECT_STREQ(firstElement(document)->nodeName, "renamed") << type;
    }
}

// What one change through the tree functions does to a built document; nodes that leave it are
// put in `kept`, with the kSampleMarkup they must still write once the document is gone.
struct Edit {
    const char *name;
    void (*apply)(DomNodeRecord *document,
                  std::vector<std::pair<DomNodeRecord *, std::string>> &kept);
};

DomNodeRecord *named(DomNodeRecord *document, const char *name) {
    DomNodeRecord *node = domNodeFindNodeByName(document, name);
    EXPECT_NE(node, nullptr) << name;
    return node;
}

const Edit edits[] = {
    {"a subtree removed",
     [](DomNodeRecord *document, auto &kept) {
         DomNodeRecord *ul = named(document, "ul");
         domNodeRemoveChild(ul->parentNode, ul);
         kept.emplace_back(ul, serialized(ul));
     }},
    {"a text removed with no parent given",
     [](DomNodeRecord *document, auto &kept) {
         DomNodeRecord *text = named(document, "b")->firstChild;
         domNodeRemoveChild(nullptr, text);
         kept.emplace_back(text, serialized(text));
     }},
    {"a made node appended as a child",
     [](DomNodeRecord *document, auto &) {
         domNodeAppendChild(named(document, "p"), domTextNew("made"));
     }},
    {"a made node appended as a sibling",
     [](DomNodeRecord *document, auto &) {
         domNodeAppendSibling(named(document, "li"), domElementNew("made"));
     }},
    {"a name set",
     [](DomNodeRecord *document, auto &) { domNodeSetName(named(document, "q"), "r"); }},
    {"a value set",
     [](DomNodeRecord *document, auto &) {
         domNodeSetValue(named(document, "b")->firstChild, std::string(3000, 'v').c_str());
     }},
    {"a typed value set",
     [](DomNodeRecord *document, auto &) {
         const int64_t number = 42;
         domNodeSetValueVariant(named(document, "b")->firstChild, VARIANT_TYPE_LONG, &number,
                                sizeof number);
     }},
    {"an attribute added", [](DomNodeRecord *document,
                              auto &) { domElementSetAttribute(named(document, "q"), "n", "1"); }},
    {"an attribute replaced",
     [](DomNodeRecord *document, auto &) {
         domElementSetAttribute(named(document, "img"), "SRC", "b.png");
     }},
    {"an attribute removed",
     [](DomNodeRecord *document, auto &) {
         domElementUnsetAttribute(named(document, "img"), "alt");
     }},
    {"a subtree destroyed",
     [](DomNodeRecord *document, auto &) { domNodeDestroy(named(document, "ul")); }},
    {"a leaf destroyed on its own",
     [](DomNodeRecord *document, auto &) { domNodeDestroySpecific(named(document, "q")); }},
    {"nothing", [](DomNodeRecord *, auto &) {}},
    // Links written by hand mark nothing; the parser must find out itself.
    {"a made node linked in by hand",
     [](DomNodeRecord *document, auto &) {
         DomNodeRecord *made = domElementNew("made");
         domNodeAppendChild(made, domTextNew(std::string(3000, 't').c_str()));
         appendByHand(named(document, "p"), made);
     }},
    {"a made node linked in front by hand",
     [](DomNodeRecord *document, auto &) {
         DomNodeRecord *ul = named(document, "ul");
         insertByHand(ul, domCommentNew("made"), ul->firstChild);
     }},
    {"a subtree unlinked by hand",
     [](DomNodeRecord *document, auto &kept) {
         DomNodeRecord *ul = named(document, "ul");
         unlinkByHand(ul);
         kept.emplace_back(ul, serialized(ul));
     }},
    {"a subtree moved by hand within its tree",
     [](DomNodeRecord *document, auto &) {
         DomNodeRecord *ul = named(document, "ul");
         unlinkByHand(ul);
         insertByHand(document, ul, document->firstChild);
     }},
    {"a subtree moved by hand into a made document",
     [](DomNodeRecord *document, auto &kept) {
         DomNodeRecord *made = domDocumentNew();
         DomNodeRecord *ul = named(document, "ul");
         unlinkByHand(ul);
         appendByHand(made, ul);
         kept.emplace_back(made, serialized(made));
     }},
    {"a subtree moved by hand into a made document destroyed at once",
     [](DomNodeRecord *document, auto &) {
         DomNodeRecord *made = domDocumentNew();
         DomNodeRecord *ul = named(document, "ul");
         unlinkByHand(ul);
         appendByHand(made, ul);
         domDocumentDestroy(made);
     }},
    {"an attribute moved by hand to another element",
     [](DomNodeRecord *document, auto &) {
         DomNodeRecord *img = named(document, "img");
         DomNodeRecord *alt = img->attributes->nextSibling;
         removeAttributeByHand(img, alt);
         appendAttributeByHand(named(document, "q"), alt);
     }},
    {"an attribute chain taken by hand",
     [](DomNodeRecord *document, auto &kept) {
         DomNodeRecord *img = named(document, "img");
         DomNodeRecord *chain = img->attributes;
         img->attributes = nullptr;
         kept.emplace_back(chain, serialized(chain));
     }},
};

// Each change, through the tree functions or by hand, on a tree that spans several of the blocks
// its records are carved from: the changed document goes when its parser parses again, or when
// the parser is destroyed, and what left it writes what it wrote before. The sanitizer build sees
// any leak, double free or read after release.
TEST(BuiltNodeLifetime, EachChangeKeepsWhatLeftTheDocument) {
    const std::string input = longSampleMarkup();
    for (int32_t type : builderTypes) {
        for (const Edit &edit : edits) {
            std::vector<std::pair<DomNodeRecord *, std::string>> kept;
            {
                BuilderParser parser(type);
                edit.apply(parser.parse(input), kept);
                DomNodeRecord *second = parser.parse(input);
                edit.apply(second, kept);
                EXPECT_EQ(serialized(parser.parse(input)),
                          serialized(BuilderParser(type).parse(input)))
                    << edit.name;
            }
            {
                BuilderParser parser(type);
                edit.apply(parser.parse(input), kept);
            }
            for (const auto &[node, written] : kept) {
                EXPECT_EQ(serialized(node), written) << edit.name << ", " << type;
                domNodeDestroy(node);
            }
        }
    }
}

// A repeated attribute name keeps its first place and takes the last value, long or short, also
// when the value it replaces was long; the document then goes as any other.
TEST(BuiltNodeLifetime, RepeatedAttributesTakeTheLastValue) {
    const std::string longValue(3000, 'v');
    const std::string input = "<a x=1 y=2 X=\"" + longValue + "\" x='3'><b z=\"" + longValue +
                              "\" Z=4 z=\"" + longValue + "!\"/></a>";
    for (int32_t type : builderTypes) {
        BuilderParser parser(type);
        for (int round = 0; round < 3; ++round) {
            DomNodeRecord *document = parser.parse(input);
            DomNodeRecord *a = named(document, "a");
            EXPECT_STREQ(domElementEnumAttributes(a, 0), "x");
            EXPECT_STREQ(domElementGetAttribute(a, "x"), "3");
            EXPECT_EQ(domElementGetAttribute(named(document, "b"), "z"), longValue + "!");
            if (round == 1) {
                domNodeSetValue(a->attributes, "edited");
            }
        }
    }
}

} // namespace
