/*
 * Raises glibc's mmap and trim thresholds to 256 MiB, once per process.
 */
#include "core/largeblocks.h"

#include <malloc.h>

void keepLargeBlocksInHeap() {
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        return true;
    }();
    (void)done;
}
