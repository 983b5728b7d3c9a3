#pragma once

#include <QImage>

#include <cstddef>

// Pixel memory for screen-sized images that are made again and again (every grab of a screen).
// Fresh pages cost a fault each on first write, which on some machines (virtual ones above all)
// takes longer than the grab itself; so the memory asks for huge pages, the pages of an image that
// is gone are kept for the next one, and when an image takes the last kept memory of its size a
// spare is faulted in off the main thread a moment later (the earlier shots may live on in the
// history's queue). Thread-safe.
namespace ImageMemory {

// An image of the size and format whose pixels are such memory; a null image when none can be had.
// The contents are undefined: the caller writes every pixel.
QImage image(int width, int height, QImage::Format format);

// Raw bytes from the same memory, for an image's large scratch data (an encoder's filtered rows);
// back to the kept memory when destroyed. data() is null when none could be had.
class Block {
public:
    explicit Block(std::size_t size);
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    unsigned char* data() const { return bytes; }

private:
    unsigned char* bytes = nullptr;
    void* handle = nullptr;
};

// Gives the kept pages back to the system (with the heap's own trim, after a run of captures),
// all but the largest image's worth: the next grab after a quiet while finds it ready, as it finds
// the capture path's other warm state.
void release();

// Bytes kept for later images now (for tests).
std::size_t keptBytes();

} // namespace ImageMemory
