#pragma once

#include <QThreadPool>

#include <cstddef>
#include <cstdint>
#include <functional>

// The PNG writer's threads: a pool of its own, so that other users of the global pool never
// starve a save, and the working memory each thread that encodes keeps for its life.
namespace PngWorkers {

QThreadPool& pool();

// Three rows of `rowLength` bytes of working room for the calling thread, kept for the thread's
// life like the deflate engines' own.
uint8_t* threadRows(size_t rowLength);

// Starts the workers that expired and faults in each one's working memory for rows of
// `rowLength` bytes, on the workers themselves, and on every thread added below. Returns at once:
// false, doing nothing, when a warm-up is under way. Any thread.
bool prepare(size_t rowLength);

// Runs a job on a thread of the application's own.
using Post = std::function<void(std::function<void()>)>;
// A thread outside the pool that encodes: the caller of an encode works on it beside the workers.
// prepare() readies it too, through `post`. Any thread.
void addEncodingThread(Post post);

// Faults in the calling thread's working memory for rows of `rowLength` bytes.
void prepareThread(size_t rowLength);

} // namespace PngWorkers
