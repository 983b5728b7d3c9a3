#pragma once

// How the system schedules a thread of ours.
namespace ThreadPolicy {

// Marks the calling thread as batch work: it still gets its fair share of the processor, but its
// wake-up no longer preempts the thread that woke it. A long render started from the GUI thread
// would otherwise take that thread's core the moment it is handed over, and the interface would
// stall for a scheduler slice (1–3 ms) on a busy machine. True when the system took it.
bool runAsBatch();

// True when the calling thread is scheduled as batch work.
bool isBatch();

// Marks the calling thread as background work: batch work at the lowest priority (nice 19), so
// work nobody waits for (the background text index) takes a sliver of a busy processor and never
// preempts what the user does, yet still moves on where the strictest idle policy would starve
// on a machine that is never idle. A thread cannot raise its priority again without privileges:
// use it only on threads kept for such work. True when the system took it.
bool runAsBackground();

// True when the calling thread is scheduled as background work.
bool isBackground();

} // namespace ThreadPolicy
