#include "MemoryRelief.h"

#include "ImageMemory.h"

#include <malloc.h>

namespace MemoryRelief {

void release()
{
    ImageMemory::release();
    ::malloc_trim(0);
}

void releaseAll()
{
    ImageMemory::releaseAll();
    ::malloc_trim(0);
}

void configure()
{
    // A fixed threshold also stops glibc from raising it after the first large free, which would
    // keep every later screen-sized block on the heap.
    ::mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    // malloc_trim gives back the free pages inside every arena but never the free top of a
    // worker thread's arena: only a free() in that arena shrinks it, and only past this
    // threshold. At 4 MB a thread that once held a recogniser's scraps kept up to that much
    // resident for good; much below 2 MB the recogniser's own churn is given back and faulted in
    // again within a single reading (a tenth more page faults per grab at 512 KB).
    ::mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
}

} // namespace MemoryRelief
