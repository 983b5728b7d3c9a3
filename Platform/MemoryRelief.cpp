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
    ::mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
}

} // namespace MemoryRelief
