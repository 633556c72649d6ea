// The memory of released documents, kept for the documents parsed after them. With glibc's
// default settings, a released tree at the top of the heap goes back to the kernel, and the next
// tree pays a page fault for every 4 KiB it touches again, which costs about as much as the
// parse. Slabs that no record uses any more wait here instead, up to kCachedSlabBytes, and the
// arenas carve the next documents from them.
//
// This is the library's one piece of shared mutable state. It takes no lock: it is a few slots,
// each holding a chain of slabs (linked through SlabHead::older), that threads swap with atomic
// exchanges, so a document released on one thread feeds a parse on any other. A chain's first
// slab counts the bytes of the whole chain in its `references`, which no record uses while the
// slab is cached. domReleaseCachedMemory() frees everything kept, and so does the end of the
// process; slabs released after that go straight back to malloc.
#pragma once

#include "node_arena.h"

#include <cstddef>

namespace torv::dom {

// The most the cache keeps: the slabs of the tree of a large page (an 8 MB HTML file builds
// about 60 MB of them), or of several usual pages at once. A program holds no more than it held
// when its trees were alive, and gets it back from domReleaseCachedMemory().
constexpr size_t kCachedSlabBytes = 64 * 1024 * 1024;

// A chain of cached slabs, or null when the cache has none. The caller owns them.
SlabHead *takeCachedSlabs();

// Gives the cache a chain of slabs that no record uses (null: nothing); what exceeds its bound,
// or finds no free slot, is freed.
void cacheSlabs(SlabHead *chain);

} // namespace torv::dom
