/*
 * Owns one private anonymous mapping and passes it between owners. Address and length change
 * together: both are zero for an empty buffer, otherwise the length is what the kernel needs to
 * remap or unmap the pages. The mapping ends with the buffer, or leaves it through a handle that
 * has to reach release once.
 */
#include "LargeBuffer.h"

#include <sys/mman.h>

#include <utility>

namespace LargeBufferLocal {

// What handOver gives away: enough to unmap the pages later.
struct Mapping {
    void* address;
    size_t length;
};

void unmap(void* address, size_t length)
{
    if (address && length > 0)
        munmap(address, length);
}

} // namespace LargeBufferLocal

LargeBuffer::~LargeBuffer()
{
    LargeBufferLocal::unmap(bytes, length);
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr))
    , length(std::exchange(other.length, 0))
{ }

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept
{
    if (this != &other) {
        LargeBufferLocal::unmap(bytes, length);
        bytes = std::exchange(other.bytes, nullptr);
        length = std::exchange(other.length, 0);
    }
    return *this;
}

bool LargeBuffer::resize(size_t size)
{
    if (size == length)
        return true;
    if (size == 0) {
        LargeBufferLocal::unmap(bytes, length);
        bytes = nullptr;
        length = 0;
        return true;
    }
    // The first call maps zero-filled pages. Later calls may move them, so a pointer taken from
    // data() before a resize must not be used after it.
    void* address = bytes ? mremap(bytes, length, size, MREMAP_MAYMOVE)
                          : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A failed mremap leaves the old mapping in place, and the members are still unchanged here.
    if (address == MAP_FAILED)
        return false;
    // Advice only: without huge pages the buffer works all the same.
    madvise(address, size, MADV_HUGEPAGE);
    bytes = static_cast<uchar*>(address);
    length = size;
    return true;
}

void* LargeBuffer::handOver()
{
    if (!bytes)
        return nullptr;
    // Unmapping needs the length as well as the address, so both travel behind the single pointer.
    auto* mapping = new LargeBufferLocal::Mapping { bytes, length };
    bytes = nullptr;
    length = 0;
    return mapping;
}

void LargeBuffer::release(void* handle)
{
    auto* mapping = static_cast<LargeBufferLocal::Mapping*>(handle);
    if (!mapping)
        return;
    LargeBufferLocal::unmap(mapping->address, mapping->length);
    delete mapping;
}
