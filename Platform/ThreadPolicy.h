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

// Marks the calling thread as idle work: it runs only on processor time no other thread wants, so
// work nobody waits for (the background text index) never slows what the user does. A thread
// cannot leave this policy again without privileges: use it only on threads kept for such work.
// True when the system took it.
bool runAsIdle();

// True when the calling thread is scheduled as idle work.
bool isIdle();

} // namespace ThreadPolicy
