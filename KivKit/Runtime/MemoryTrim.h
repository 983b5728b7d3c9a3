#pragma once

#include <functional>

// Gives free heap memory back to the system after heavy work, debounced.
namespace MemoryTrim {

// Asks for one trim `seconds` from now, replacing a trim still pending; so calls in quick
// succession trim once, one delay after the last call. A second trim follows once the memory kept
// warm for the next capture has cooled (ImageMemory::warmFor later), so that an idle program gives
// that back too. The trims run on a global queue. Main thread.
void schedule(double seconds);

// The same trim for work that kept no image warm (the background text index): it replaces a
// trim still pending but leaves the late trim where it is, so that a run of background work does
// not hold a burst's warm capture memory past its warm time.
void scheduleQuiet(double seconds);

// Replaces the wait between a trim and the one that follows it (tests).
void setLateTrimDelay(double seconds);

// Replaces what a trim does (the allocator's pressure relief); for measuring the debounce.
void setTrimmer(std::function<void()> trimmer);

} // namespace MemoryTrim
