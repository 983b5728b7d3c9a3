#include "ImageMemory.h"

#include <sys/mman.h>

#include <limits>
#include <mutex>
#include <vector>

namespace ImageMemory {

namespace ImageMemoryLocal {

struct Mapping {
    void* address = nullptr;
    std::size_t length = 0;
};

// Two screens' worth of the largest common monitor (3840 × 2160, 4 bytes a pixel) stay kept.
constexpr std::size_t keptLimit = std::size_t(2) * 3840 * 2160 * 4;
constexpr std::size_t hugePage = std::size_t(2) << 20;

std::mutex mutex;
std::vector<Mapping>& kept()
{
    // Never destroyed: images freed during exit may still hand their memory back.
    static auto* mappings = new std::vector<Mapping>;
    return *mappings;
}

std::size_t keptTotal()
{
    std::size_t total = 0;
    for (const Mapping& mapping : kept())
        total += mapping.length;
    return total;
}

// A kept mapping large enough, yet not more than twice the size (a small image does not take a
// screen's memory); else a new one.
Mapping take(std::size_t size)
{
    {
        std::lock_guard lock(mutex);
        std::vector<Mapping>& mappings = kept();
        auto best = mappings.end();
        for (auto it = mappings.begin(); it != mappings.end(); ++it) {
            if (it->length >= size && it->length <= 2 * size + hugePage
                && (best == mappings.end() || it->length < best->length))
                best = it;
        }
        if (best != mappings.end()) {
            const Mapping found = *best;
            mappings.erase(best);
            return found;
        }
    }
    // Whole huge pages: the last one of the image is a huge page too.
    const std::size_t length = (size + hugePage - 1) / hugePage * hugePage;
    void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return {};
    // Advice only: without huge pages the memory works all the same.
    ::madvise(address, length, MADV_HUGEPAGE);
    return { address, length };
}

void giveBack(void* handle)
{
    auto* mapping = static_cast<Mapping*>(handle);
    {
        std::lock_guard lock(mutex);
        if (keptTotal() + mapping->length <= keptLimit) {
            kept().push_back(*mapping);
            delete mapping;
            return;
        }
    }
    ::munmap(mapping->address, mapping->length);
    delete mapping;
}

} // namespace ImageMemoryLocal

QImage image(int width, int height, QImage::Format format)
{
    using namespace ImageMemoryLocal;
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || depth <= 0 || format == QImage::Format_Invalid)
        return {};
    // Rows aligned to 32 bits, as QImage makes them.
    const std::size_t stride = ((std::size_t(width) * std::size_t(depth) + 31) / 32) * 4;
    if (stride > std::size_t(std::numeric_limits<int>::max()) / 2)
        return {};
    const Mapping mapping = take(stride * std::size_t(height));
    if (!mapping.address)
        return {};
    auto* handle = new Mapping(mapping);
    QImage made(
        static_cast<uchar*>(mapping.address), width, height, qsizetype(stride), format, &giveBack, handle);
    if (made.isNull())
        giveBack(handle);
    return made;
}

void release()
{
    using namespace ImageMemoryLocal;
    std::vector<Mapping> mappings;
    {
        std::lock_guard lock(mutex);
        mappings.swap(kept());
    }
    for (const Mapping& mapping : mappings)
        ::munmap(mapping.address, mapping.length);
}

std::size_t keptBytes()
{
    std::lock_guard lock(ImageMemoryLocal::mutex);
    return ImageMemoryLocal::keptTotal();
}

} // namespace ImageMemory
