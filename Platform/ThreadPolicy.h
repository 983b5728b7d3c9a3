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

} // namespace ThreadPolicy
