#include "heap.h"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace torvbench {

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
size_t heapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
// A malloc that replaces glibc's (a sanitizer's, say) leaves mallinfo2 at zero.
bool heapMeasurable() {
    size_t before = heapInUse();
    void *volatile probe = std::malloc(1 << 20);
    bool grew = heapInUse() > before;
    std::free(probe);
    return grew;
}
#else
bool heapMeasurable() {
    return false;
}
size_t heapInUse() {
    return 0;
}
#endif

#if defined(__GLIBC__)
void keepFreedMemory() {
    // -1 turns trimming off: any positive threshold fits in an int, and a tree of gigabytes that
    // is freed would be trimmed past it, so that every run paid fresh pages again.
    mallopt(M_TRIM_THRESHOLD, -1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // glibc's largest
}
#else
void keepFreedMemory() {}
#endif

size_t residentNow() {
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return 0;
    }
    unsigned long pages = 0;
    unsigned long resident = 0;
    int got = std::fscanf(statm, "%lu %lu", &pages, &resident);
    std::fclose(statm);
    return got == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

size_t residentPeak() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    size_t peak = static_cast<size_t>(usage.ru_maxrss) * 1024; // Linux reports KiB
    size_t now = residentNow(); // the high-water mark can lag the current count by a few pages
    return peak > now ? peak : now;
}

} // namespace torvbench
