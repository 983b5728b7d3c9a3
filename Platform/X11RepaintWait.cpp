#include "X11RepaintWait.h"

#include "X11Connection.h"
#include "X11RepaintWatch.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>
#include <utility>

namespace X11RepaintWait {

namespace {

// The longest time for the programs whose windows were uncovered to repaint them, and how long
// nothing more must be drawn there once every part has been drawn.
constexpr std::chrono::milliseconds settleTime { 100 };
constexpr std::chrono::milliseconds quietTime { 3 };
// How long a program that draws takes to begin answering its exposures, at most (a slow one
// takes some 40 ms): a window whose program has drawn nothing by then (hung, busy) is not waited
// for any longer.
constexpr std::chrono::milliseconds answerTime { 60 };

// The wait that the windows taken off the screen left for the next grab (taken by
// wait(), any thread): the overlay's and those of a hide() after it share one watch.
QMutex repaintMutex;
std::shared_ptr<X11RepaintWatch> repaintWatch; // guarded by repaintMutex
bool repaintPending = false; // guarded by repaintMutex: also without a watch (no DAMAGE)
QStringList repaintScopes; // guarded by repaintMutex
std::chrono::steady_clock::time_point repaintSince; // guarded by repaintMutex

// What the hidden windows uncover and who draws it again: walking the desktop front to back, a
// hidden window uncovers what no window in front of it covers, and each such part is drawn by
// the first window behind it. The desktop's background and the window manager's decorations
// (their backgrounds) are drawn by the server as the windows leave: no wait for them, only for the
// window manager to take its frames away (the watch sees to that). With a compositing manager every
// uncovered pixel is drawn again by it.
// `onTop`: what leaving windows outside the window manager's list (the overlay, above them all)
// covered.
QRegion toBeDrawn(const QList<X11WindowList::DesktopWindow>& frontToBack, const QSet<quint64>& leaving,
    const QRegion& onTop, bool composited, int* windowsBehind)
{
    QRegion covering, expected;
    QRegion pending = onTop;
    QSet<quint64> drawing;
    for (const X11WindowList::DesktopWindow& window : frontToBack) {
        if (!window.viewable || window.hidden || !window.onCurrentDesktop)
            continue;
        const QRegion frame(window.frame);
        if (leaving.contains(window.window)) {
            pending += frame - covering;
        } else if (const QRegion part = pending & frame; !part.isEmpty()) {
            // A window that no program draws gets its background from the server at once.
            const QRegion own = part & window.client;
            if (!own.isEmpty() && (composited || X11RepaintWatch::answersExposures(window.window))) {
                expected += own;
                drawing.insert(window.window);
            }
            pending -= part;
        }
        covering += frame;
    }
    if (composited)
        expected += pending;
    *windowsBehind = static_cast<int>(drawing.size());
    return expected;
}

} // namespace

void uncover(const QList<X11WindowList::DesktopWindow>& desktop, const QSet<quint64>& leaving,
    const QRegion& onTop, const std::function<void()>& takeOff, const QString& what)
{
    int windowsBehind = 0;
    const bool composited = X11RepaintWatch::isComposited();
    const QRegion expected = toBeDrawn(desktop, leaving, onTop, composited, &windowsBehind);
    std::shared_ptr<X11RepaintWatch> watch;
    {
        QMutexLocker lock(&repaintMutex);
        watch = std::exchange(repaintWatch, nullptr);
    }
    if (!watch)
        watch = X11RepaintWatch::start();
    if (watch)
        watch->leaving(leaving.values());
    takeOff();
    // The unmapping must have reached the server before the watch marks what it drew itself.
    X11Connection::sync();
    if (watch)
        watch->uncovered(expected, composited, leaving.values());
    qint64 pixels = 0;
    for (const QRect& rect : expected)
        pixels += qint64(rect.width()) * rect.height();
    QMutexLocker lock(&repaintMutex);
    repaintWatch = std::move(watch);
    repaintPending = true;
    repaintSince = std::chrono::steady_clock::now();
    repaintScopes.append(
        QStringLiteral("%1, %2 windows behind to draw %3 px").arg(what).arg(windowsBehind).arg(pixels));
    // Nothing may come to wait for it (the overlay closed, and no grab follows): the watch goes
    // once its time is up, so that the server stops reporting every drawing.
    QTimer::singleShot(settleTime + quietTime, QCoreApplication::instance(), [] {
        QMutexLocker lock(&repaintMutex);
        if (repaintPending && std::chrono::steady_clock::now() - repaintSince >= settleTime) {
            repaintWatch.reset();
            repaintPending = false;
            repaintScopes.clear();
        }
    });
}

QString wait()
{
    std::shared_ptr<X11RepaintWatch> watch;
    QString scope;
    std::chrono::steady_clock::time_point since;
    {
        QMutexLocker lock(&repaintMutex);
        if (!std::exchange(repaintPending, false))
            return {};
        watch = std::exchange(repaintWatch, nullptr);
        scope = std::exchange(repaintScopes, {}).join(QStringLiteral("; "));
        since = repaintSince;
    }
    if (!watch) {
        // No way to see the drawing: the rest of the allowance.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            settleTime - (std::chrono::steady_clock::now() - since));
        if (left.count() > 0)
            QThread::msleep(static_cast<unsigned long>(left.count()));
        return scope
            + QStringLiteral(": waited %1 ms of %2 (no DAMAGE)")
                  .arg(std::max<qint64>(0, left.count()))
                  .arg(settleTime.count());
    }
    return scope + QStringLiteral(": ") + watch->wait(settleTime, quietTime, answerTime).describe();
}

} // namespace X11RepaintWait
