// A sequence of tree edits driven by the input: nodes are made, or taken out of a tree a builder
// parsed, linked as children and siblings, inserted, removed, renamed, given and stripped of
// attributes, searched, written out and destroyed, through the tree functions and with links
// written straight into the records by hand. Parsers stay open for a while, so that their trees
// are edited in place (by hand too) before the parser parses again or is destroyed, while the
// nodes that left them live on. A model of the links, names and attributes follows every edit as
// the header describes it, and after each one every live node's record must match the model; the
// sanitizers see every node that is read after being destroyed or never destroyed.
//
// Input: a stream of operations, each an opcode byte followed by the bytes it uses.
#include "fuzz_support.h"
#include "hand_links.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <torv/dom.h>
#include <torv/parser.h>
#include <torv/select.h>
#include <vector>

namespace {

using torv_fuzz::ByteReader;
using Text = std::optional<std::string>;

// Stands for a missing node wherever an index is kept. recordOf turns it into a null pointer, but
// at() would cast it to a huge size_t and index far outside the vector, so test for it before
// calling at().
constexpr int kNone = -1;
// Tested before an operation adds nodes, not while it adds them. With 39 live nodes a parse still
// goes ahead and takes in its whole tree, and closeParser parses again without testing, so the
// pool can pass 40.
constexpr size_t kMostNodes = 40;
constexpr size_t kMostOpenParsers = 2;

struct Attribute {
    std::string name;
    std::string value;
};

// Links are indexes into Model::nodes_, not pointers, because that vector moves its entries when
// it grows. Name and value are optional so that a null string in the record stays distinct from an
// empty one.
struct ModelNode {
    DomNodeRecord *record = nullptr;
    int32_t type = 0;
    Text name;
    Text value;
    int parent = kNone;
    int firstChild = kNone;
    int lastChild = kNone;
    int previous = kNone;
    int next = kNone;
    std::vector<Attribute> attributes;
    // Cleared when the record is destroyed. The entry itself stays, so the indexes of other nodes
    // never shift.
    bool alive = true;
    bool parsersDocument = false; // owned by an open parser: never linked in or destroyed here
};

// A parser whose document is in the model.
struct OpenParser {
    TorvParserRecord *parser;
    int32_t type;
    int document;
    // Links were written by hand somewhere since it parsed: selections below its document go
    // through an index that only the tree functions keep up to date, so they are not checked.
    bool linkedByHand;
};

// Equality that ignores ASCII case only. The range test has to come before the 0x20 bit is set:
// 'A' (0x41) becomes 'a' (0x61), but setting the bit everywhere would also make '@' (0x40) equal
// to '`' (0x60).
bool sameFolded(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x >= 'A' && x <= 'Z' ? x | 0x20 : x) != (y >= 'A' && y <= 'Z' ? y | 0x20 : y)) {
            return false;
        }
    }
    return true;
}

// Includes pairs that differ only in case, for the folded comparisons, and the names that text,
// comment and document nodes carry, so a search or a rename can meet those nodes as well as
// elements.
const std::array<const char *, 14> kNames = {
    "a",        "A",         "b", "p",   "br",  "#text", "#TEXT",
    "#comment", "#document", "",  "x/y", "<q>", "id",    "ID",
};
const std::array<const char *, 8> kValues = {
    "", "v", "two words", "with \"double\"", "with 'single'", "both \" and '", "<b>&amp;", "a--b",
};

// Applies each operation twice, once to the library's records and once to the entries in nodes_,
// which predict what the records must look like. An operation added here has to change both sides,
// or neither when the library is expected to refuse it; otherwise the checkAll after that step
// aborts.
class Model {
  public:
    explicit Model(ByteReader &reader) : reader_(reader) {}

    // Opcodes run from 0 to 22, and 22 falls to the default case, closeParser. Checking after
    // every step ties a mismatch to the operation that caused it. The final destruction runs
    // whatever the input did, so a node still allocated afterwards is a real leak.
    void run() {
        while (!reader_.empty()) {
            step(reader_.byte() % 23);
            checkAll();
        }
        destroyEverything();
    }

  private:
    // The reference lasts only until nodes_ grows, so do not hold one across create or an
    // adoption.
    ModelNode &at(int index) { return nodes_[static_cast<size_t>(index)]; }

    DomNodeRecord *recordOf(int index) { return index == kNone ? nullptr : at(index).record; }

    // A snapshot in ascending index order. Nodes destroyed while a caller walks it stay listed,
    // which is why destroyEverything tests alive again.
    std::vector<int> liveNodes() const {
        std::vector<int> live;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].alive) {
                live.push_back(static_cast<int>(i));
            }
        }
        return live;
    }

    // A live node chosen by the input, or kNone when there is none.
    int pickNode() {
        const std::vector<int> live = liveNodes();
        return live.empty() ? kNone : live[reader_.below(static_cast<uint32_t>(live.size()))];
    }

    // Choices 0 to 13 take a table entry and 14 takes up to six bytes of the input. The piece ends
    // at a NUL, so the string kept in the model and the C string handed to the library have the
    // same length.
    std::string pickName() {
        const uint32_t choice = reader_.below(static_cast<uint32_t>(kNames.size()) + 1);
        return choice < kNames.size() ? kNames[choice] : std::string(reader_.piece(6, '\0'));
    }

    Text pickNameOrNull() { return reader_.below(8) == 0 ? Text() : Text(pickName()); }

    // Of the ten choices, 0 to 7 are table entries, 8 is null and 9 takes up to eight bytes from
    // the input.
    Text pickValueOrNull() {
        const uint32_t choice = reader_.below(static_cast<uint32_t>(kValues.size()) + 2);
        if (choice == kValues.size()) {
            return Text();
        }
        return choice < kValues.size() ? kValues[choice] : std::string(reader_.piece(8, '\0'));
    }

    // The pointer belongs to the Text, so the Text must outlive the call it is passed to and stay
    // unchanged during it.
    static const char *cString(const Text &text) { return text ? text->c_str() : nullptr; }

    // Creating, appending a child and setting an attribute own two opcodes each, which makes them
    // twice as likely as the others and lets trees grow faster than they are taken apart. Changing
    // the number of cases also means changing the modulus in run.
    void step(uint8_t operation) {
        switch (operation) {
            case 0:
            case 1:
                create();
                break;
            case 2:
            case 3:
                appendChild(pickNode(), pickNode());
                break;
            case 4:
                appendSibling(pickNode(), pickNode());
                break;
            case 5:
                removeChild();
                break;
            case 6:
                destroy(pickNode());
                break;
            case 7:
                destroySpecific(pickNode());
                break;
            case 8:
            case 9:
                setAttribute(pickNode());
                break;
            case 10:
                unsetAttribute(pickNode());
                break;
            case 11:
                rename(pickNode());
                break;
            case 12:
                search(pickNode());
                break;
            case 13:
                serialize(pickNode());
                break;
            case 14:
                setFlags(pickNode());
                break;
            case 15:
                editList();
                break;
            case 16:
                adoptParsedNodes();
                break;
            case 17:
                insertBefore();
                break;
            case 18:
                linkByHand();
                break;
            case 19:
                unlinkByHand(pickNode());
                break;
            case 20:
                moveAttributeByHand(pickNode(), pickNode());
                break;
            case 21:
                openParser();
                break;
            default:
                closeParser();
                break;
        }
    }

    // ---- Making and linking nodes --------------------------------------------------------

    void create() {
        if (liveNodes().size() >= kMostNodes) {
            return;
        }
        ModelNode node;
        switch (reader_.below(5)) {
            case 0:
                node.record = domDocumentNew();
                node.type = DOM_NODE_TYPE_DOCUMENT;
                node.name = "#document";
                break;
            case 1:
                node.name = pickNameOrNull();
                node.record = domElementNew(cString(node.name));
                node.type = DOM_NODE_TYPE_ELEMENT;
                break;
            case 2:
                node.value = pickValueOrNull();
                node.record = domTextNew(cString(node.value));
                node.type = DOM_NODE_TYPE_TEXT;
                node.name = "#text";
                break;
            case 3:
                node.value = pickValueOrNull();
                node.record = domCommentNew(cString(node.value));
                node.type = DOM_NODE_TYPE_COMMENT;
                node.name = "#comment";
                break;
            default:
                // Any type from 0 to 7 with any name and value, so the type and the name may
                // contradict each other, such as a text node called "p". Code that works on the
                // pool must not infer one from the other.
                node.type = static_cast<int32_t>(reader_.below(8));
                node.name = pickNameOrNull();
                node.value = pickValueOrNull();
                node.record = domNodeNew(node.type, cString(node.name), cString(node.value));
                break;
        }
        // Every constructor must deliver a record, also when the name or value passed to it was
        // null.
        FUZZ_CHECK(node.record != nullptr);
        nodes_.push_back(node);
    }

    static DomNodeRecord *documentOf(TorvParserRecord *parser, int32_t type) {
        DomNodeRecord *document = type == TORV_EXTENSION_XML ? torvExtensionXmlGetDocument(parser)
                                                             : torvExtensionHtmlGetDocument(parser);
        FUZZ_CHECK(document != nullptr);
        return document;
    }

    static void parse(TorvParserRecord *parser, std::string_view markup) {
        torvParserParseString(parser, markup.data(), static_cast<uint32_t>(markup.size()));
    }

    // Takes the children of a builder's document, with their subtrees, into the pool; the parser
    // then parses again, which destroys the rest of its first tree, and is destroyed.
    void adoptParsedNodes() {
        // The input is read before the limit is tested, so the operation uses up the same bytes
        // whether or not it goes ahead. openParser and closeParser do the same.
        const int32_t type = reader_.below(2) == 0 ? TORV_EXTENSION_XML : TORV_EXTENSION_HTML;
        const std::string_view markup = reader_.piece(48, '\0');
        if (liveNodes().size() >= kMostNodes) {
            return;
        }
        TorvParserRecord parser;
        FUZZ_CHECK(torvParserInitialize(&parser, type, nullptr, nullptr) == 1);
        parse(&parser, markup);
        DomNodeRecord *document = documentOf(&parser, type);
        // Each child is detached before it is adopted. adoptSubtree looks up every link among the
        // records of the subtree, and a parent or sibling left outside would make that lookup
        // throw. The loop ends because each removal moves firstChild on.
        while (document->firstChild != nullptr) {
            DomNodeRecord *child = document->firstChild;
            domNodeRemoveChild(document, child);
            adoptSubtree(child);
        }
        // The adopted nodes are no longer in the parser's tree, so neither this parse nor the
        // destruction after it may touch them; the checkAll that follows reads them all. Parsers
        // on the stack are destroyed with 0, those from torvParserNew with 1.
        parse(&parser, markup);
        torvParserDestroy(&parser, 0);
    }

    // A parser that keeps its document in the pool until closeParser: its nodes are edited in
    // place, and may leave it or be joined by others.
    void openParser() {
        const int32_t type = reader_.below(2) == 0 ? TORV_EXTENSION_XML : TORV_EXTENSION_HTML;
        const std::string_view markup = reader_.piece(48, '\0');
        if (liveNodes().size() >= kMostNodes || parsers_.size() >= kMostOpenParsers) {
            return;
        }
        TorvParserRecord *parser = torvParserNew();
        FUZZ_CHECK(parser != nullptr);
        FUZZ_CHECK(torvParserInitialize(parser, type, nullptr, nullptr) == 1);
        parse(parser, markup);
        parsers_.push_back({parser, type, adoptDocument(parser, type), false});
    }

    // The mark keeps the document from being linked under another node, given siblings or passed
    // to the destroy functions. Its descendants carry no mark and can be moved or destroyed like
    // other nodes.
    int adoptDocument(TorvParserRecord *parser, int32_t type) {
        const int document = adoptSubtree(documentOf(parser, type));
        at(document).parsersDocument = true;
        return document;
    }

    // The parser's document goes with everything in it at the time, by a parse of new markup or
    // with the parser.
    void closeParser() {
        const bool parseAgain = reader_.below(2) == 0;
        const std::string_view markup = reader_.piece(48, '\0');
        if (parsers_.empty()) {
            return;
        }
        const auto chosen =
            parsers_.begin() + reader_.below(static_cast<uint32_t>(parsers_.size()));
        // Must come before the parse or the destruction, while the model still describes the old
        // tree. It follows the current links, so nodes that joined the tree since the parse die
        // with it, and nodes that left it stay alive.
        forgetSubtree(chosen->document);
        if (parseAgain) {
            parse(chosen->parser, markup);
            // Adoption appends to nodes_, not to parsers_, so the iterator is still valid here.
            chosen->document = adoptDocument(chosen->parser, chosen->type);
            return;
        }
        torvParserDestroy(chosen->parser, 1);
        parsers_.erase(chosen);
    }

    // Returns the index of the root's model node.
    int adoptSubtree(DomNodeRecord *root) {
        // Works in two passes. The first gives every record of the subtree an index; the second
        // translates the record's pointers into those indexes, which cannot be done earlier
        // because a link may lead to a record not yet visited.
        std::map<const DomNodeRecord *, int> indexOf;
        std::vector<DomNodeRecord *> pending{root};
        while (!pending.empty()) {
            DomNodeRecord *record = pending.back();
            pending.pop_back();
            ModelNode node;
            node.record = record;
            node.type = record->nodeType;
            node.name = record->nodeName != nullptr ? Text(record->nodeName) : Text();
            node.value = record->nodeValue != nullptr ? Text(record->nodeValue) : Text();
            for (const DomNodeRecord *a = record->attributes; a != nullptr; a = a->nextSibling) {
                // Names and values of attributes are copied into plain strings, so neither may be
                // null in a parsed tree.
                node.attributes.push_back({a->nodeName, a->nodeValue});
            }
            indexOf[record] = static_cast<int>(nodes_.size());
            nodes_.push_back(node);
            for (DomNodeRecord *child = record->firstChild; child != nullptr;
                 child = child->nextSibling) {
                pending.push_back(child);
            }
        }
        // at() throws for a record outside the subtree, so a stray link in a freshly parsed tree
        // ends the run here. The root itself must have no parent and no siblings.
        const auto index = [&](const DomNodeRecord *record) {
            return record != nullptr ? indexOf.at(record) : kNone;
        };
        for (const auto &[record, at] : indexOf) {
            ModelNode &node = nodes_[static_cast<size_t>(at)];
            node.parent = index(record->parentNode);
            node.firstChild = index(record->firstChild);
            node.lastChild = index(record->lastChild);
            node.previous = index(record->previousSibling);
            node.next = index(record->nextSibling);
        }
        return indexOf.at(root);
    }

    // A parser's document is free too, but only its parser may link or destroy it.
    bool isFree(int index) {
        // A free node may still have children; they move with it. The index must not be kNone.
        const ModelNode &node = at(index);
        return node.parent == kNone && node.previous == kNone && node.next == kNone &&
               !node.parsersDocument;
    }

    // The first node of the parentless chain that holds the node's tree.
    int rootOf(int index) {
        // With a parentless chain A, B where C is a child of B, the walk from C climbs to B and
        // then steps back to A. It ends only because the model never holds a cycle, which the
        // guards in the linking operations ensure.
        while (at(index).parent != kNone) {
            index = at(index).parent;
        }
        while (at(index).previous != kNone) {
            index = at(index).previous;
        }
        return index;
    }

    // The child must be unlinked already, since its old neighbours are not updated. Its previous
    // link is taken from the parent's lastChild before that field is overwritten.
    void linkAsLastChild(int parent, int child) {
        ModelNode &p = at(parent);
        ModelNode &c = at(child);
        c.previous = p.lastChild;
        if (p.lastChild != kNone) {
            at(p.lastChild).next = child;
        } else {
            p.firstChild = child;
        }
        p.lastChild = child;
        c.parent = parent;
        c.next = kNone;
    }

    // Only a free node that does not hold the target in its own tree may be linked in.
    void appendChild(int parent, int child) {
        // Testing the parent for kNone covers the child too: both were picked from the same pool,
        // so either both exist or neither does. A free child heads a chain of one, so
        // rootOf(parent) equals it exactly when the parent lies in its tree or is the child
        // itself, and linking would close a cycle.
        if (parent == kNone || !isFree(child) || rootOf(parent) == child) {
            return;
        }
        domNodeAppendChild(recordOf(parent), recordOf(child));
        linkAsLastChild(parent, child);
    }

    void appendSibling(int node, int sibling) {
        // The last condition keeps a parser's document without siblings. The others are those of
        // appendChild.
        if (node == kNone || !isFree(sibling) || rootOf(node) == sibling ||
            at(node).parsersDocument) {
            return;
        }
        domNodeAppendSibling(recordOf(node), recordOf(sibling));
        // The new sibling goes to the end of the list, not right after the node: appending 4 to
        // node 1 among the children 1, 2, 3 gives 1, 2, 3, 4. A parentless chain grows at its end
        // in the same way, but there is no parent whose lastChild would need updating.
        if (at(node).parent != kNone) {
            linkAsLastChild(at(node).parent, sibling);
            return;
        }
        int last = node;
        while (at(last).next != kNone) {
            last = at(last).next;
        }
        at(last).next = sibling;
        at(sibling).previous = last;
    }

    // Closes the gap between the neighbours. A missing neighbour means the parent's firstChild or
    // lastChild changes instead, and at the end of a parentless chain nothing does. For a node
    // without links this has no effect.
    void unlink(int index) {
        ModelNode &node = at(index);
        if (node.previous != kNone) {
            at(node.previous).next = node.next;
        } else if (node.parent != kNone) {
            at(node.parent).firstChild = node.next;
        }
        if (node.next != kNone) {
            at(node.next).previous = node.previous;
        } else if (node.parent != kNone) {
            at(node.parent).lastChild = node.previous;
        }
        node.parent = node.previous = node.next = kNone;
    }

    void linkBefore(int parent, int child, int reference) {
        ModelNode &p = at(parent);
        ModelNode &c = at(child);
        // Read before the reference's previous link is overwritten, as it decides whether the
        // child follows another node or becomes the first. Inserting 9 before 2 in 1, 2 gives 1,
        // 9, 2; before 1 it also changes the parent's firstChild.
        const int before = at(reference).previous;
        c.parent = parent;
        c.previous = before;
        c.next = reference;
        at(reference).previous = child;
        if (before != kNone) {
            at(before).next = child;
        } else {
            p.firstChild = child;
        }
    }

    // A child of the parent, or kNone (a last child to come), chosen by the input.
    int pickReference(int parent) {
        // A parent with three children gives four equally numbered choices, the fourth being
        // kNone. Without children the result is kNone.
        std::vector<int> children;
        for (int child = at(parent).firstChild; child != kNone; child = at(child).next) {
            children.push_back(child);
        }
        const uint32_t choice = reader_.below(static_cast<uint32_t>(children.size()) + 1);
        return choice < children.size() ? children[choice] : kNone;
    }

    // Before a child of the parent, at the end, or before a node that is not its child.
    void insertBefore() {
        const int parent = pickNode();
        const int child = pickNode();
        if (parent == kNone || !isFree(child) || rootOf(parent) == child) {
            return;
        }
        // One choice in four takes any live node as the reference. If that is not a child of the
        // parent, which includes the node being inserted, the model stays as it was: the library
        // is expected to refuse and leave every link alone.
        const int reference = reader_.below(4) == 0 ? pickNode() : pickReference(parent);
        domNodeInsertBefore(recordOf(parent), recordOf(child), recordOf(reference));
        if (reference == kNone) {
            linkAsLastChild(parent, child);
        } else if (at(reference).parent == parent) {
            linkBefore(parent, child, reference);
        }
    }

    // ---- Links written by hand -----------------------------------------------------------

    void noteLinksByHand() {
        // Marks all open parsers, without working out whose tree is touched. The callers do this
        // before their own checks, so even an edit that is then skipped turns the selection checks
        // off.
        for (OpenParser &open : parsers_) {
            open.linkedByHand = true;
        }
    }

    void linkByHand() {
        noteLinksByHand();
        const int parent = pickNode();
        const int child = pickNode();
        if (parent == kNone || !isFree(child) || rootOf(parent) == child) {
            return;
        }
        // Unlike insertBefore, the reference here is a real child of the parent or none at all,
        // because the links are written directly with no library call to refuse a wrong one.
        const int reference = pickReference(parent);
        torv_test::insertByHand(recordOf(parent), recordOf(child), recordOf(reference));
        if (reference == kNone) {
            linkAsLastChild(parent, child);
        } else {
            linkBefore(parent, child, reference);
        }
    }

    // Out of a child list, or out of a parentless chain (also from its head, which leaves the
    // rest of the chain to the node after it).
    void unlinkByHand(int index) {
        noteLinksByHand();
        if (index == kNone) {
            return;
        }
        torv_test::unlinkByHand(recordOf(index));
        unlink(index);
    }

    // An attribute record taken out of one chain and put at the end of another (or the same).
    void moveAttributeByHand(int from, int to) {
        noteLinksByHand();
        if (from == kNone || to == kNone || at(from).attributes.empty()) {
            return;
        }
        const uint32_t position = reader_.below(static_cast<uint32_t>(at(from).attributes.size()));
        // A copy, since erasing the entry below shifts the later ones into its place.
        const Attribute moved = at(from).attributes[position];
        std::vector<Attribute> &target = at(to).attributes;
        // Two attributes whose names differ at most in case must not meet on one node: looking up
        // the second by name would yield the first one's value, and checkAttributes would fail.
        // Within a single node the attribute is taken out first, so a, b, c with position 0 simply
        // becomes b, c, a.
        if (to != from && findAttribute(at(to), moved.name) != target.end()) {
            return;
        }
        DomNodeRecord *attribute = recordOf(from)->attributes;
        // The model's vector and the record chain keep the same order, so the same number of steps
        // leads to the same attribute.
        for (uint32_t i = 0; i < position; ++i) {
            attribute = attribute->nextSibling;
        }
        torv_test::removeAttributeByHand(recordOf(from), attribute);
        torv_test::appendAttributeByHand(recordOf(to), attribute);
        at(from).attributes.erase(at(from).attributes.begin() + position);
        target.push_back(moved);
    }

    // With the node's own parent, another node or null as the parent argument.
    void removeChild() {
        const int node = pickNode();
        if (node == kNone) {
            return;
        }
        const uint32_t choice = reader_.below(3);
        const int parent = choice == 0 ? at(node).parent : choice == 1 ? pickNode() : kNone;
        domNodeRemoveChild(recordOf(parent), recordOf(node));
        // A null parent argument takes the node out of whatever list or chain holds it, while a
        // node that is not its parent must change nothing. When the node's own parent is chosen
        // and it has none, the argument is null too.
        if (parent == kNone || at(node).parent == parent) {
            unlink(node);
        }
    }

    // ---- Destruction ---------------------------------------------------------------------

    void forgetSubtree(int index) {
        // Follows children only, never the siblings of the starting node, and leaves the links of
        // dead entries as they were. A caller that destroys a chain has to name each of its
        // members.
        std::vector<int> pending{index};
        while (!pending.empty()) {
            const int current = pending.back();
            pending.pop_back();
            at(current).alive = false;
            for (int child = at(current).firstChild; child != kNone; child = at(child).next) {
                pending.push_back(child);
            }
        }
    }

    void destroy(int index) {
        if (index == kNone || at(index).parsersDocument) {
            return;
        }
        // What dies depends on the position. A node with a parent goes alone with its subtree, but
        // a parentless one takes the nodes after it along: destroying B in the chain A, B, C
        // leaves only A, whose next link must then be cleared.
        std::vector<int> doomed{index};
        if (at(index).parent != kNone) {
            unlink(index);
        } else {
            for (int after = at(index).next; after != kNone; after = at(after).next) {
                doomed.push_back(after);
            }
            if (at(index).previous != kNone) {
                at(at(index).previous).next = kNone;
            }
        }
        domNodeDestroy(recordOf(index));
        for (int node : doomed) {
            forgetSubtree(node);
        }
    }

    void destroySpecific(int index) {
        if (index == kNone || at(index).parsersDocument) {
            return;
        }
        // Here only the node and its subtree die, even in a parentless chain: destroying B in A,
        // B, C leaves A linked to C.
        unlink(index);
        domNodeDestroySpecific(recordOf(index));
        forgetSubtree(index);
    }

    void destroyEverything() {
        // Parsers go first, because destroy refuses their documents. Each tree is forgotten in the
        // model while its links can still be followed.
        while (!parsers_.empty()) {
            forgetSubtree(parsers_.back().document);
            torvParserDestroy(parsers_.back().parser, 1);
            parsers_.pop_back();
        }
        for (int index : liveNodes()) {
            // Only heads of parentless chains are destroyed directly; every other node hangs below
            // or after one. The alive test is needed because the list was made beforehand and an
            // earlier destruction may have taken this node.
            if (at(index).alive && at(index).parent == kNone && at(index).previous == kNone) {
                destroy(index);
            }
        }
        FUZZ_CHECK(liveNodes().empty());
    }

    // ---- Names, values, attributes, flags ------------------------------------------------

    std::vector<Attribute>::iterator findAttribute(ModelNode &node, const std::string &name) {
        auto it = node.attributes.begin();
        while (it != node.attributes.end() && !sameFolded(it->name, name)) {
            ++it;
        }
        return it;
    }

    void setAttribute(int index) {
        const std::string name = pickName();
        const Text value = pickValueOrNull();
        if (index == kNone) {
            domElementSetAttribute(nullptr, name.c_str(), cString(value));
            return;
        }
        domElementSetAttribute(recordOf(index), name.c_str(), cString(value));
        // A null value must leave the attributes untouched, also when one of that name exists.
        if (!value) {
            return;
        }
        ModelNode &node = at(index);
        auto existing = findAttribute(node, name);
        if (existing != node.attributes.end()) {
            // Only the value is replaced. Setting "ID" on a node that has "id" keeps the old
            // spelling and the old place in the chain, and checkAttributes compares names exactly.
            existing->value = *value;
        } else {
            node.attributes.push_back({name, *value});
        }
    }

    void unsetAttribute(int index) {
        const std::string name = pickName();
        if (index == kNone) {
            return;
        }
        domElementUnsetAttribute(recordOf(index), name.c_str());
        ModelNode &node = at(index);
        auto existing = findAttribute(node, name);
        if (existing != node.attributes.end()) {
            node.attributes.erase(existing);
        }
    }

    // A null name or value keeps the old one.
    void rename(int index) {
        if (index == kNone) {
            return;
        }
        const Text name = pickNameOrNull();
        const Text value = pickValueOrNull();
        domNodeSetName(recordOf(index), cString(name));
        domNodeSetValue(recordOf(index), cString(value));
        // Tests whether a name was given, not whether it has characters: an empty string does
        // replace the old name.
        if (name) {
            at(index).name = name;
        }
        if (value) {
            at(index).value = value;
        }
    }

    void setFlags(int index) {
        if (index != kNone) {
            // Bit 0 goes to autoclose and bit 1 to escaped. The model keeps no copy of them, so
            // checkAll does not compare them.
            const uint8_t flags = reader_.byte();
            recordOf(index)->autoclose = flags & 1;
            recordOf(index)->escaped = (flags >> 1) & 1;
        }
    }

    // ---- Search, lists, serializer -------------------------------------------------------

    void addSubtree(std::vector<DomNodeRecord *> &order, int index, const std::string &name) {
        std::vector<int> pending{index};
        while (!pending.empty()) {
            const int current = pending.back();
            pending.pop_back();
            const Text &nodeName = at(current).name;
            if (nodeName && sameFolded(*nodeName, name)) {
                order.push_back(recordOf(current));
            }
            std::vector<int> children;
            for (int child = at(current).firstChild; child != kNone; child = at(child).next) {
                children.push_back(child);
            }
            // Children go onto the stack in reverse so that the first is popped first, giving
            // document order. A node 1 with children 2 and 3, where 2 has a child 4, is visited as
            // 1, 2, 4, 3.
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }

    // Every match in visit order: the start's subtree, then when it heads a parentless chain the
    // subtrees of the nodes after it.
    std::vector<DomNodeRecord *> expectedMatches(int start, const std::string &name) {
        std::vector<DomNodeRecord *> order;
        addSubtree(order, start, name);
        // A start further along a chain, or one with a parent, is limited to its own subtree.
        if (at(start).parent == kNone && at(start).previous == kNone) {
            for (int after = at(start).next; after != kNone; after = at(after).next) {
                addSubtree(order, after, name);
            }
        }
        return order;
    }

    static std::vector<DomNodeRecord *> listed(const DomNodeListRecord *list) {
        std::vector<DomNodeRecord *> nodes;
        for (const DomNodeListItem *item = list->firstItem; item != nullptr; item = item->next) {
            nodes.push_back(item->node);
            FUZZ_CHECK(item->next != nullptr || item == list->lastItem);
        }
        FUZZ_CHECK(nodes.size() == static_cast<size_t>(list->numEntries));
        return nodes;
    }

    void search(int start) {
        const std::string name = pickName();
        if (start == kNone) {
            FUZZ_CHECK(domNodeFindNodesByName(nullptr, name.c_str()) == nullptr);
            return;
        }
        const std::vector<DomNodeRecord *> expected = expectedMatches(start, name);
        DomNodeRecord *first = domNodeFindNodeByName(recordOf(start), name.c_str());
        FUZZ_CHECK(first == (expected.empty() ? nullptr : expected.front()));
        DomNodeListRecord *list = domNodeFindNodesByName(recordOf(start), name.c_str());
        // A name search without matches gives a null list, not an empty one, unlike
        // domNodeSelectAll, which must return a list every time.
        FUZZ_CHECK((list == nullptr) == expected.empty());
        if (list != nullptr) {
            FUZZ_CHECK(listed(list) == expected);
            // The _r form adds to the list it is given and does not drop duplicates, so a second
            // search over the same tree must leave each match twice, in two full runs.
            domNodeFindNodesByName_r(list, recordOf(start), name.c_str());
            std::vector<DomNodeRecord *> twice = expected;
            twice.insert(twice.end(), expected.begin(), expected.end());
            FUZZ_CHECK(listed(list) == twice);
            domNodeListDestroy(list);
        }
        // From the first attribute the search covers the whole chain, and only it.
        DomNodeRecord *firstAttribute = recordOf(start)->attributes;
        std::vector<DomNodeRecord *> attributes;
        for (DomNodeRecord *a = firstAttribute; a != nullptr; a = a->nextSibling) {
            if (sameFolded(a->nodeName, name)) {
                attributes.push_back(a);
            }
        }
        // For a node without attributes this passes null, and the answer must be null as well.
        first = domNodeFindNodeByName(firstAttribute, name.c_str());
        FUZZ_CHECK(first == (attributes.empty() ? nullptr : attributes.front()));
        selectBelowDocument(start, name, expected);
    }

    // Below a parser's document, a selection by element name finds the elements the name search
    // found, the first time (a walk) and again (through the document's element index, which every
    // edit since the parse must have kept right or dropped).
    void selectBelowDocument(int start, const std::string &name,
                             const std::vector<DomNodeRecord *> &matches) {
        const auto open = std::find_if(parsers_.begin(), parsers_.end(), [&](const OpenParser &p) {
            return p.document == start && !p.linkedByHand;
        });
        // The name is used as selector text as it stands, so only plain letters qualify. "#text"
        // would be read as an id, and "x/y" is not a type selector.
        const bool cssName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        });
        if (open == parsers_.end() || !cssName) {
            return;
        }
        std::vector<DomNodeRecord *> expected;
        for (DomNodeRecord *node : matches) {
            // The name search counts the start itself and nodes of any type; a selection returns
            // only elements strictly below the start.
            if (node != recordOf(start) && node->nodeType == DOM_NODE_TYPE_ELEMENT) {
                expected.push_back(node);
            }
        }
        DomSelectorRecord *selector = domSelectorNew(name.c_str(), DOM_SELECTOR_HTML, nullptr);
        FUZZ_CHECK(selector != nullptr);
        for (int round = 0; round < 3; ++round) {
            DomNodeListRecord *list = domNodeSelectAll(recordOf(start), selector);
            FUZZ_CHECK(list != nullptr && listed(list) == expected);
            domNodeListDestroy(list);
        }
        domSelectorDestroy(selector);
    }

    void serialize(int index) {
        // An empty pool gives a null node here, so the serializers and the reference are also run
        // on null.
        DomNodeRecord *node = recordOf(index);
        torv_fuzz::checkSame(torv_fuzz::stringMarkup(node), torv_fuzz::referenceMarkup(node, false),
                             "string form");
        torv_fuzz::checkSame(torv_fuzz::streamMarkup(node), torv_fuzz::referenceMarkup(node, true),
                             "stream form");
        // Appending to a string the caller holds.
        char *text = static_cast<char *>(std::malloc(3));
        FUZZ_CHECK(text != nullptr);
        std::memcpy(text, "ab", 3);
        // Counts the bytes in use including the NUL, so "ab" starts at 3. If the markup is 5
        // characters long, the text becomes 7 and the counter must end at 8. The block may be
        // replaced during the call, hence the pointer is passed by address and only the current
        // one is freed.
        int32_t counter = 3;
        domNodeSerializeToString_r(node, &text, &counter);
        const std::string expected = "ab" + torv_fuzz::referenceMarkup(node, false);
        FUZZ_CHECK(text != nullptr && expected == text);
        FUZZ_CHECK(counter == static_cast<int32_t>(expected.size()) + 1);
        std::free(text);
    }

    // A result list filled and emptied by hand, against a vector of the same nodes.
    void editList() {
        DomNodeListRecord *list = domNodeListNew();
        FUZZ_CHECK(list != nullptr && listed(list).empty());
        std::vector<DomNodeRecord *> expected;
        // Up to seven edits. The same node may be added several times, and removal takes out just
        // its first occurrence; removing an absent node changes nothing. With an empty pool the
        // node is null, which the list has to hold like any other entry.
        for (uint32_t count = reader_.below(8); count > 0; --count) {
            DomNodeRecord *node = recordOf(pickNode());
            if (reader_.below(2) == 0) {
                domNodeListAddNode(list, node);
                expected.push_back(node);
            } else {
                domNodeListRemoveNode(list, node);
                auto it = std::find(expected.begin(), expected.end(), node);
                if (it != expected.end()) {
                    expected.erase(it);
                }
            }
            FUZZ_CHECK(listed(list) == expected);
            FUZZ_CHECK(domNodeListGetNumEntries(list) == static_cast<int32_t>(expected.size()));
        }
        domNodeListDestroy(list);
    }

    // ---- Checking the records against the model -------------------------------------------

    static bool sameText(const char *actual, const Text &expected) {
        // A null string matches only an absent Text, so a record holding "" where null is expected
        // fails.
        return expected ? actual != nullptr && *expected == actual : actual == nullptr;
    }

    void checkAttributes(ModelNode &node) {
        const DomNodeRecord *attribute = node.record->attributes;
        const DomNodeRecord *previous = nullptr;
        for (size_t i = 0; i < node.attributes.size(); ++i) {
            FUZZ_CHECK(attribute != nullptr && attribute->previousSibling == previous);
            FUZZ_CHECK(attribute->parentNode == nullptr && attribute->firstChild == nullptr);
            FUZZ_CHECK(node.attributes[i].name == attribute->nodeName);
            FUZZ_CHECK(node.attributes[i].value == attribute->nodeValue);
            const char *enumerated = domElementEnumAttributes(node.record, static_cast<int32_t>(i));
            // Compares pointers, not characters: the enumeration must return the record's own
            // string. The lookup in the next check is held to the same, which works only while no
            // two names on a node are equal apart from case.
            FUZZ_CHECK(enumerated == attribute->nodeName);
            FUZZ_CHECK(domElementGetAttribute(node.record, enumerated) == attribute->nodeValue);
            previous = attribute;
            attribute = attribute->nextSibling;
        }
        // The chain must end where the model does, so an attribute too many is caught as surely as
        // a missing one.
        FUZZ_CHECK(attribute == nullptr);
        const auto count = static_cast<int32_t>(node.attributes.size());
        FUZZ_CHECK(domElementEnumAttributes(node.record, count) == nullptr);
    }

    void checkAll() {
        for (size_t i = 0; i < nodes_.size(); ++i) {
            ModelNode &node = nodes_[i];
            // A dead entry's record pointer dangles, so it must be skipped before anything is read
            // through it.
            if (!node.alive) {
                continue;
            }
            const DomNodeRecord *record = node.record;
            FUZZ_CHECK(record->nodeType == node.type);
            FUZZ_CHECK(sameText(record->nodeName, node.name));
            FUZZ_CHECK(sameText(record->nodeValue, node.value));
            // Links are compared as pointers through recordOf, so a link that still leads to a
            // destroyed or replaced record fails even if the contents look alike.
            FUZZ_CHECK(record->parentNode == recordOf(node.parent));
            FUZZ_CHECK(record->firstChild == recordOf(node.firstChild));
            FUZZ_CHECK(record->lastChild == recordOf(node.lastChild));
            FUZZ_CHECK(record->previousSibling == recordOf(node.previous));
            FUZZ_CHECK(record->nextSibling == recordOf(node.next));
            checkAttributes(node);
        }
    }

    ByteReader &reader_;
    // Grows only. Dead entries keep their slots for the whole run, which keeps every stored index
    // valid.
    std::vector<ModelNode> nodes_;
    std::vector<OpenParser> parsers_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ByteReader reader(data, size);
    // A new model for each input, so no node or parser carries over and an input gives the same
    // edits whenever it is run.
    Model model(reader);
    model.run();
    return 0;
}
