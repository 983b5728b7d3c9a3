#pragma once

// Hands free heap memory back to the operating system (the allocator's pressure relief).
namespace MemoryRelief {
void release();
}
