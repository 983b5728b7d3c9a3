#pragma once

#include <cstdint>
#include <vector>

// Shared-memory segments (MIT-SHM) of this client on the X server. The server maps each segment
// into its own memory; the first time it reads one of its pages (the first image put from a new
// window's buffer) costs as much as a first write does here, and the GUI waits for that as soon
// as it paints any window again.
namespace X11SharedSegments {

// This client's segments, known to the server by the XID of any resource of ours (a window).
// Empty when unknown: no X server, or no X-Resource extension.
std::vector<uint32_t> owned(uint32_t ownResource);

// Has the server write the first `bytes` of `segment` (or as many as the screen has pixels) through
// its own mapping, and waits until it has: what they held is replaced by screen pixels. False when
// the server refused. Any thread.
bool writeThroughServer(uint32_t segment, int64_t bytes);

} // namespace X11SharedSegments
