// Building and changing trees through torv.hpp: creating, inserting, removing and moving nodes,
// Documents, the child views, and writing to ostreams and files. Every ownership path runs under
// the sanitizer build too, where a leak or a use after free fails the test.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <torv/torv.hpp>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using torv::Document;
using torv::Mode;
using torv::Node;
using torv::OwnedNode;

// Fails the test when a link of the subtree disagrees with another: each child's parent, the
// first and last child, and the sibling links both ways.
void expectConsistentLinks(Node root) {
    // The vector is an explicit stack in place of recursion, so a deep tree costs heap and not
    // call stack. The root must not be null, and its own parent and siblings are not looked at, so
    // a subtree inside a larger tree can be checked as well.
    std::vector<DomNodeRecord *> pending{root.raw()};
    while (!pending.empty()) {
        DomNodeRecord *node = pending.back();
        pending.pop_back();
        // Starting from null demands that the first child has no previous sibling. After the loop
        // it holds the last child reached, or null for a node without children, which is what
        // lastChild must equal.
        DomNodeRecord *previous = nullptr;
        for (DomNodeRecord *child = node->firstChild; child != nullptr;
             child = child->nextSibling) {
            EXPECT_EQ(child->parentNode, node) << child->nodeName;
            EXPECT_EQ(child->previousSibling, previous) << child->nodeName;
            previous = child;
            pending.push_back(child);
        }
        EXPECT_EQ(node->lastChild, previous) << node->nodeName;
    }
}

// Parses XML and takes out the empty texts that the parser delivers before every tag, so that
// the tree holds only what its markup shows.
Node parseWithoutEmptyTexts(torv::Parser &parser, const std::string &markup) {
    const Node document = parser.parse(markup);
    // The loop may remove nodes because findAll gives a finished list, not a walk along the links
    // being changed. The handle that remove returns is dropped at once, which destroys the empty
    // text.
    for (Node text : document.findAll("#text")) {
        if (text.value().empty()) {
            text.remove();
        }
    }
    // The result is only a view. The tree stays the parser's, so the caller must keep the parser
    // alive and must not parse with it again while using the Node.
    return document;
}

std::vector<std::string> namesOf(Node::ElementRange range) {
    std::vector<std::string> names;
    for (Node node : range) {
        names.emplace_back(node.name());
    }
    return names;
}

std::vector<std::string> namesOf(Node::ContentRange range) {
    std::vector<std::string> names;
    for (Node node : range) {
        // Texts are set in single quotes so that a text cannot pass for an element of the same
        // spelling: the text t gives 't' with its quotes, an element b gives plain b. A comment
        // shows by its node name, #comment.
        names.emplace_back(node.type() == torv::NodeType::text
                               ? "'" + std::string(node.value()) + "'"
                               : std::string(node.name()));
    }
    return names;
}

TEST(CppEdit, BuildsADocumentFromNothing) {
    Document doc(Mode::xml);
    EXPECT_EQ(doc.mode(), Mode::xml);
    EXPECT_EQ(doc->type(), torv::NodeType::document);
    const Node root = doc->append(doc.createElement("catalog"));
    root.setAttribute("version", 2);
    OwnedNode book = doc.createElement("book");
    book->setAttribute("id", "b1");
    book->append(doc.createText("Spelt"));
    // The insert empties the handle and returns a view of the node now in the tree, so work on the
    // node goes on through the view and not through book.
    const Node inserted = root.append(std::move(book));
    EXPECT_FALSE(book) << "the tree took the node";
    EXPECT_EQ(inserted.name(), "book");
    // Prepended after the book was appended, yet expected before it in the markup, which shows
    // that the order of calls does not decide the place.
    root.prepend(doc.createComment(" stock "));
    EXPECT_EQ(doc->serialize(),
              "<catalog version=\"2\"><!-- stock --><book id=\"b1\">Spelt</book></catalog>");
    expectConsistentLinks(*doc);
}

// An element made for an HTML document is marked as the HTML builder marks a parsed one.
TEST(CppEdit, HtmlElementsAreMarkedAutocloseLikeParsedOnes) {
    // BR and Li test that case does not matter, while brx and pp begin with the names br and p, so
    // a comparison by prefix alone would mark them wrongly.
    const char *const names[] = {"br",  "dd", "hr", "img", "input", "li",  "link", "meta", "p",
                                 "wbr", "BR", "Li", "div", "b",     "brx", "pp",   "ul"};
    torv::Parser parser(torv::Mode::html);
    for (const char *name : names) {
        // The expected mark is taken from a parsed element instead of a second list of names here,
        // so parser and factory are held to each other. The view stays good through the pass
        // because the next parse comes only with the next name.
        const Node parsed = parser.parse("<" + std::string(name) + ">").find(name);
        ASSERT_TRUE(parsed) << name;
        const OwnedNode html = torv::createElement(name, Mode::html);
        const OwnedNode xml = torv::createElement(name, Mode::xml);
        EXPECT_EQ(html->autoclose(), parsed.autoclose()) << name;
        EXPECT_FALSE(xml->autoclose()) << name;
        const Document document(Mode::html);
        const OwnedNode made = document.createElement(name);
        EXPECT_EQ(made->autoclose(), parsed.autoclose()) << name;
    }
    Document html(Mode::html);
    const Node p = html->append(html.createElement("p"));
    p.append(html.createText("x"));
    html->append(html.createElement("div")).append(html.createText("y"));
    // The div is a sibling of the p, not its child: the missing end tag comes from the p's
    // autoclose mark. Parsing this markup and writing it again must give the same text, so leaving
    // the tag out loses nothing on a round trip.
    EXPECT_EQ(html->serialize(), "<p>x<div>y</div>");
    EXPECT_EQ(html->serialize(), parser.parse(html->serialize()).serialize());
}

struct InsertCase {
    const char *where;
    std::function<Node(Node r, OwnedNode &&x)> insert;
    const char *markup;
};

TEST(CppEdit, InsertsAtEveryPlace) {
    const InsertCase cases[] = {
        {"append", [](Node r, OwnedNode &&x) { return r.append(std::move(x)); },
         "<r><a/><b/><x/></r>"},
        {"prepend", [](Node r, OwnedNode &&x) { return r.prepend(std::move(x)); },
         "<r><x/><a/><b/></r>"},
        {"before first",
         [](Node r, OwnedNode &&x) { return r.insertBefore(std::move(x), r.firstChild()); },
         "<r><x/><a/><b/></r>"},
        {"before last",
         [](Node r, OwnedNode &&x) { return r.insertBefore(std::move(x), r.lastChild()); },
         "<r><a/><x/><b/></r>"},
        {"after first",
         [](Node r, OwnedNode &&x) { return r.insertAfter(std::move(x), r.firstChild()); },
         "<r><a/><x/><b/></r>"},
        {"after last",
         [](Node r, OwnedNode &&x) { return r.insertAfter(std::move(x), r.lastChild()); },
         "<r><a/><b/><x/></r>"},
    };
    for (const InsertCase &c : cases) {
        torv::Parser parser(Mode::xml);
        // A new tree for each case, since the insert changes it. The empty texts have to go first:
        // one stands before the end tag of r too, so lastChild would be that text and "before
        // last" would put x after b.
        const Node r = parseWithoutEmptyTexts(parser, "<r><a/><b/></r>").find("r");
        OwnedNode x = torv::createElement("x", Mode::xml);
        const Node inserted = c.insert(r, std::move(x));
        EXPECT_FALSE(x) << c.where;
        EXPECT_EQ(inserted.name(), "x") << c.where;
        EXPECT_EQ(inserted.parent(), r) << c.where;
        EXPECT_EQ(r.serialize(), c.markup) << c.where;
        expectConsistentLinks(r);
    }
    // In a tree without children, a prepend has to set the first and the last child together;
    // there is no sibling to link to.
    Document empty(Mode::xml);
    EXPECT_EQ(empty->prepend(empty.createText("t")).value(), "t");
    EXPECT_EQ(empty->serialize(), "t");
}

struct RefusedCase {
    const char *what;
    // The handle comes as a plain reference because some cases use x twice in one expression, as
    // the receiver and as the node to insert. std::move is only a cast, so x still holds its node
    // when the receiver is taken from it.
    std::function<Node(Node tree, OwnedNode &x)> insert;
};

// An insert that cannot be made leaves the tree and the OwnedNode as they were.
TEST(CppEdit, RefusedInsertsChangeNothing) {
    // The tree passed in is the document, whose child is r. The element a is therefore a
    // grandchild, and naming it as the reference must be refused because it is not a direct child
    // of the receiver.
    const RefusedCase cases[] = {
        {"into a null Node", [](Node, OwnedNode &x) { return Node().append(std::move(x)); }},
        {"into a text",
         [](Node tree, OwnedNode &x) { return tree.find("#text").append(std::move(x)); }},
        {"into a comment",
         [](Node tree, OwnedNode &x) { return tree.find("#comment").prepend(std::move(x)); }},
        {"into an attribute",
         [](Node tree, OwnedNode &x) {
             return (*tree.find("a").attributes().begin()).append(std::move(x));
         }},
        {"into itself", [](Node, OwnedNode &x) { return x->append(std::move(x)); }},
        {"into its own subtree",
         [](Node, OwnedNode &x) { return x->firstChild().append(std::move(x)); }},
        {"before a grandchild",
         [](Node tree, OwnedNode &x) { return tree.insertBefore(std::move(x), tree.find("a")); }},
        {"after a grandchild",
         [](Node tree, OwnedNode &x) { return tree.insertAfter(std::move(x), tree.find("a")); }},
        {"before a null reference",
         [](Node tree, OwnedNode &x) { return tree.find("r").insertBefore(std::move(x), Node()); }},
        {"after an attribute",
         [](Node tree, OwnedNode &x) {
             // An attribute hangs from its element but is not one of its children, so it cannot
             // mark a place among them, even when the receiver is the very element that owns it.
             const Node a = tree.find("a");
             return a.insertAfter(std::move(x), *a.attributes().begin());
         }},
    };
    for (const RefusedCase &c : cases) {
        torv::Parser parser(Mode::xml);
        const Node tree = parser.parse("<r><a n=1>t</a><!--c--></r>");
        const std::string before = tree.serialize();
        OwnedNode x = torv::createElement("x", Mode::xml);
        // The child y gives the case "into its own subtree" a node to aim at, and the later check
        // of the markup shows that a refused insert keeps the whole subtree and not just its top.
        x->append(torv::createElement("y", Mode::xml));
        EXPECT_FALSE(c.insert(tree, x)) << c.what;
        ASSERT_TRUE(x) << c.what;
        EXPECT_EQ(x->serialize(), "<x><y/></x>") << c.what;
        EXPECT_EQ(tree.serialize(), before) << c.what;
        expectConsistentLinks(tree);
    }
    // Nodes that never go below another.
    Document doc(Mode::xml);
    // These handles adopt records made by the C functions, as createElement offers neither kind.
    // After the refusal each handle still holds its record and destroys it at the end of the test.
    OwnedNode document(domDocumentNew());
    EXPECT_FALSE(doc->append(std::move(document)));
    EXPECT_TRUE(document);
    OwnedNode attribute(domNodeNew(DOM_NODE_TYPE_ATTRIBUTE, "a", "1"));
    EXPECT_FALSE(doc->append(std::move(attribute)));
    EXPECT_TRUE(attribute);
    EXPECT_FALSE(doc->append(OwnedNode()));
    EXPECT_EQ(doc->serialize(), "");
}

TEST(CppEdit, RemoveHandsOverTheNodeAndLeavesTheLinksRight) {
    // First, middle and last child each touch other links: taking a out moves the parent's
    // firstChild, taking c out moves its lastChild, and taking b out only joins its two
    // neighbours.
    const std::pair<const char *, const char *> cases[] = {
        {"a", "<r><b/><c/></r>"},
        {"b", "<r><a/><c/></r>"},
        {"c", "<r><a/><b/></r>"},
    };
    for (const auto &[name, markup] : cases) {
        torv::Parser parser(Mode::xml);
        const Node r = parseWithoutEmptyTexts(parser, "<r><a/><b/><c/></r>").find("r");
        OwnedNode removed = r.find(name).remove();
        ASSERT_TRUE(removed) << name;
        EXPECT_EQ(removed->name(), name);
        EXPECT_FALSE(removed->parent() || removed->nextSibling() || removed->previousSibling());
        EXPECT_EQ(r.serialize(), markup);
        expectConsistentLinks(r);
    }
    torv::Parser parser(Mode::xml);
    const Node document = parseWithoutEmptyTexts(parser, "<r n=1><only/></r>");
    const Node r = document.find("r");
    r.find("only").remove(); // dropped at once: removed and destroyed
    EXPECT_EQ(r.serialize(), "<r n=\"1\"/>");
    EXPECT_FALSE(r.firstChild() || r.lastChild());
    // Nothing to take a node without a parent out of.
    EXPECT_FALSE(document.remove());
    // An attribute is refused in the same way as the document: remove takes out children only, and
    // it answers with an empty handle instead of an error.
    EXPECT_FALSE((*r.attributes().begin()).remove());
    EXPECT_FALSE(Node().remove());
    // The element is already free, so remove has nothing to hand over. It must not return a second
    // owner of the same node, or both handles would destroy it; the first one keeps it.
    OwnedNode free = torv::createElement("f", Mode::xml);
    EXPECT_FALSE(free->remove());
    EXPECT_TRUE(free);
}

// A node taken out of a parser's document outlives the document and the parser.
TEST(CppEdit, MovesNodesBetweenDocuments) {
    Document target(Mode::xml);
    const Node shelf = target->append(target.createElement("shelf"));
    // Declared outside the block so that it can be read after the parser is gone. It is a view,
    // valid because the shelf owns the item by then.
    Node moved;
    {
        torv::Parser parser(Mode::xml);
        const Node source = parser.parse("<list><item>a</item><item>b</item></list>");
        moved = shelf.append(source.find("item").remove());
        EXPECT_EQ(source.serialize(), "<list><item>b</item></list>");
        parser.parse("<other/>"); // the parser's first document is gone now
        shelf.append(parser.document().find("other").remove());
    }
    EXPECT_EQ(moved.parent(), shelf);
    EXPECT_EQ(target->serialize(), "<shelf><item>a</item><other/></shelf>");

    // Between two Documents, the first destroyed before the second.
    std::optional<Document> first(std::in_place, Mode::xml);
    (*first)->append(first->createElement("x")).append(first->createText("t"));
    // The x brings its text t along, so resetting the first Document right after must release
    // neither of them. Only the tree a node stands in decides how long it lives, not the Document
    // that made it.
    shelf.prepend((*first)->find("x").remove());
    first.reset();
    EXPECT_EQ(target->serialize(), "<shelf><x>t</x><item>a</item><other/></shelf>");

    // Within one tree: taken out and put back elsewhere.
    shelf.append(shelf.find("x").remove());
    EXPECT_EQ(target->serialize(), "<shelf><item>a</item><other/><x>t</x></shelf>");
    expectConsistentLinks(*target);
}

// Three owners share nodes (a parser's document, a Document and an OwnedNode) and are destroyed
// in each of the six orders; what remains stays whole until its own owner goes.
TEST(CppEdit, OwnersDestroyedInEveryOrder) {
    // The array has to start sorted: next_permutation then passes through the 3! = 6 orders and
    // returns false on coming back to the first, which ends the loop.
    std::array<int, 3> order{0, 1, 2};
    do {
        std::optional<torv::Parser> parser(std::in_place, Mode::xml);
        const Node parsed = parser->parse("<a><b>x</b><c/></a>");
        std::optional<Document> doc(std::in_place, Mode::xml);
        std::optional<OwnedNode> owned(parsed.find("b").remove());
        const Node r = (*doc)->append(doc->createElement("r"));
        r.append(parsed.find("c").remove());
        (**owned).append(doc->createElement("d"));
        // The Document made both d and e, but d now belongs to the handle's tree and e to the
        // parser's. When the Document is destroyed first, neither may go with it.
        parsed.find("a").append(doc->createElement("e"));
        for (int owner : order) {
            switch (owner) {
                case 0:
                    parser.reset();
                    break;
                case 1:
                    doc.reset();
                    break;
                default:
                    owned.reset();
            }
            // Each reset is followed by a look at the owners still there: two after the first, one
            // after the second, none after the third. A node freed with the wrong owner shows up
            // in the markup here or in the sanitizer build.
            if (parser) {
                EXPECT_EQ(parser->document().serialize(), "<a><e/></a>");
            }
            if (doc) {
                EXPECT_EQ((*doc)->serialize(), "<r><c/></r>");
            }
            if (owned) {
                EXPECT_EQ((**owned).serialize(), "<b>x<d/></b>");
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(CppEdit, HandlesAreMovedAndDestroyedOnce) {
    OwnedNode a = torv::createElement("a", Mode::xml);
    OwnedNode b = torv::createText("b");
    // Kept to compare identity after the move: the handle must hold the same node, not a copy with
    // an equal value.
    const Node viewOfB = b.get();
    a = std::move(b); // the old a is destroyed
    EXPECT_FALSE(b);
    EXPECT_EQ(a.get(), viewOfB);
    OwnedNode &alias = a;
    // Through the alias, source and target are one handle. An assignment that destroyed the old
    // node before taking the new one would lose b here.
    a = std::move(alias); // self-assignment keeps the node
    EXPECT_EQ(a->value(), "b");
    OwnedNode c(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(c->value(), "b");
    c.reset();
    EXPECT_FALSE(c);
    c.reset();

    OwnedNode d = torv::createComment("d");
    // release gives up the node without destroying it, so from here on the raw record is this
    // function's to free; without the domNodeDestroy below it would leak.
    DomNodeRecord *record = d.release();
    EXPECT_FALSE(d);
    domNodeDestroy(record);

    Document one(Mode::xml);
    one->append(one.createElement("one"));
    Document two(Mode::html);
    two->append(two.createElement("two"));
    // The mode travels with the tree, so one, made for XML, answers html afterwards. Leaving it
    // behind would make later elements get the marks of the wrong mode.
    one = std::move(two); // the first tree is destroyed
    EXPECT_EQ(one.mode(), Mode::html);
    EXPECT_EQ(one->serialize(), "<two/>");
    EXPECT_FALSE(two.root());
    EXPECT_FALSE(two->append(two.createElement("x"))) << "a moved-from Document holds nothing";
    EXPECT_THROW(Document events(Mode::events), std::invalid_argument);
    EXPECT_THROW(torv::createElement(static_cast<const char *>(nullptr), Mode::xml),
                 std::invalid_argument);
}

// A copy is the caller's: it outlives the parser of its original and changes apart from it.
TEST(CppEdit, ClonesAreDeepAndFree) {
    OwnedNode copy;
    {
        torv::Parser parser(torv::Mode::html);
        const Node list = parser.parse("<ul class=a><li>One<li><b>Two</b></ul><p>after").find("ul");
        // The copy goes into a handle declared outside the block, so the checks after it read the
        // clone when its original and the parser are gone.
        copy = list.clone();
        EXPECT_EQ(copy->serialize(), list.serialize());
        EXPECT_FALSE(copy->parent());
        EXPECT_FALSE(copy->nextSibling()) << "the following siblings stay behind";
        // The autoclose mark has to be copied with the node. Without it the markup checked after
        // the block would contain li end tags that the original does not have.
        EXPECT_TRUE(copy->find("li").autoclose());
        copy->find("b").setText("changed");
        EXPECT_EQ(list.find("b").serialize(), "<b>Two</b>");
    }
    EXPECT_EQ(copy->serialize(), "<ul class=\"a\"><li>One<li><b>changed</b></ul>");
    Document doc(Mode::html);
    doc->append(std::move(copy));
    // The clone is finished before the append begins, so the tree receives a separate copy of its
    // own first child, and no node is asked to stand in two places.
    doc->append(doc->firstChild().clone());
    EXPECT_EQ(doc->serialize(), "<ul class=\"a\"><li>One<li><b>changed</b></ul>"
                                "<ul class=\"a\"><li>One<li><b>changed</b></ul>");
    expectConsistentLinks(*doc);
    EXPECT_FALSE(Node().clone());
}

// Where a tree comes from: parsed by an XML or an HTML parser, or built from nothing in a
// Document.
enum class Origin { xmlParser, htmlParser, document };

// Owns a tree of its origin, parsed or built the same: <ul><i>a</i><i>b</i></ul> as the target
// of an insert, <n>m</n> as the source of the inserted node.
class TreeOwner {
  public:
    // A true target builds the tree that receives the node, false the one that gives it. Exactly
    // one of the two optionals is filled, and root, reparse and isParser rely on that to tell the
    // origins apart.
    TreeOwner(Origin origin, bool target) {
        if (origin == Origin::document) {
            document_.emplace(Mode::xml);
            const Node root = document_->root();
            if (target) {
                const Node ul = root.append(document_->createElement("ul"));
                ul.append(document_->createElement("i")).append(document_->createText("a"));
                ul.append(document_->createElement("i")).append(document_->createText("b"));
            } else {
                root.append(document_->createElement("n")).append(document_->createText("m"));
            }
            return;
        }
        parser_.emplace(origin == Origin::xmlParser ? Mode::xml : Mode::html);
        parser_->parse(target ? "<ul><i>a</i><i>b</i></ul>" : "<n>m</n>");
    }
    Node root() const { return parser_ ? parser_->document() : document_->root(); }
    // A parser parses again, which releases the tree it held; a Document keeps its tree.
    void reparse() {
        // After this, Nodes taken from a parsed tree must not be used any more. For a Document the
        // call does nothing, so its views stay good.
        if (parser_) {
            parser_->parse("<other/>");
        }
    }
    bool isParser() const { return parser_.has_value(); }

  private:
    std::optional<torv::Parser> parser_;
    std::optional<Document> document_;
};

struct TreeInsert {
    const char *name;
    Node (*insert)(Node ul, OwnedNode &&node);
    const char *markup; // the ul afterwards
};

// Every insert, of a fresh node or of one taken out of a parsed or built tree, into a parsed or a
// built tree: each tree is released with everything it holds, whichever owner goes first and
// whether or not a parser parses again before. The sanitizer build sees any leak or double free.
TEST(CppEdit, InsertedNodesAreReleasedWithTheTreeTheyJoined) {
    const TreeInsert inserts[] = {
        {"append", [](Node ul, OwnedNode &&n) { return ul.append(std::move(n)); },
         "<ul><i>a</i><i>b</i><n>m</n></ul>"},
        {"prepend", [](Node ul, OwnedNode &&n) { return ul.prepend(std::move(n)); },
         "<ul><n>m</n><i>a</i><i>b</i></ul>"},
        {"insertBefore",
         [](Node ul, OwnedNode &&n) {
             return ul.insertBefore(std::move(n), *std::next(ul.elements().begin()));
         },
         "<ul><i>a</i><n>m</n><i>b</i></ul>"},
        {"insertAfter",
         [](Node ul, OwnedNode &&n) {
             return ul.insertAfter(std::move(n), *ul.elements().begin());
         },
         "<ul><i>a</i><n>m</n><i>b</i></ul>"},
        {"insertAfter the last",
         [](Node ul, OwnedNode &&n) { return ul.insertAfter(std::move(n), ul.lastChild()); },
         "<ul><i>a</i><i>b</i><n>m</n></ul>"},
    };
    const Origin targets[] = {Origin::xmlParser, Origin::htmlParser, Origin::document};
    // The empty entry stands for a fresh node that never had a tree. With 5 inserts, 3 targets, 4
    // sources and 4 endings the loops run 240 combinations.
    const std::optional<Origin> sources[] = {std::nullopt, Origin::xmlParser, Origin::htmlParser,
                                             Origin::document};
    for (const TreeInsert &insert : inserts) {
        for (Origin targetOrigin : targets) {
            for (const std::optional<Origin> &sourceOrigin : sources) {
                for (int ending = 0; ending < 4; ++ending) {
                    // The ending packs two choices into one number: 0 and 1 go straight to the
                    // destruction, 2 and 3 parse again first; the even ones destroy the target
                    // first, the odd ones the source. Ending 3 thus parses again and then drops
                    // the source before the target.
                    const bool reparse = ending >= 2;
                    const bool targetFirst = ending % 2 == 0;
                    SCOPED_TRACE(
                        std::string(insert.name) + ", target " +
                        std::to_string(static_cast<int>(targetOrigin)) + ", source " +
                        (sourceOrigin ? std::to_string(static_cast<int>(*sourceOrigin)) : "fresh") +
                        ", ending " + std::to_string(ending));
                    auto target = std::make_unique<TreeOwner>(targetOrigin, true);
                    std::unique_ptr<TreeOwner> source;
                    OwnedNode node;
                    if (sourceOrigin) {
                        source = std::make_unique<TreeOwner>(*sourceOrigin, false);
                        node = source->root().find("n").remove();
                    } else {
                        node = torv::createElement("n", Mode::xml);
                        node->append(torv::createText("m"));
                    }
                    const Node ul = target->root().find("ul");
                    const Node inserted = insert.insert(ul, std::move(node));
                    ASSERT_TRUE(inserted);
                    EXPECT_EQ(ul.serialize(), insert.markup);
                    expectConsistentLinks(ul);
                    if (reparse) {
                        // The source parses again first. That releases the tree the node came
                        // from, and the node must not go with it, since it has joined the target.
                        if (source) {
                            source->reparse();
                        }
                        // A parser as target releases its tree here, the inserted node included,
                        // so nothing may be read through ul or inserted afterwards. Only a
                        // Document still has the node to check.
                        if (target->isParser()) {
                            target->reparse();
                        } else {
                            EXPECT_EQ(inserted.serialize(), "<n>m</n>");
                        }
                    }
                    if (targetFirst) {
                        target.reset();
                        source.reset();
                    } else {
                        source.reset();
                        // With the source gone the target must still be whole. The condition
                        // leaves out the one case where ul points into a tree already released: a
                        // parser that has parsed again.
                        if (!reparse || !target->isParser()) {
                            EXPECT_EQ(ul.serialize(), insert.markup);
                        }
                        target.reset();
                    }
                }
            }
        }
    }
}

struct SetTextCase {
    const char *markup;
    const char *node;
    const char *text;
    const char *result;
};

TEST(CppEdit, SetTextReplacesChildrenOrValue) {
    // The cases show the stored text written as it stands: "a<b" is not escaped on the way in or
    // out. An empty text leaves an element without children, written <p/>, while a text or comment
    // node has its own value replaced.
    const SetTextCase cases[] = {
        {"<p>a<b>x</b><!--c--></p>", "p", "new", "<p>new</p>"},
        {"<p>a<b>x</b></p>", "p", "", "<p/>"},
        {"<p/>", "p", "a<b", "<p>a<b</p>"},
        {"<p>a</p>", "#text", "z", "<p>z</p>"},
        {"<p><!--c--></p>", "#comment", "d", "<p><!--d--></p>"},
    };
    for (const SetTextCase &c : cases) {
        torv::Parser parser(Mode::xml);
        // For the case that sets a #text, the empty texts must be gone: one comes before the p
        // tag, and find would meet it before the a that is meant.
        const Node document = parseWithoutEmptyTexts(parser, c.markup);
        document.find(c.node).setText(c.text);
        EXPECT_EQ(document.serialize(), c.result) << c.markup;
        expectConsistentLinks(document);
    }
    Document doc(Mode::xml);
    doc->append(doc.createElement("a"));
    doc->setText("only text");
    EXPECT_EQ(doc->serialize(), "only text");
    // A null pointer is not the same as an empty string: null leaves the children alone, while ""
    // would remove them. The cast gives the null the type of a C string.
    doc->setText(static_cast<const char *>(nullptr));
    EXPECT_EQ(doc->serialize(), "only text");
    Node().setText("x");
}

TEST(CppEdit, NamesAttributesAndMarks) {
    Document doc(Mode::html);
    const Node div = doc->append(doc.createElement("div"));
    div.append(doc.createText("x"));
    div.setName("section");
    div.setAttribute("id", "main");
    div.setAttribute("hidden", "");
    div.setAttribute("data-n", 3);
    // Asked for as ID but set as id: in this HTML document the name matches whatever its case. The
    // markup below shows it gone, with the empty hidden written as a bare name.
    div.removeAttribute("ID");
    EXPECT_EQ(doc->serialize(), "<section hidden data-n=\"3\">x</section>");
    div.setAutoclose(true);
    EXPECT_EQ(doc->serialize(), "<section hidden data-n=\"3\">x");
    // The mark is taken back before the next check so that the end tag is written again and the
    // escaped form can be seen on both tags. Only the angle brackets change there; the quotes
    // stay.
    div.setAutoclose(false);
    div.setEscaped(true);
    EXPECT_EQ(doc->serialize(), "&lt;section hidden data-n=\"3\"&gt;x&lt;/section&gt;");
    div.firstChild().setName("renamed"); // only elements take a name
    EXPECT_EQ(div.firstChild().name(), "#text");
    div.firstChild().setAutoclose(true);
    EXPECT_FALSE(div.firstChild().autoclose());
}

struct ViewCase {
    Mode mode;
    const char *markup;
    std::vector<std::string> elements;
    std::vector<std::string> content;
};

TEST(CppEdit, ChildViewsSkipWhatTheyLeaveOut) {
    const ViewCase cases[] = {
        {Mode::html, "<ul><li>a<li>b</ul>", {"li", "li"}, {"li", "li"}},
        {Mode::xml,
         "<r>\n <a/> <!--c-->t<b/></r>",
         {"a", "b"},
         {"'\n '", "a", "' '", "#comment", "'t'", "b"}},
        {Mode::xml, "<r>only text</r>", {}, {"'only text'"}},
        {Mode::xml, "<r></r>", {}, {}},
    };
    for (const ViewCase &c : cases) {
        torv::Parser parser(c.mode);
        // elements() steps over the empty text an XML parse puts before the first tag, so this is
        // the top element in both modes. The Node that parse returns is a temporary, but the tree
        // is the parser's, so top stays valid.
        const Node top = *parser.parse(c.markup).elements().begin();
        EXPECT_EQ(namesOf(top.elements()), c.elements) << c.markup;
        EXPECT_EQ(namesOf(top.childrenWithoutEmptyText()), c.content) << c.markup;
        EXPECT_EQ(top.elements().empty(), c.elements.empty()) << c.markup;
    }
    EXPECT_TRUE(Node().elements().empty());
    EXPECT_TRUE(Node().childrenWithoutEmptyText().empty());
    torv::Parser parser(torv::Mode::html);
    const Node document = parser.parse("<p>a<p>b");
    // The two counts differ by one because children() includes a child that is no element, and
    // elements() leaves it out.
    EXPECT_EQ(std::distance(document.children().begin(), document.children().end()), 3);
    EXPECT_EQ(std::distance(document.elements().begin(), document.elements().end()), 2);
}

// A stream buffer that takes nothing, as a full disk would.
class FullBuffer : public std::streambuf {
  protected:
    // The class sets up no put area, so the first character written already arrives here, and the
    // end-of-file answer makes the stream set its badbit.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// A loop over the children may take out the child it stands on: the iterators read the next
// link before the body runs.
TEST(CppEdit, LoopsMayRemoveTheChildTheyStandOn) {
    using Visit = std::function<void(Node)>;
    const std::pair<const char *, std::function<void(Node, const Visit &)>> loops[] = {
        {"children",
         [](Node r, const Visit &visit) {
             for (Node child : r.children()) {
                 visit(child);
             }
         }},
        {"elements",
         [](Node r, const Visit &visit) {
             for (Node child : r.elements()) {
                 visit(child);
             }
         }},
        {"childrenWithoutEmptyText",
         [](Node r, const Visit &visit) {
             for (Node child : r.childrenWithoutEmptyText()) {
                 visit(child);
             }
         }},
    };
    for (const auto &[name, loop] : loops) {
        torv::Parser parser(Mode::xml);
        const Node r = parser.parse("<r><a/>t<b/><!--c--><c/></r>").find("r");
        std::vector<Node> expected;
        // The first pass changes nothing and records the order to expect. The second removes each
        // child as it goes and must meet the same nodes.
        loop(r, [&](Node child) { expected.push_back(child); });
        Document target(Mode::xml);
        std::vector<Node> visited;
        loop(r, [&](Node child) {
            visited.push_back(child);
            // Once appended to the target, the child is the last one there and has no next
            // sibling. An iterator that read the link only after the body would stop after one
            // child.
            target->append(child.remove());
        });
        EXPECT_TRUE(visited == expected) << name;
        // Guards against both passes finding nothing and so agreeing. The elements view gives
        // exactly a, b and c, hence 3; the other two views also give the text and the comment.
        EXPECT_GE(visited.size(), 3u) << name;
        expectConsistentLinks(r);
        expectConsistentLinks(*target);
    }
}

// The ostream form writes what the string form gives, also past the stdio buffer.
TEST(CppEdit, WritesToAnOstream) {
    Document doc(Mode::xml);
    const Node list = doc->append(doc.createElement("list"));
    // Each item takes at least 13 characters, as in <item n="0"/>, so 20000 of them make 260000 or
    // more and pass the size checked below.
    for (int i = 0; i < 20000; ++i) {
        list.append(doc.createElement("item")).setAttribute("n", i);
    }
    std::ostringstream out;
    out << "before:";
    doc->serialize(out);
    EXPECT_EQ(out.str(), "before:" + doc->serialize());
    EXPECT_GT(out.str().size(), size_t{200000});

    FullBuffer full;
    std::ostream failing(&full);
    std::ostringstream bad;
    bad.setstate(std::ios::badbit);
    // The two streams fail at different moments: the first accepts the call and fails on writing,
    // the second is bad before anything is written. Both must end in the same error code.
    for (std::ostream *stream : std::initializer_list<std::ostream *>{&failing, &bad}) {
        try {
            doc->serialize(*stream);
            ADD_FAILURE() << "no exception";
        } catch (const std::system_error &error) {
            EXPECT_EQ(error.code(), std::make_error_code(std::io_errc::stream));
        }
    }
    // A stream that throws passes its own exception on.
    std::ostream throwing(&full);
    // This needs a new stream that is still good: on one whose badbit is already set, exceptions()
    // itself would throw, outside the check. The type expected is the narrower
    // std::ios_base::failure, so a plain std::system_error would not pass.
    throwing.exceptions(std::ios::badbit);
    EXPECT_THROW(doc->serialize(throwing), std::ios_base::failure);
}

TEST(CppEdit, SavesToAFile) {
    // A writable array and not a pointer to a literal, because mkstemp writes the chosen name over
    // the X's. It also creates the file, so save is tested on a path that already exists.
    char pattern[] = "/tmp/torv-edit-XXXXXX";
    const int descriptor = mkstemp(pattern);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    const std::string path = pattern;
    Document doc(Mode::html);
    doc->append(doc.createElement("p")).append(doc.createText("saved"));
    doc->save(path);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<p>saved");
    std::remove(path.c_str());

    // The first path fails on opening. /dev/full opens normally and refuses the bytes, and text
    // this short may wait in a buffer until it is flushed, so an error that comes that late has to
    // be reported too.
    const std::pair<std::string, int> failures[] = {
        {"/nonexistent-torv-dir/x.html", ENOENT},
        {"/dev/full", ENOSPC},
    };
    for (const auto &[file, code] : failures) {
        try {
            doc->save(file);
            ADD_FAILURE() << file;
        } catch (const std::system_error &error) {
            EXPECT_EQ(error.code().value(), code) << file;
            EXPECT_NE(std::string(error.what()).find("'" + file + "'"), std::string::npos);
        }
    }
}

// Deep trees are built, moved and destroyed without recursion, and each insert checks for a
// cycle at the cost of the shorter walk, so neither a long chain of appends nor moving the deep
// subtree to a shallow place takes long.
TEST(CppEdit, DeepTreesBuildMoveAndDestroy) {
    constexpr int kDepth = 200000;
    Document doc(Mode::xml);
    Node node = *doc;
    for (int i = 0; i < kDepth; ++i) {
        // Each element goes below the one before. A cycle check that climbed to the root each time
        // would take about 200000 * 200000 / 2, or 20 billion, steps over the loop.
        node = node.append(doc.createElement("a"));
        ASSERT_TRUE(node);
    }
    Document other(Mode::xml);
    const Node top = other->append(other.createElement("top"));
    // The opposite shape: the receiver is near its root while the moved subtree is 200000 levels
    // deep, so here the short walk is the one up from top.
    const Node moved = top.append(doc->firstChild().remove());
    EXPECT_EQ(moved.name(), "a");
    EXPECT_FALSE(doc->firstChild());
    // node is still the deepest element of the chain that has just been taken out, so this would
    // close a cycle. The refused chain stays with the temporary handle, which destroys it at the
    // end of the statement; node must not be used after that.
    EXPECT_FALSE(node.append(top.firstChild().remove())) << "not into its own subtree";
    EXPECT_FALSE(top.firstChild()) << "the refused node stayed with the handle and is gone";
}

} // namespace
