// Setting an attribute from inside the library, with the new attribute node carved from an
// arena when one is given (the tree builders pass theirs).
#pragma once

#include "node_arena.h"

#include <torv/dom.h>

namespace torv::dom {

// domElementSetAttribute, with the new node taken from arena (null: a block of its own).
void setAttribute(DomNodeRecord *element, const char *name, const char *value, NodeArena *arena);

} // namespace torv::dom
