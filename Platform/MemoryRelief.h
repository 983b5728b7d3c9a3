#pragma once

// Hands free heap memory and the spare memory of freed large bitmaps back to the operating system
// (the allocator's pressure relief).
namespace MemoryRelief {
void release();
// The same, and the memory kept warm for the next captures goes too (see ImageMemory::releaseAll).
void releaseAll();

// Large blocks (screens, encoded images) get pages of their own that go back to the system as
// soon as they are freed, instead of growing a heap that only a trim shrinks. Once, at start.
void configure();
} // namespace MemoryRelief
