#pragma once

#include <functional>

// The end of the running program without taking apart what lives for the whole launch: the
// windows and their shared images, the caches of the libraries, the heap. The system takes that
// memory back at once, while taking it apart added a quarter of a second and more to a quit on a
// busy machine. What must be complete before the process goes (a write on a worker, a database's
// journal folded back into it) adds a finisher here; `end` runs every finisher, then ends the
// process. Work that only a destructor finishes is lost by `end`: give it a finisher.
namespace ProcessEnd {

// Finishers run stage by stage: the workers' tasks first (they may queue writes), then the queues
// of writes (they may record into a database), then the stores, which close.
enum class Stage { workers, writes, stores };

// Any thread. Within a stage, finishers run in the order they were added; one added while the
// finishers run still runs (in its stage, or at once when its stage has passed).
void add(Stage stage, std::function<void()> finisher);

// Runs every finisher added so far, each once, on the calling thread.
void finish();

// `finish`, then the standard streams are flushed and the process ends with `status`, without
// destructors or exit handlers.
[[noreturn]] void end(int status);

} // namespace ProcessEnd
