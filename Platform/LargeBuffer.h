#pragma once

#include <QtGlobal>

#include <cstddef>

// Memory for very large pixel buffers, such as a long stitched image: it grows and shrinks by
// remapping pages rather than copying them, asks for huge pages so that filling it takes few page
// faults, and pages not written yet take no memory. Contents up to the smaller size survive a
// resize. Not thread-safe.
class LargeBuffer {
public:
    LargeBuffer() = default;
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    uchar* data() const { return bytes; }
    size_t size() const { return length; }

    // False when the memory cannot be had; the buffer then stays as it was. Size 0 frees it.
    [[nodiscard]] bool resize(size_t size);

    // Hands the memory to another owner (a QImage's cleanup function): the buffer becomes empty,
    // the data stays valid until release(handle) is called with the returned handle.
    void* handOver();
    static void release(void* handle);

private:
    uchar* bytes = nullptr;
    size_t length = 0;
};
