#include "slab_cache.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <torv/dom.h>

namespace torv::dom {
namespace {

// One chain per document released while another was being built; parsers on many threads share
// a few chains, and a release that finds every slot taken frees its slabs.
constexpr size_t kChainSlots = 16;

class SlabCache {
  public:
    constexpr SlabCache() = default;
    SlabCache(const SlabCache &) = delete;
    SlabCache &operator=(const SlabCache &) = delete;
    // The end of the process: what is kept goes, and later releases free their slabs at once.
    ~SlabCache() {
        closed_.store(true, std::memory_order_release);
        releaseAll();
    }

    SlabHead *take() {
        for (std::atomic<SlabHead *> &slot : slots_) {
            if (slot.load(std::memory_order_relaxed) == nullptr) {
                continue;
            }
            SlabHead *chain = slot.exchange(nullptr, std::memory_order_acquire);
            if (chain != nullptr) {
                bytes_.fetch_sub(chain->references, std::memory_order_relaxed);
                return chain;
            }
        }
        return nullptr;
    }

    void give(SlabHead *chain) {
        if (closed_.load(std::memory_order_acquire)) {
            freeChain(chain);
            return;
        }
        SlabHead *kept = nullptr;
        uint32_t keptBytes = 0;
        while (chain != nullptr) {
            SlabHead *older = chain->older;
            if (reserve(chain->size)) {
                chain->older = kept;
                kept = chain;
                keptBytes += chain->size;
            } else {
                freeSlab(chain);
            }
            chain = older;
        }
        if (kept == nullptr) {
            return;
        }
        kept->references = keptBytes;
        for (std::atomic<SlabHead *> &slot : slots_) {
            SlabHead *empty = nullptr;
            if (slot.load(std::memory_order_relaxed) == nullptr &&
                slot.compare_exchange_strong(empty, kept, std::memory_order_release,
                                             std::memory_order_relaxed)) {
                return;
            }
        }
        bytes_.fetch_sub(keptBytes, std::memory_order_relaxed);
        freeChain(kept);
    }

    void releaseAll() {
        for (std::atomic<SlabHead *> &slot : slots_) {
            SlabHead *chain = slot.exchange(nullptr, std::memory_order_acquire);
            if (chain != nullptr) {
                bytes_.fetch_sub(chain->references, std::memory_order_relaxed);
                freeChain(chain);
            }
        }
    }

  private:
    static void freeChain(SlabHead *chain) {
        while (chain != nullptr) {
            SlabHead *older = chain->older;
            freeSlab(chain);
            chain = older;
        }
    }

    // Counts a slab of `size` bytes in, unless the cache would then hold more than its bound.
    bool reserve(uint32_t size) {
        size_t held = bytes_.load(std::memory_order_relaxed);
        while (held + size <= kCachedSlabBytes) {
            if (bytes_.compare_exchange_weak(held, held + size, std::memory_order_relaxed)) {
                return true;
            }
        }
        return false;
    }

    std::atomic<SlabHead *> slots_[kChainSlots] = {};
    std::atomic<size_t> bytes_{0}; // in the slots, and counted in by a give under way
    std::atomic<bool> closed_{false};
};

static_assert(std::atomic<SlabHead *>::is_always_lock_free &&
              std::atomic<size_t>::is_always_lock_free);
static_assert(kCachedSlabBytes <= UINT32_MAX);

constinit SlabCache cache;

} // namespace

SlabHead *takeCachedSlabs() {
    return cache.take();
}

void cacheSlabs(SlabHead *chain) {
    if (chain != nullptr) {
        cache.give(chain);
    }
}

} // namespace torv::dom

extern "C" void domReleaseCachedMemory(void) {
    torv::dom::cache.releaseAll();
}
