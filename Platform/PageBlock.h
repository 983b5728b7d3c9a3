#pragma once

#include <cstddef>

// A block of zeroed memory on pages of its own, outside the allocator's arenas, whose pages go back
// to the system the moment it is destroyed. For the work memory a worker thread keeps for its
// life: freed into that thread's arena when the thread ends, a few hundred kilobytes stayed
// resident for good, since the allocator never gives back the free top of a thread's arena below
// its trim threshold (2 MB) and no heap trim reaches it.
class PageBlock {
public:
    explicit PageBlock(std::size_t size);
    ~PageBlock();
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;

    // Null when no memory could be had.
    unsigned char* data() const { return bytes; }
    std::size_t size() const { return length; }

    // Makes every page resident now, in one call rather than a fault a page.
    void faultIn();

private:
    unsigned char* bytes = nullptr;
    std::size_t length = 0;
};
