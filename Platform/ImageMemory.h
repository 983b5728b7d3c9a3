#pragma once

#include <QImage>

#include <chrono>
#include <cstddef>

// Pixel memory for screen-sized images that are made again and again (every grab of a screen,
// every render of a shot). Fresh pages cost a fault each on first write, which on some machines
// (virtual ones above all) takes longer than the grab itself; so the memory asks for huge pages,
// the pages of an image that is gone are kept for the next one, and when an image takes the last
// kept memory of its size a spare is faulted in off the main thread a moment later (the earlier
// shots may live on in the history's queue). Thread-safe.
namespace ImageMemory {

// At most this much memory waits for later images, in at most keptCountLimit pieces.
constexpr std::size_t keptLimit = std::size_t(160) << 20;
constexpr std::size_t keptCountLimit = 8;

// An image of the size and format whose pixels are such memory; a null image when none can be had.
// The contents are undefined: the caller writes every pixel.
QImage image(int width, int height, QImage::Format format);

// Raw bytes from the same memory, for an image's large scratch data (an encoder's filtered rows)
// or an image that grows (a stitched page): it grows and shrinks by remapping pages rather than
// copying them, and the contents up to the smaller size survive. Back to the kept memory when
// destroyed. Not thread-safe itself.
class Block {
public:
    Block() = default;
    explicit Block(std::size_t size);
    ~Block();
    Block(Block&& other) noexcept;
    Block& operator=(Block&& other) noexcept;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // Null when no memory could be had.
    unsigned char* data() const { return bytes; }
    std::size_t size() const { return length; }

    // False when the memory cannot be had; the block then stays as it was. Size 0 frees it.
    [[nodiscard]] bool resize(std::size_t size);

    // An image over the block's first bytes that owns the memory from now on (the block becomes
    // empty); null, the block unchanged, when the rows do not fit in it.
    QImage toImage(int width, int height, qsizetype bytesPerLine, QImage::Format format);

private:
    unsigned char* bytes = nullptr;
    std::size_t length = 0;
    void* handle = nullptr;
};

// Asks for huge pages under the whole huge pages (2 MiB) that lie inside the `size` bytes at
// `data`, memory the caller owns and has not written yet (a large result on the heap), so that
// writing it costs a few faults rather than one per 4 KiB page. Advice only: nothing changes where
// the system does not take it.
void adviseHugePages(void* data, std::size_t size);

// Asks for small pages under the whole huge pages inside the `size` bytes at `data`, memory taken
// from here that is written only here and there (the PNG writer's room for each band's compressed
// chunk, a few kilobytes at the start of every quarter megabyte): a huge page would make 2 MiB
// resident for each. Memory taken again asks for huge pages anew.
void adviseSmallPages(void* data, std::size_t size);

// Faults in the whole pages inside the `size` bytes at `data` in one call, memory the caller owns
// and is about to fill (a result fresh from the heap, whose pages a trim gave back): one call
// costs less than a fault for each page. Advice only, like the above.
void faultIn(void* data, std::size_t size);

// How long after the last image was made the largest image's worth stays kept through a release:
// long enough for the next capture of a run, not for the quiet after it.
constexpr std::chrono::seconds warmFor { 5 };

// Gives the kept pages back to the system (with the heap's own trim, after a run of captures),
// all but the largest image's worth and the largest block's: a grab soon after finds its memory
// ready, its save the encoder's, as they find the capture path's other warm state. Once no image was made for
// `warmFor`, that goes back too: an idle program holds no screen's worth of pages, and a fresh screen of huge
// pages faults in within a few milliseconds.
void release();
// The same, as if called at `now` (a point of std::chrono::steady_clock).
void release(std::chrono::steady_clock::time_point now);
// Gives back every kept page, however recent the last image: for work that needs the room more
// than the next grab needs warm pages, which a fresh screen of huge pages costs a few milliseconds.
void releaseAll();

// Bytes kept for later images now (for tests).
std::size_t keptBytes();

} // namespace ImageMemory
