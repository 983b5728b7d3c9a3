#include "KivCapture/ShotLabel.h"

#include <QRegion>

#include <cmath>

namespace {

// Frames are in points with fractions only on scaled screens; a whole-point grid is fine enough to
// weigh the windows against each other.
QRect onGrid(const QRectF& rect)
{
    const int left = static_cast<int>(std::floor(rect.left()));
    const int top = static_cast<int>(std::floor(rect.top()));
    const int right = static_cast<int>(std::ceil(rect.left() + rect.width()));
    const int bottom = static_cast<int>(std::ceil(rect.top() + rect.height()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

qint64 areaOf(const QRegion& region)
{
    qint64 total = 0;
    for (const QRect& rect : region)
        total += static_cast<qint64>(rect.width()) * rect.height();
    return total;
}

} // namespace

namespace ShotLabel {

std::optional<WindowInfo> windowUnderMostOf(const QList<WindowInfo>& windows, const QRectF& area)
{
    if (!(area.width() > 0) || !(area.height() > 0))
        return std::nullopt;
    QRegion uncovered(onGrid(area));
    std::optional<WindowInfo> best;
    qint64 bestArea = 0;
    for (const WindowInfo& window : windows) {
        if (uncovered.isEmpty())
            break;
        if (!(window.frame.width() > 0) || !(window.frame.height() > 0))
            continue;
        const QRegion frame(onGrid(window.frame));
        const QRegion shown = uncovered.intersected(frame);
        // Strictly more: of equal parts the window met first, the front one, stays.
        if (const qint64 size = areaOf(shown); size > bestArea) {
            best = window;
            bestArea = size;
        }
        uncovered -= frame;
    }
    return best;
}

ShotContext labelled(ShotContext context, const std::optional<WindowInfo>& window)
{
    if (!window) {
        context.appName.reset();
        context.appVersion.reset();
        context.bundleID.reset();
        context.windowTitle.reset();
        return context;
    }
    // The window list names a program by its class as the context does, but identifies it by its
    // program file: the focused program's own identifier and version stay when it is the same one.
    if (window->owner != context.appName) {
        context.appName = window->owner;
        context.bundleID = window->bundleID;
        context.appVersion.reset();
    }
    context.windowTitle = window->title && !window->title->isEmpty() ? window->title : std::nullopt;
    return context;
}

} // namespace ShotLabel
