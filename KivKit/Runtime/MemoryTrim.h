#pragma once

#include <functional>

// Gives free heap memory back to the system after heavy work, debounced.
namespace MemoryTrim {

// Asks for one trim `seconds` from now, replacing a trim still pending; so calls in quick
// succession trim once, one delay after the last call. That trim keeps the memory warm for a
// capture that follows soon (MemoryRelief::release); a second trim a few seconds after it gives
// that back too (MemoryRelief::releaseAll), so that the quiet after a run of captures holds no
// screen's worth. The trims run on a global queue. Main thread.
void schedule(double seconds);

// The same trim for work that kept no image warm (the background text index): it replaces a
// trim still pending but leaves the late trim where it is, so that a run of background work does
// not hold a burst's warm capture memory past its warm time.
void scheduleQuiet(double seconds);

// Replaces the wait between a trim and the one that follows it (tests).
void setLateTrimDelay(double seconds);

// Replaces what both trims do (the allocator's pressure relief); for measuring the debounce. An
// empty one puts the pressure relief back.
void setTrimmer(std::function<void()> trimmer);

} // namespace MemoryTrim
