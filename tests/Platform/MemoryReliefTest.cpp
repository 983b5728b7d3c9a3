#include "Platform/MemoryRelief.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <cstring>
#include <thread>

namespace {

// The bytes the allocator holds from the system in all its arenas (the mapped part of each).
std::size_t heldBytes()
{
    return ::mallinfo2().arena;
}

// A worker thread, with an arena of its own, fills a few megabytes with blocks small enough to
// stay on its heap and frees them again, the newest first, as a recogniser's or an encoder's
// scraps go; what its arena still holds from the system afterwards.
std::size_t heldAfterWorkerScraps()
{
    std::size_t before = 0;
    std::size_t after = 0;
    std::thread worker([&] {
        // The thread's arena is made (or taken over) by its first allocation.
        ::free(::malloc(64));
        before = heldBytes();
        // On the stack: a list on the heap would sit between the blocks and keep them from
        // merging into the top.
        std::array<void*, 80> blocks {};
        for (void*& block : blocks) {
            block = ::malloc(40 * 1024);
            std::memset(block, 1, 40 * 1024);
        }
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            ::free(*it);
        after = heldBytes();
    });
    worker.join();
    return after > before ? after - before : 0;
}

TEST(MemoryReliefTest, AWorkerThreadsFreedHeapTopGoesBackToTheSystem)
{
    MemoryRelief::configure();
    // 3.2 MB were taken: less than 2 MB of them stays, where a threshold of 4 MB kept every such
    // thread's top resident for good.
    EXPECT_LT(heldAfterWorkerScraps(), std::size_t(2) << 20);
}

} // namespace
