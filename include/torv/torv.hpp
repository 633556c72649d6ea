/*
 * torv for C++17 and later: a header over the C interface that adds ownership, ranges,
 * std::string_view and exceptions, and nothing that costs more than the C calls below it.
 *
 *   torv::Parser parser;                       // HTML as a browser builds it; or Mode::html
 *                                              // (forgiving), Mode::xml, Mode::events
 *   torv::Node document = parser.parseFile("page.html");
 *   for (torv::Node link : document.findAll("a"))
 *       std::cout << link.attribute("href").value_or("") << '\n';
 *
 * Lifetimes follow the C library: a Parser owns its record, its builder and the document of its
 * latest parse; Node handles and the string_views they return borrow from that document and stay
 * valid until the next parse on that parser starts or the parser is destroyed (a value or name
 * view: until that value or name is set again). A NodeList owns its items, not the nodes.
 * Trees are built and changed through owners: a Document owns a tree made from nothing, an
 * OwnedNode a node that no tree holds (new, or taken out of a tree with Node::remove) until an
 * insert gives it to a tree. A node taken out of a parser's document outlives that document.
 *
 * Errors: std::bad_alloc when the library cannot get memory for a parser, a node, a result list,
 * a typed value or a serialized string; std::system_error when a file cannot be opened, read or
 * written, or an ostream fails. What the C library does silently when memory runs short inside
 * a parse, an edit or a serialization (text dropped, an edit not made, markup cut after its last
 * whole piece) is not turned into an exception.
 */
#ifndef TORV_TORV_HPP
#define TORV_TORV_HPP

#include <torv/cpp/basics.hpp>
#include <torv/cpp/building.hpp>
#include <torv/cpp/edit_support.hpp>
#include <torv/cpp/events.hpp>
#include <torv/cpp/node.hpp>
#include <torv/cpp/parser.hpp>
#include <torv/cpp/rewriter.hpp>
#include <torv/cpp/selectors.hpp>
#include <torv/cpp/text.hpp>

#endif /* TORV_TORV_HPP */
