#pragma once

#include <chrono>
#include <memory>

// Work the user waits for (a capture, the selection overlay, a text grab, an editor render) marks
// itself here while it runs; work nobody waits for (the background text index) asks before each
// piece and waits while any is marked. Any thread.
namespace ForegroundWork {

// Marked until the last copy of the returned handle is gone.
using Hold = std::shared_ptr<void>;
[[nodiscard]] Hold hold();

// Marks the next `span` as busy without a handle: for work that ends without telling (a capture
// whose file is still being written).
void note(std::chrono::milliseconds span);

// Whether any work is marked now.
bool busy();

// Whether nothing has been marked for at least `span`: the user has paused, not merely finished one
// capture of a burst.
bool quietFor(std::chrono::milliseconds span);

// Blocks the calling thread while work is marked, but no longer than `limit` (a hold that is never
// let go must not stop the background for good). True when nothing is marked any more.
bool waitUntilFree(std::chrono::milliseconds limit);

// Whether nothing has been marked for the pause span: the user has stopped capturing for a while,
// not only between two captures of a burst. Work that holds much memory while it runs (the index's
// recognition engine) starts only then, so that a burst's quiet after it holds none of it.
bool paused();

// Blocks the calling thread until paused, but no longer than `limit`. True when paused.
bool waitUntilPaused(std::chrono::milliseconds limit);

// How long nothing must be marked to count as a pause (10 s; tests shorten it).
std::chrono::milliseconds pauseSpan();
void setPauseSpan(std::chrono::milliseconds span);

} // namespace ForegroundWork
