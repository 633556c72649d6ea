// Whether a builder's document may be released as a whole. Links written by hand mark no slab as
// edited, so before the arena frees a document's slabs without visiting its nodes, one walk of
// the tree confirms that this frees exactly the tree: it holds as many records as were carved
// for the document (none taken out), and each of them was (none linked in from elsewhere).
#pragma once

#include "node_arena.h"

#include <torv/dom.h>

namespace torv::dom {

// Whether the tree from the document (null: none) holds exactly the records the arena carved for
// it, attributes included, and the document is linked into nothing. The walk only reads, and
// gives up at the first record too many or from elsewhere, so no link written by hand makes it
// loop; links that do not form a tree (a node held in two places) are beyond it, as they are
// beyond the functions that destroy a tree.
bool treeHoldsExactlyItsRecords(NodeArena *arena, const DomNodeRecord *document);

} // namespace torv::dom
