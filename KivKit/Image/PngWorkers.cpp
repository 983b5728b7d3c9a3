#include "KivKit/Image/PngWorkers.h"

#include "KivKit/Image/PngDeflate.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace PngWorkersLocal {

// Whether a warm-up of the workers is under way.
std::atomic<bool> preparing { false };

std::mutex encodingThreadsMutex;
std::vector<PngWorkers::Post> encodingThreads;

} // namespace PngWorkersLocal

namespace PngWorkers {

QThreadPool& pool()
{
    static QThreadPool* workers = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        created->setExpiryTimeout(30000);
        return created;
    }();
    return *workers;
}

uint8_t* threadRows(size_t rowLength)
{
    thread_local std::vector<uint8_t> rows;
    if (rows.size() < 3 * rowLength)
        rows.resize(3 * rowLength);
    return rows.data();
}

bool prepare(size_t rowLength)
{
    using PngWorkersLocal::preparing;
    if (preparing.exchange(true))
        return false;
    // Every worker started (the pool starts the ones that expired) and its working memory faulted
    // in, each on its own thread: the workers wait for one another a moment, so that none takes a
    // second share while another thread stays cold. The threads are made by the first worker, not
    // by the caller (the main thread, as a capture begins).
    pool().start([rowLength] {
        struct Meeting {
            std::mutex mutex;
            std::condition_variable arrived;
            int count = 0;
        };
        const int workers = pool().maxThreadCount();
        const auto meeting = std::make_shared<Meeting>();
        const auto work = [meeting, workers, rowLength] {
            {
                std::unique_lock lock(meeting->mutex);
                ++meeting->count;
                meeting->arrived.notify_all();
                meeting->arrived.wait_for(
                    lock, std::chrono::milliseconds(20), [&] { return meeting->count >= workers; });
            }
            prepareThread(rowLength);
        };
        for (int i = 1; i < workers; ++i)
            pool().start(work);
        work();
        preparing = false;
    });
    std::vector<Post> others;
    {
        std::lock_guard lock(PngWorkersLocal::encodingThreadsMutex);
        others = PngWorkersLocal::encodingThreads;
    }
    for (const Post& post : others)
        post([rowLength] { prepareThread(rowLength); });
    return true;
}

void addEncodingThread(Post post)
{
    std::lock_guard lock(PngWorkersLocal::encodingThreadsMutex);
    PngWorkersLocal::encodingThreads.push_back(std::move(post));
}

void prepareThread(size_t rowLength)
{
    threadRows(rowLength);
    PngDeflate::prepareThread();
}

} // namespace PngWorkers
