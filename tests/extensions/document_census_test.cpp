// The walk that lets a builder release its document as a whole: it passes a tree as the builder
// left it, or rearranged within itself, and fails every tree that a node joined or left by links
// written by hand, which must then be released node by node.
#include "builder_fixture.h"
#include "dom/document_census.h"
#include "extensions/builder_support.h"
#include "hand_links.h"

#include <gtest/gtest.h>
#include <string>
#include <torv/dom.h>
#include <vector>

namespace {

using torv_test::appendAttributeByHand;
using torv_test::appendByHand;
using torv_test::BuilderParser;
using torv_test::insertByHand;
using torv_test::kSampleMarkup;
using torv_test::longSampleMarkup;
using torv_test::removeAttributeByHand;
using torv_test::unlinkByHand;

// The extension pointer is untyped, so `type` must be the one the parser was constructed with; the
// other type would cast the builder's record to the wrong struct.
torv::dom::NodeArena *arenaOf(BuilderParser &parser, int32_t type) {
    void *extension = parser.record()->extension;
    return type == TORV_EXTENSION_XML
               ? torv::builder::arenaOf(static_cast<XmlBuilderRecord *>(extension))
               : torv::builder::arenaOf(static_cast<HtmlBuilderRecord *>(extension));
}

// The last node of that name.
DomNodeRecord *last(DomNodeRecord *document, const char *name) {
    DomNodeListRecord *all = domNodeFindNodesByName(document, name);
    EXPECT_NE(all, nullptr) << name;
    // EXPECT_NE only records the failure and runs on, so a name that is not found still has to be
    // caught here before lastItem is read.
    DomNodeRecord *node = all != nullptr ? all->lastItem->node : nullptr;
    // Only the list is given back; the node belongs to the tree and is used by the caller
    // afterwards.
    domNodeListDestroy(all);
    return node;
}

// What a caller writes into the tree; nodes that leave it go to `kept`, to be destroyed once the
// parser is gone.
struct HandEdit {
    const char *name;
    // The answer the census must give after the edit: true when every node is still somewhere in
    // the tree and no other has come in.
    bool passes;
    // A plain function pointer, so the lambdas in the table can capture nothing; whatever they
    // need comes from the document or goes out through `kept`.
    void (*apply)(DomNodeRecord *document, std::vector<DomNodeRecord *> &kept);
};

const HandEdit edits[] = {
    {"nothing", true, [](DomNodeRecord *, auto &) {}},
    {"a subtree moved within its tree", true,
     [](DomNodeRecord *document, auto &) {
         // The document's first child is read after ul is unlinked, so the place to insert at can
         // never be ul itself.
         DomNodeRecord *ul = domNodeFindNodeByName(document, "ul");
         unlinkByHand(ul);
         insertByHand(document, ul, document->firstChild);
     }},
    {"the last node moved to the front", true,
     [](DomNodeRecord *document, auto &) {
         DomNodeRecord *q = last(document, "q");
         unlinkByHand(q);
         insertByHand(document, q, document->firstChild);
     }},
    {"an attribute moved to another element", true,
     [](DomNodeRecord *document, auto &) {
         DomNodeRecord *img = domNodeFindNodeByName(document, "img");
         // The second attribute in the chain, so the sample's img must carry at least two.
         DomNodeRecord *alt = img->attributes->nextSibling;
         removeAttributeByHand(img, alt);
         appendAttributeByHand(last(document, "q"), alt);
     }},
    {"a made node linked in", false,
     [](DomNodeRecord *document, auto &) {
         // The made text is not put in `kept`: it now hangs in the tree and goes with it, and a
         // second release through `kept` would free it twice.
         appendByHand(last(document, "li"), domTextNew("made"));
     }},
    {"a made node linked in first", false,
     [](DomNodeRecord *document, auto &) {
         insertByHand(document, domElementNew("made"), document->firstChild);
     }},
    {"a made attribute linked in", false,
     [](DomNodeRecord *document, auto &) {
         appendAttributeByHand(domNodeFindNodeByName(document, "b"),
                               domNodeNew(DOM_NODE_TYPE_ATTRIBUTE, "n", "1"));
     }},
    {"a subtree taken out", false,
     [](DomNodeRecord *document, auto &kept) {
         DomNodeRecord *ul = last(document, "ul");
         unlinkByHand(ul);
         kept.push_back(ul);
     }},
    {"the last node taken out", false,
     [](DomNodeRecord *document, auto &kept) {
         // The links that remain are consistent with each other, so nothing in the tree itself
         // shows that a node is gone.
         DomNodeRecord *q = last(document, "q");
         unlinkByHand(q);
         kept.push_back(q);
     }},
    {"a first child taken out", false,
     [](DomNodeRecord *document, auto &kept) {
         DomNodeRecord *text = domNodeFindNodeByName(document, "b")->firstChild;
         unlinkByHand(text);
         kept.push_back(text);
     }},
    {"an attribute chain taken out", false,
     [](DomNodeRecord *document, auto &kept) {
         DomNodeRecord *img = domNodeFindNodeByName(document, "img");
         // The head is saved before the field is cleared, as it is the only way from the element
         // to its attributes.
         kept.push_back(img->attributes);
         img->attributes = nullptr;
     }},
    {"the last attribute taken out", false,
     [](DomNodeRecord *document, auto &kept) {
         DomNodeRecord *img = last(document, "img");
         DomNodeRecord *alt = img->attributes->nextSibling;
         removeAttributeByHand(img, alt);
         kept.push_back(alt);
     }},
    {"a subtree moved into a made document", false,
     [](DomNodeRecord *document, auto &kept) {
         DomNodeRecord *made = domDocumentNew();
         DomNodeRecord *ul = domNodeFindNodeByName(document, "ul");
         unlinkByHand(ul);
         appendByHand(made, ul);
         // Only the made document is kept, because ul is now its child and goes with it.
         kept.push_back(made);
     }},
    {"the document linked into a made node", false,
     [](DomNodeRecord *document, auto &kept) {
         // Nothing below the document changes here; what fails the tree is that the document
         // itself now has a parent.
         DomNodeRecord *made = domElementNew("holder");
         appendByHand(made, document);
         kept.push_back(made);
     }},
};

TEST(DocumentCensus, PassesTheBuiltTreeAndFailsEveryNodeThatJoinedOrLeftIt) {
    const std::string input = longSampleMarkup();
    for (int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
        for (const HandEdit &edit : edits) {
            std::vector<DomNodeRecord *> kept;
            {
                // This inner block ends the parser's life, and with it the release of its
                // document, before the nodes in `kept` are destroyed. A node that left the tree
                // must therefore outlive the builder that made it.
                BuilderParser parser(type);
                DomNodeRecord *document = parser.parse(input);
                edit.apply(document, kept);
                // An EXPECT, since an ASSERT would return from the test at once and leave the
                // nodes in `kept` undestroyed.
                EXPECT_EQ(torv::dom::treeHoldsExactlyItsRecords(arenaOf(parser, type), document),
                          edit.passes)
                    << edit.name << ", " << type;
            }
            for (DomNodeRecord *node : kept) {
                domNodeDestroy(node);
            }
        }
    }
}

// A node of another parser's tree, moved in by hand, fails both trees.
TEST(DocumentCensus, FailsBothTreesOfANodeMovedBetweenThem) {
    for (int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
        BuilderParser source(type);
        // Declared after the source, so destroyed before it: the moved subtree is released with
        // the target's tree while the parser that made it still exists.
        BuilderParser target(type);
        DomNodeRecord *from = source.parse(kSampleMarkup);
        DomNodeRecord *to = target.parse(kSampleMarkup);
        DomNodeRecord *moved = domNodeFindNodeByName(from, "ul");
        unlinkByHand(moved);
        appendByHand(to, moved);
        // The source's tree is now short of a subtree, and the target's has all its own nodes plus
        // foreign ones, so one move covers both ways to fail.
        EXPECT_FALSE(torv::dom::treeHoldsExactlyItsRecords(arenaOf(source, type), from)) << type;
        EXPECT_FALSE(torv::dom::treeHoldsExactlyItsRecords(arenaOf(target, type), to)) << type;
    }
}

// A document that released node by node leaves the slabs its kept nodes lie in to them: the
// next document of the same parser does not count such a node as its own.
TEST(DocumentCensus, NodesOfAnEarlierDocumentAreNotTheNextOnes) {
    for (int32_t type : {TORV_EXTENSION_XML, TORV_EXTENSION_HTML}) {
        BuilderParser parser(type);
        DomNodeRecord *first = parser.parse(kSampleMarkup);
        DomNodeRecord *kept = domNodeFindNodeByName(first, "ul");
        // Unlinked before the second parse, which replaces the first document; still linked, the
        // node would be released along with it. `first` must not be used after that parse.
        unlinkByHand(kept);
        DomNodeRecord *second = parser.parse(kSampleMarkup);
        DomNodeRecord *ul = domNodeFindNodeByName(second, "ul");
        // The old ul takes the place of the new one, which then leaves. Both come from the same
        // markup, so the tree has as many nodes as the builder made, with the same names and
        // shape: a count alone would pass it, and only whose records they are tells the
        // difference. The insertion comes first because it needs the new ul's parent and position.
        insertByHand(ul->parentNode, kept, ul);
        unlinkByHand(ul);
        EXPECT_FALSE(torv::dom::treeHoldsExactlyItsRecords(arenaOf(parser, type), second)) << type;
        // The new ul is in no tree any more, so the test releases it; the old one goes with the
        // second document.
        domNodeDestroy(ul);
    }
}

} // namespace
