// Where a node record and its strings live. Where the allocator can tell a block's size, a new
// node's name and value are stored in the record's own block, behind the record, so a node costs
// one allocation. Strings stored later (setters) always get blocks of their own; releasing a
// string therefore frees it only when it lies outside the record's block. Elsewhere every string
// has its own block.
#pragma once

#include <cstdint>
#include <torv/dom.h>

namespace torv::dom {

// A record with every field zero, the type stored unchecked, and copies of name and value (each
// may be null, giving a null field). Null when memory is short; nothing is left allocated then.
DomNodeRecord *newNodeRecord(int32_t nodeType, const char *name, const char *value);

// Releases a string held by node (null allowed), unless it is stored inside node's block.
void releaseNodeString(const DomNodeRecord *node, char *string);

// Releases node's strings and the record itself; the links are not looked at.
void releaseNodeRecord(DomNodeRecord *node);

} // namespace torv::dom
