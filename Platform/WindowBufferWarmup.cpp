#include "Platform/WindowBufferWarmup.h"

#include "Platform/MainQueue.h"
#include "Platform/ParallelFor.h"
#include "Platform/X11SharedSegments.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>

struct WindowBufferWarmup::Job {
    std::atomic<bool> stopped { false };
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;

    void write(uchar* bytes, qint64 from, qint64 to)
    {
        constexpr qint64 page = 4096;
        // A block between looks at `stopped`: a stop waits for at most one block of each piece.
        constexpr qint64 block = 64 * page;
        for (qint64 start = from; start < to && !stopped.load(std::memory_order_relaxed); start += block) {
            const qint64 end = std::min(to, start + block);
            // One byte a page maps and backs it; the window has not been painted, so what the
            // buffer holds is nobody's yet.
            for (qint64 at = start; at < end; at += page)
                *static_cast<volatile uchar*>(bytes + at) = 0;
        }
    }

    void finish()
    {
        const std::lock_guard hold(lock);
        done = true;
        finished.notify_all();
    }

    void waitUntilDone()
    {
        std::unique_lock hold(lock);
        finished.wait(hold, [this] { return done; });
    }
};

WindowBufferWarmup::WindowBufferWarmup(QWidget* window)
    : window(window)
{
    window->installEventFilter(this);
}

WindowBufferWarmup::~WindowBufferWarmup()
{
    stop();
}

bool WindowBufferWarmup::start(std::function<void()> ready)
{
    stop();
    if (!window->isWindow() || window->isVisible())
        return false;
    const QSize size = window->size();
    if (qint64(size.width()) * size.height() * 4 < worthBytes)
        return false;
    // The platform window and its buffer come into being here rather than at the first paint.
    const auto ownResource = uint32_t(window->winId());
    QBackingStore* store = window->backingStore();
    if (!store)
        return false;
    // On X11 the buffer is a segment the server maps as well: the one that is new after the
    // resize is the window's.
    const std::vector<uint32_t> before = X11SharedSegments::owned(ownResource);
    store->resize(size);
    const std::vector<uint32_t> after = X11SharedSegments::owned(ownResource);
    std::vector<uint32_t> made;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(made));
    const uint32_t segment = made.size() == 1 ? made.front() : 0;
    auto* buffer = dynamic_cast<QImage*>(store->paintDevice());
    if (!buffer || buffer->isNull() || buffer->sizeInBytes() < worthBytes)
        return false;
    // constBits: bits() could detach the image from the window's memory.
    auto* bytes = const_cast<uchar*>(buffer->constBits());
    const qint64 length = buffer->sizeInBytes();
    auto started = std::make_shared<Job>();
    job = started;
    GlobalQueue::async([started, segment, bytes, length, ready = std::move(ready)]() mutable {
        // Pieces side by side: the faults of different pages do not wait for each other, and
        // the server's own first touch of each page (which the first image put would take while
        // the GUI waits for it) runs in the server meanwhile. Both only write what nobody has
        // painted yet; the window shows after all of them.
        constexpr int pieces = 4;
        const qint64 piece = (length / pieces + 4095) / 4096 * 4096;
        ParallelFor::run(GlobalQueue::pool(), pieces + 1, [&](int index) {
            if (index == 0) {
                if (segment && !started->stopped.load())
                    X11SharedSegments::writeThroughServer(segment, length);
                return;
            }
            started->write(bytes, std::min(length, (index - 1) * piece), std::min(length, index * piece));
        });
        started->finish();
        MainQueue::async([started, ready = std::move(ready)] {
            // A stop came from the owner's end or from the window showing on its own way; only
            // an owner still there is told.
            if (!started->stopped.load() && ready)
                ready();
        });
    });
    return true;
}

bool WindowBufferWarmup::isRunning() const
{
    if (!job)
        return false;
    const std::lock_guard hold(job->lock);
    return !job->done;
}

void WindowBufferWarmup::stop()
{
    if (!job)
        return;
    job->stopped.store(true);
    job->waitUntilDone();
    job.reset();
}

bool WindowBufferWarmup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window && job && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        stop();
    return QObject::eventFilter(watched, event);
}
