/*
 * Runs package writes on queue workers and gathers their results before the process ends. Each
 * start shares one record between the list here and its worker, and finish blocks on those records
 * in start order before it runs any fallback. The list itself has no lock, so start, drafts and
 * finish belong on one thread; a record's mutex guards only its result.
 */
#include "KivEditor/EditorWindow/QuitPackageWrites.h"

#include "Platform/MainQueue.h"

#include <condition_variable>
#include <mutex>

struct QuitPackageWrites::Write {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Outcome outcome;
};

QuitPackageWrites& QuitPackageWrites::shared()
{
    static QuitPackageWrites instance;
    return instance;
}

void QuitPackageWrites::start(EditorDocument::SaveSnapshot snapshot, const QString& destination,
    std::optional<QString> draft, EditorDocument::FilePermissions permissions, std::function<void()> fallback,
    std::function<void()> before)
{
    auto write = std::make_shared<Write>();
    write->outcome.destination = destination;
    write->outcome.draft = std::move(draft);
    write->outcome.fallback = std::move(fallback);
    writes.append(write);
    GlobalQueue::async([write, snapshot = std::move(snapshot), destination, permissions, before] {
        if (before)
            before();
        std::optional<EditorDocument::FileError> error
            = EditorDocument::writePackage(snapshot, destination, permissions);
        {
            // Error and done change under one lock, so a finish that sees done also sees the
            // error.
            std::lock_guard lock(write->mutex);
            write->outcome.error = std::move(error);
            write->done = true;
        }
        write->finished.notify_all();
    });
}

QStringList QuitPackageWrites::drafts() const
{
    // Needs no lock: the draft is set before the worker starts, and the worker changes only error
    // and done.
    QStringList urls;
    for (const auto& write : writes) {
        if (write->outcome.draft)
            urls.append(*write->outcome.draft);
    }
    return urls;
}

QList<QuitPackageWrites::Outcome> QuitPackageWrites::finish()
{
    QList<Outcome> outcomes;
    for (const auto& write : std::as_const(writes)) {
        std::unique_lock lock(write->mutex);
        write->finished.wait(lock, [&write] { return write->done; });
        outcomes.append(write->outcome);
    }
    // Emptied before the fallbacks run, so a write that a fallback starts stays listed for the
    // next finish.
    writes.clear();
    for (const Outcome& outcome : std::as_const(outcomes)) {
        if (outcome.error && outcome.fallback)
            outcome.fallback();
    }
    return outcomes;
}
