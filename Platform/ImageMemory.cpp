#include "ImageMemory.h"

#include "MainQueue.h"

#include <QCoreApplication>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace ImageMemory {

namespace ImageMemoryLocal {

struct Mapping {
    void* address = nullptr;
    std::size_t length = 0;
    // Made ahead for the next image and not taken yet.
    bool spare = false;
    // Last taken by a Block (an encoder's work memory) rather than an image.
    bool block = false;
};

constexpr std::size_t hugePage = std::size_t(2) << 20;

std::mutex mutex;
// When an image last took memory (with the mutex held).
std::chrono::steady_clock::time_point lastTaken;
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

// Room for one more kept mapping of `length` bytes; with the mutex held.
bool roomFor(std::size_t length)
{
    return kept().size() < keptCountLimit && keptTotal() + length <= keptLimit;
}

// Whole huge pages: the last one of the image is a huge page too.
std::size_t roundedLength(std::size_t size)
{
    return (size + hugePage - 1) / hugePage * hugePage;
}

// At most one huge page more than the size needs: a screen grab taking the encoder's larger work
// memory (a screen's filtered rows and the room for their deflate) would leave the encoder fresh
// pages to fault in on the very next save, and a small image would take a screen's memory.
bool fits(const Mapping& mapping, std::size_t size)
{
    return mapping.length >= size && mapping.length <= roundedLength(size) + hugePage;
}

Mapping map(std::size_t length)
{
    void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return {};
    // Advice only: without huge pages the memory works all the same.
    ::madvise(address, length, MADV_HUGEPAGE);
    return { address, length };
}

std::atomic<bool> sparePending { false };
// The size of the last image a spare was asked for: the one made is for it.
std::atomic<std::size_t> spareSize { 0 };

// Under the mutex: whether kept memory would take an image of `size` bytes.
bool keptFits(std::size_t size)
{
    return std::any_of(
        kept().begin(), kept().end(), [&](const Mapping& mapping) { return fits(mapping, size); });
}

// A spare, its pages faulted in now, kept for the next image of the size last asked for; none
// when memory for it came back in the meantime (a shot saved and gone within the moment).
void makeSpare()
{
    const std::size_t size = spareSize.load();
    const std::size_t length = roundedLength(size);
    {
        std::lock_guard lock(mutex);
        if (keptFits(size)) {
            sparePending = false;
            return;
        }
    }
    Mapping spare = map(length);
    spare.spare = true;
    if (spare.address) {
#ifdef MADV_POPULATE_WRITE
        const bool populated = ::madvise(spare.address, length, MADV_POPULATE_WRITE) == 0;
#else
        const bool populated = false;
#endif
        if (!populated) {
            for (std::size_t at = 0; at < length; at += 4096)
                static_cast<volatile char*>(spare.address)[at] = 0;
        }
        std::lock_guard lock(mutex);
        if (roomFor(length) && !keptFits(size)) {
            kept().push_back(spare);
            spare = {};
        }
    }
    if (spare.address)
        ::munmap(spare.address, spare.length);
    sparePending = false;
}

// Once the image just made has taken the last kept memory of its size, a spare follows a moment
// later, off the main thread and after the grab's own work.
void planSpare(std::size_t size)
{
    if (roundedLength(size) > keptLimit / 2)
        return;
    {
        std::lock_guard lock(mutex);
        if (keptFits(size))
            return;
    }
    // Without an event loop nothing would ever make it.
    if (!QCoreApplication::instance())
        return;
    spareSize = size;
    if (sparePending.exchange(true))
        return;
    MainQueue::after(std::chrono::milliseconds(300), [] { GlobalQueue::async([] { makeSpare(); }); });
}

// Advice for the whole huge pages inside the `size` bytes at `data`.
void advise(void* data, std::size_t size, int advice)
{
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + hugePage - 1) / hugePage * hugePage;
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + size) / hugePage * hugePage;
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, advice);
}

// The smallest kept mapping that fits; else a new one.
Mapping take(std::size_t size, bool forBlock)
{
    Mapping found;
    {
        std::lock_guard lock(mutex);
        lastTaken = std::chrono::steady_clock::now();
        std::vector<Mapping>& mappings = kept();
        auto best = mappings.end();
        for (auto it = mappings.begin(); it != mappings.end(); ++it) {
            if (fits(*it, size) && (best == mappings.end() || it->length < best->length))
                best = it;
        }
        if (best != mappings.end()) {
            found = *best;
            found.spare = false;
            mappings.erase(best);
        }
    }
    if (!found.address)
        found = map(roundedLength(size));
    else // Its last user may have asked for small pages in part of it (see adviseSmallPages).
        ::madvise(found.address, found.length, MADV_HUGEPAGE);
    found.block = forBlock;
    return found;
}

void giveBack(void* handle)
{
    auto* mapping = static_cast<Mapping*>(handle);
    Mapping unneeded;
    bool keptBack = false;
    {
        std::lock_guard lock(mutex);
        // A spare made because this memory was still in use is not needed now that it is back: a
        // burst of captures saved one by one holds one screen's worth, not two.
        std::vector<Mapping>& mappings = kept();
        const auto spare = std::find_if(mappings.begin(), mappings.end(),
            [&](const Mapping& other) { return other.spare && other.length == mapping->length; });
        if (spare != mappings.end()) {
            unneeded = *spare;
            mappings.erase(spare);
        }
        if (roomFor(mapping->length)) {
            mappings.push_back(*mapping);
            keptBack = true;
        }
    }
    if (unneeded.address)
        ::munmap(unneeded.address, unneeded.length);
    if (!keptBack)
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
    const std::size_t size = stride * std::size_t(height);
    const Mapping mapping = take(size, false);
    if (!mapping.address)
        return {};
    planSpare(size);
    auto* handle = new Mapping(mapping);
    QImage made(
        static_cast<uchar*>(mapping.address), width, height, qsizetype(stride), format, &giveBack, handle);
    if (made.isNull())
        giveBack(handle);
    return made;
}

Block::Block(std::size_t size)
{
    (void)resize(size);
}

Block::~Block()
{
    (void)resize(0);
}

Block::Block(Block&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr))
    , length(std::exchange(other.length, 0))
    , handle(std::exchange(other.handle, nullptr))
{ }

Block& Block::operator=(Block&& other) noexcept
{
    if (this != &other) {
        (void)resize(0);
        bytes = std::exchange(other.bytes, nullptr);
        length = std::exchange(other.length, 0);
        handle = std::exchange(other.handle, nullptr);
    }
    return *this;
}

bool Block::resize(std::size_t size)
{
    using namespace ImageMemoryLocal;
    auto* mapping = static_cast<Mapping*>(handle);
    if (size == 0) {
        if (mapping)
            giveBack(mapping);
        bytes = nullptr;
        length = 0;
        handle = nullptr;
        return true;
    }
    if (!mapping) {
        const Mapping found = take(size, true);
        if (!found.address)
            return false;
        handle = new Mapping(found);
    } else if (!fits(*mapping, size)) {
        // Growing moves the pages, never their contents; shrinking hands the tail back.
        const std::size_t wanted = roundedLength(size);
        void* moved = ::mremap(mapping->address, mapping->length, wanted, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            return false;
        if (wanted > mapping->length)
            ::madvise(moved, wanted, MADV_HUGEPAGE);
        mapping->address = moved;
        mapping->length = wanted;
    }
    bytes = static_cast<unsigned char*>(static_cast<Mapping*>(handle)->address);
    length = size;
    return true;
}

QImage Block::toImage(int width, int height, qsizetype bytesPerLine, QImage::Format format)
{
    if (!handle || width <= 0 || height <= 0 || bytesPerLine <= 0
        || std::size_t(bytesPerLine) * std::size_t(height) > length)
        return {};
    QImage made(bytes, width, height, bytesPerLine, format, &ImageMemoryLocal::giveBack, handle);
    if (made.isNull())
        return {};
    static_cast<ImageMemoryLocal::Mapping*>(handle)->block = false;
    bytes = nullptr;
    length = 0;
    handle = nullptr;
    return made;
}

void adviseHugePages(void* data, std::size_t size)
{
    ImageMemoryLocal::advise(data, size, MADV_HUGEPAGE);
}

void adviseSmallPages(void* data, std::size_t size)
{
    ImageMemoryLocal::advise(data, size, MADV_NOHUGEPAGE);
}

void faultIn(void* data, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + 4095) / 4096 * 4096;
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + size) / 4096 * 4096;
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

void release()
{
    release(std::chrono::steady_clock::now());
}

void release(std::chrono::steady_clock::time_point now)
{
    using namespace ImageMemoryLocal;
    std::vector<Mapping> mappings;
    {
        std::lock_guard lock(mutex);
        mappings.swap(kept());
        // The largest image's worth and the largest work memory each: the next capture takes
        // the one and its save the other.
        for (const bool block : { false, true }) {
            auto largest = mappings.end();
            for (auto it = mappings.begin(); it != mappings.end(); ++it) {
                if (it->block == block && (largest == mappings.end() || it->length > largest->length))
                    largest = it;
            }
            if (largest != mappings.end() && now - lastTaken < warmFor) {
                kept().push_back(*largest);
                mappings.erase(largest);
            }
        }
    }
    for (const Mapping& mapping : mappings)
        ::munmap(mapping.address, mapping.length);
}

void releaseAll()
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
