#pragma once

#include <QThreadPool>

#include <cstddef>
#include <cstdint>

// The PNG writer's threads: a pool of its own, so that other users of the global pool never
// starve a save, and the working memory each thread that encodes keeps for its life.
namespace PngWorkers {

QThreadPool& pool();

// Three rows of `rowLength` bytes of working room for the calling thread, kept for the thread's
// life like the deflate engines' own.
uint8_t* threadRows(size_t rowLength);

// Starts the workers that expired and faults in each one's working memory for rows of
// `rowLength` bytes, on the workers themselves. Returns at once: false, doing nothing, when a
// warm-up is under way. Any thread.
bool prepare(size_t rowLength);

} // namespace PngWorkers
