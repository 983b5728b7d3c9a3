/*
 * Answers an engine's fetches and grabs from values a test has set, and notes each call for later
 * checks. The setters, the three overridden calls and the record readers all take the same mutex,
 * because grabs and fetches may run on another thread than the test. Images are made on the spot:
 * a display gets a solid colour derived from its ID, a window gets dark green or whatever the
 * test's function makes. The static helpers at the end build content values and touch no shared
 * state.
 */
#include "EngineScreenSourceDouble.h"

std::optional<ShareableContent> EngineScreenSourceDouble::fetchContent(bool onScreenWindowsOnly)
{
    std::function<void()> hook;
    {
        std::lock_guard guard(mutex);
        hook = fetchHook;
    }
    // The hook is copied under the lock but runs without it. A hook may block for long or call the
    // setters here; with the non-recursive mutex still held, either would lock up the other
    // threads or itself.
    if (hook)
        hook();
    std::lock_guard guard(mutex);
    // Recorded before the failure check, so failed fetches count too.
    fetches.append(onScreenWindowsOnly);
    if (fetchFails)
        return std::nullopt;
    if (!onScreenWindowsOnly && allWindowsContent)
        return allWindowsContent;
    return content;
}

QList<RawWindowEntry> EngineScreenSourceDouble::windowList()
{
    std::lock_guard guard(mutex);
    return rawList;
}

std::vector<QImage> EngineScreenSourceDouble::capture(const std::vector<CaptureRequest>& requests)
{
    std::lock_guard guard(mutex);
    captures.push_back(requests);
    std::vector<QImage> images;
    for (const CaptureRequest& request : requests) {
        const QSize size(request.configuration.width, request.configuration.height);
        if (request.filter.kind == CaptureFilter::Kind::window) {
            // The test's function runs with the mutex held, so it must not call this object's
            // locking methods.
            if (windowImage) {
                images.push_back(windowImage(request));
            } else {
                QImage image(size, QImage::Format_RGB32);
                image.fill(Qt::darkGreen);
                images.push_back(image);
            }
            continue;
        }
        auto failing = failures.find(request.filter.displayID);
        // A positive count is used up one grab at a time, a negative one never changes, and zero
        // means no failure. After failDisplay(2, 2), display 2 fails twice (2 to 1, 1 to 0) and
        // its third image is filled again.
        if (failing != failures.end() && *failing != 0) {
            if (*failing > 0)
                --*failing;
            // A null image keeps the result as long as the requests, so image i still belongs to
            // request i.
            images.emplace_back();
            continue;
        }
        QImage image(size, QImage::Format_RGB32);
        image.fill(colorOf(request.filter.displayID));
        images.push_back(image);
    }
    return images;
}

void EngineScreenSourceDouble::setContent(const ShareableContent& value)
{
    std::lock_guard guard(mutex);
    content = value;
}

void EngineScreenSourceDouble::setAllWindowsContent(const std::optional<ShareableContent>& value)
{
    std::lock_guard guard(mutex);
    allWindowsContent = value;
}

void EngineScreenSourceDouble::setWindowList(const QList<RawWindowEntry>& list)
{
    std::lock_guard guard(mutex);
    rawList = list;
}

void EngineScreenSourceDouble::setFetchFails(bool fails)
{
    std::lock_guard guard(mutex);
    fetchFails = fails;
}

void EngineScreenSourceDouble::failDisplay(quint32 displayID, int times)
{
    std::lock_guard guard(mutex);
    failures.insert(displayID, times);
}

void EngineScreenSourceDouble::setWindowImage(std::function<QImage(const CaptureRequest&)> make)
{
    std::lock_guard guard(mutex);
    windowImage = std::move(make);
}

void EngineScreenSourceDouble::setFetchHook(std::function<void()> hook)
{
    std::lock_guard guard(mutex);
    fetchHook = std::move(hook);
}

int EngineScreenSourceDouble::fetchCount() const
{
    std::lock_guard guard(mutex);
    return static_cast<int>(fetches.size());
}

QList<bool> EngineScreenSourceDouble::fetchArguments() const
{
    std::lock_guard guard(mutex);
    return fetches;
}

std::vector<std::vector<CaptureRequest>> EngineScreenSourceDouble::captureCalls() const
{
    std::lock_guard guard(mutex);
    return captures;
}

int EngineScreenSourceDouble::captureCount() const
{
    std::lock_guard guard(mutex);
    return static_cast<int>(captures.size());
}

void EngineScreenSourceDouble::clearRecords()
{
    // Only the records go; contents, pending failures and hooks stay as set.
    std::lock_guard guard(mutex);
    fetches.clear();
    captures.clear();
}

QColor EngineScreenSourceDouble::colorOf(quint32 displayID)
{
    // Steps of 67 degrees keep neighbouring IDs apart in hue: display 1 gets 67, display 2 gets
    // 134, display 6 gets 402 % 360 = 42.
    return QColor::fromHsv(static_cast<int>((displayID * 67) % 360), 200, 220);
}

ContentDisplay EngineScreenSourceDouble::display(quint32 id, const QRectF& frame)
{
    return ContentDisplay { id, frame };
}

ContentApplication EngineScreenSourceDouble::application(qint64 pid, const QString& name)
{
    return ContentApplication { pid, name, name.toLower() };
}

ContentWindow EngineScreenSourceDouble::window(
    quint32 id, const QRectF& frame, qint64 pid, std::optional<QString> title)
{
    ContentWindow window;
    window.windowID = id;
    window.frame = frame;
    window.title = std::move(title);
    window.owningApplication = application(pid);
    return window;
}
