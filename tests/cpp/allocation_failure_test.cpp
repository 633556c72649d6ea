// When the library runs out of memory the C++ header throws std::bad_alloc and leaks nothing.
#include "failing_allocator.h"

#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <string>
#include <torv/torv.hpp>

namespace {

using torv_test::FailingAllocator;

// Runs the action with allocation 1, 2, 3... failing in turn until it gets through without a
// failure; each run must either succeed or throw std::bad_alloc, and leave no block behind.
template <class Action>
void failEachAllocation(Action action) {
    for (long n = 1;; ++n) {
        const long before = FailingAllocator::liveBlocks();
        bool threw = false;
        FailingAllocator::failAllocation(n);
        try {
            action();
        } catch (const std::bad_alloc &) {
            threw = true;
        }
        const bool failed = FailingAllocator::failureHappened();
        FailingAllocator::disarm();
        EXPECT_EQ(FailingAllocator::liveBlocks(), before) << "allocation " << n;
        if (!failed) {
            EXPECT_FALSE(threw);
            return;
        }
    }
}

TEST(CppAllocationFailure, ParserThatCannotBeMadeThrowsBadAlloc) {
    for (torv::Mode mode :
         {torv::Mode::html5, torv::Mode::html, torv::Mode::xml, torv::Mode::events}) {
        failEachAllocation([mode] { torv::Parser parser(mode); });
    }
}

// A parse of the standard tree keeps what it could build; a new C parser for a changed flag or
// context throws.
TEST(CppAllocationFailure, StandardParsesKeepWhatTheyBuiltAndLeakNothing) {
    failEachAllocation([] {
        torv::Parser parser;
        parser.setScripting(true);
        parser.setFragmentContext("td");
        parser.parse("<p>a<noscript>b</noscript>");
        parser.parse("<i>c");
    });
}

TEST(CppAllocationFailure, SearchAndTypedReadsThrowBadAlloc) {
    torv::Parser parser(torv::Mode::html);
    const torv::Node document = parser.parse("<p><a href=1 n=2.5>x</a><a>y</a>");
    // A list is complete or not made at all.
    failEachAllocation([&] { EXPECT_EQ(document.findAll("a").size(), 2u); });
    failEachAllocation([&] { EXPECT_EQ(document.find("a").attributeAs<double>("n"), 2.5); });
    failEachAllocation(
        [&] { EXPECT_EQ(document.find("a").attributeAs<torv::Bytes>("href"), torv::Bytes{}); });
}

// The string may be cut where memory ran out, as the C serializer leaves it; it never leaks.
TEST(CppAllocationFailure, TextAndReferenceFunctionsThrowBadAlloc) {
    torv::Parser parser(torv::Mode::html);
    const torv::Node document = parser.parse("<b>fish &amp; chips</b><i>&lt;3</i>");
    failEachAllocation([&] { EXPECT_EQ(document.text(), "fish & chips<3"); });
    failEachAllocation([&] { EXPECT_EQ(document.rawText(), "fish &amp; chips&lt;3"); });
    failEachAllocation([&] { EXPECT_EQ(document.visibleText(), "fish & chips<3"); });
    torv::Parser another(torv::Mode::html);
    const torv::Node link = another.parse("<a title='&lt;'>").find("a");
    failEachAllocation([&] { EXPECT_EQ(link.attributeText("title"), "<"); });
    failEachAllocation([] { EXPECT_EQ(torv::decodeReferences("&eacute;"), "\u00e9"); });
    failEachAllocation([] { EXPECT_EQ(torv::escapeText("a<b"), "a&lt;b"); });
    failEachAllocation([] { EXPECT_EQ(torv::escapeAttribute("\""), "&quot;"); });
}

TEST(CppAllocationFailure, SerializeThrowsOrGivesAString) {
    torv::Parser parser(torv::Mode::html);
    const torv::Node document = parser.parse("<div><a href=1>x</a><b>y</b></div>");
    failEachAllocation([&] { document.serialize(); });
}

// Making a node or a Document throws, with nothing made; an edit keeps what it cannot replace.
// (The checks read the tree without serializing it, which would allocate.)
TEST(CppAllocationFailure, BuildingThrowsBadAllocAndLeaksNothing) {
    failEachAllocation([] {
        torv::Document doc(torv::Mode::html);
        torv::OwnedNode list = doc.createElement("ul");
        list->append(doc.createElement("li")).append(doc.createText("item"));
        doc->append(std::move(list));
        doc->prepend(doc.createComment("c"));
        EXPECT_EQ(doc->firstChild().value(), "c");
        EXPECT_EQ(doc->lastChild().firstChild().firstChild().value(), "item");
    });
    failEachAllocation([] {
        torv::Document doc(torv::Mode::xml);
        const torv::Node div = doc->append(doc.createElement("div"));
        div.append(doc.createText("a"));
        div.append(doc.createElement("b"));
        try {
            div.setText("replaced");
        } catch (const std::bad_alloc &) {
            EXPECT_EQ(div.firstChild().value(), "a") << "the children stay";
            EXPECT_EQ(div.lastChild().name(), "b");
            throw;
        }
        EXPECT_EQ(div.firstChild().value(), "replaced");
        EXPECT_EQ(div.firstChild(), div.lastChild());
    });
}

TEST(CppAllocationFailure, CloneThrowsBadAllocAndLeaksNothing) {
    torv::Parser parser(torv::Mode::html);
    const torv::Node list = parser.parse("<ul id=x><li>a<li>b</ul>").find("ul");
    const std::string markup = list.serialize();
    failEachAllocation([&] {
        const torv::OwnedNode copy = list.clone();
        FailingAllocator::disarm(); // the check allocates
        EXPECT_EQ(copy->serialize(), markup);
    });
}

TEST(CppAllocationFailure, ParsesUnderMemoryShortageWithoutLeaking) {
    failEachAllocation([] {
        torv::Parser parser(torv::Mode::html);
        parser.parse("<ul><li class=a>x<li>y</ul><!--c-->");
    });
}

} // namespace
