#pragma once

#include <functional>

// The system's requests to end the process (SIGTERM, SIGINT, SIGHUP) delivered as a call on the
// main thread, so that the program can finish its queued writes before it goes.
namespace TerminationSignals {

// Installs the handlers; `handler` runs on the main thread once per signal received. Once.
void install(std::function<void()> handler);

} // namespace TerminationSignals
