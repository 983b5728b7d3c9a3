#include "PageBlock.h"

#include "ImageMemory.h"

#include <sys/mman.h>

PageBlock::PageBlock(std::size_t size)
{
    if (size == 0)
        return;
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return;
    bytes = static_cast<unsigned char*>(pages);
    length = size;
}

PageBlock::~PageBlock()
{
    if (bytes)
        ::munmap(bytes, length);
}

void PageBlock::faultIn()
{
    if (!bytes)
        return;
    ImageMemory::faultIn(bytes, length);
    // Where the system cannot fault a range in at once (older kernels), one write a page; the
    // contents stay as they are.
    volatile unsigned char* const pages = bytes;
    for (std::size_t at = 0; at < length; at += 4096)
        pages[at] = pages[at];
}
