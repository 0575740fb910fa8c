#include "core/utils/heap_reuse.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Blocks above the mapping threshold (the 40 MB record array among them) would be
    // mapped fresh and unmapped on every load; from the heap they are reused.
    mallopt(M_MMAP_MAX, 0);
    // The heap's free top stays with the process up to this size.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // Small blocks are merged as they are freed, not held in fast bins for one long merging
    // pass at the next large request (a reload frees some 600,000 texts, then reserves
    // room for the new records).
    mallopt(M_MXFAST, 0);
#endif
}
