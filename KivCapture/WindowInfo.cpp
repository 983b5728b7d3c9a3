/*
 * Reduces raw descriptions of the desktop's windows to ordinary application windows, and finds the
 * one under a point. Two routes apply nearly the same filters (layer 0, another process, large
 * enough, not almost transparent, not an untitled backdrop): one takes the desktop's window list
 * and looks up each owner's application, the other takes shareable content and borrows stacking
 * order and opacity from the window list. List order carries meaning throughout, since the point
 * search returns its first hit. The filters work on passed-in data, and only the overload without
 * arguments asks the desktop.
 */
#include "WindowInfo.h"

#include "KivCapture/DesktopScreenSource.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double minimumSide = 40;
constexpr double minimumAlpha = 0.05;
// An untitled window within this many points of a screen's size is a backdrop, not a window.
constexpr double screenSizeSlack = 2;

bool isEmptyTitle(const std::optional<QString>& title)
{
    return !title || title->isEmpty();
}

bool coversAScreen(const QSizeF& size, const QList<QSizeF>& screens)
{
    // Both sides must fit the same screen, and the slack is exclusive: against a width of 1920,
    // 1918.5 matches and 1918 does not.
    return std::any_of(screens.cbegin(), screens.cend(), [&](const QSizeF& screen) {
        return std::abs(size.width() - screen.width()) < screenSizeSlack
            && std::abs(size.height() - screen.height()) < screenSizeSlack;
    });
}

// QRectF's own == compares with a tolerance; here the smallest change of a frame makes two windows
// unequal.
bool exactlyEqual(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

bool operator==(const WindowInfo& a, const WindowInfo& b)
{
    return a.id == b.id && exactlyEqual(a.frame, b.frame) && a.pid == b.pid && a.owner == b.owner
        && a.bundleID == b.bundleID && a.title == b.title;
}

QList<WindowInfo> listOnScreenWindows()
{
    QList<QSizeF> sizes;
    // Without a GUI application the sizes stay empty, so no window is dropped as a backdrop.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* screen : QGuiApplication::screens())
            sizes.append(screen->geometry().size());
    }
    return listOnScreenWindows(DesktopScreenSource::desktopWindowList(), sizes,
        QCoreApplication::applicationPid(), &DesktopScreenSource::runningApplication);
}

QList<WindowInfo> listOnScreenWindows(const QList<RawWindowEntry>& entries, const QList<QSizeF>& screenSizes,
    qint64 ownPID, const RunningApplicationLookup& lookup)
{
    // One lookup per process, however many windows it has; a lookup that found nothing is
    // remembered too.
    QHash<qint64, std::optional<RunningApplication>> applications;
    // The returned reference points into the hash and holds only until the next insertion, so it
    // is used up within one turn of the loop.
    const auto applicationOf = [&](qint64 pid) -> const std::optional<RunningApplication>& {
        auto it = applications.find(pid);
        if (it == applications.end())
            it = applications.insert(pid, lookup ? lookup(pid) : std::nullopt);
        return *it;
    };

    QList<WindowInfo> windows;
    for (const RawWindowEntry& entry : entries) {
        if (!entry.number || *entry.number <= 0)
            continue;
        if (!entry.layer || *entry.layer != 0)
            continue;
        if (!entry.ownerPID || *entry.ownerPID == ownPID)
            continue;
        // Written as negated comparisons so that a NaN side is rejected as well.
        if (!entry.bounds || !(entry.bounds->width() >= minimumSide)
            || !(entry.bounds->height() >= minimumSide))
            continue;
        // An entry without an alpha value counts as visible.
        if (entry.alpha && !(*entry.alpha >= minimumAlpha))
            continue;
        if (isEmptyTitle(entry.name) && coversAScreen(entry.bounds->size(), screenSizes))
            continue;
        const std::optional<RunningApplication>& application = applicationOf(*entry.ownerPID);
        WindowInfo window;
        window.id = static_cast<quint32>(*entry.number);
        window.frame = *entry.bounds;
        window.pid = static_cast<qint32>(*entry.ownerPID);
        window.owner
            = entry.ownerName ? entry.ownerName : (application ? application->localizedName : std::nullopt);
        window.bundleID = application ? application->bundleIdentifier : std::nullopt;
        window.title = entry.name;
        windows.append(window);
    }
    return windows;
}

QList<WindowInfo> listShareableWindows(
    const ShareableContent& content, const QList<RawWindowEntry>& windowList, qint64 ownPID)
{
    QHash<qint64, qsizetype> order;
    QSet<qint64> translucent;
    for (qsizetype i = 0; i < windowList.size(); ++i) {
        const RawWindowEntry& entry = windowList[i];
        if (!entry.number)
            continue;
        // The index in the window list becomes the sort key; if a number occurs twice, the later
        // index wins.
        order.insert(*entry.number, i);
        if (entry.alpha && *entry.alpha < minimumAlpha)
            translucent.insert(*entry.number);
    }
    QList<QSizeF> displaySizes;
    for (const ContentDisplay& display : content.displays)
        displaySizes.append(display.frame.size());

    struct Keyed {
        qsizetype key;
        WindowInfo window;
    };
    std::vector<Keyed> keyed;
    for (qsizetype i = 0; i < content.windows.size(); ++i) {
        const ContentWindow& source = content.windows[i];
        if (!source.isOnScreen || source.windowLayer != 0 || !source.owningApplication
            || source.owningApplication->processID == ownPID)
            continue;
        if (!(source.frame.width() >= minimumSide) || !(source.frame.height() >= minimumSide))
            continue;
        if (translucent.contains(source.windowID))
            continue;
        if (isEmptyTitle(source.title) && coversAScreen(source.frame.size(), displaySizes))
            continue;
        WindowInfo window;
        window.id = source.windowID;
        window.frame = source.frame;
        window.pid = static_cast<qint32>(source.owningApplication->processID);
        window.owner = source.owningApplication->applicationName;
        window.bundleID = source.owningApplication->bundleIdentifier;
        window.title = source.title;
        // A window missing from the window list sorts behind the listed ones, as long as that list
        // has at most 100000 entries: listed at index 3 gives key 3, unlisted at content index 0
        // gives 100000.
        keyed.push_back({ order.value(source.windowID, i + 100000), window });
    }
    // Stable, so that windows with equal keys keep their order in the content.
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    QList<WindowInfo> windows;
    windows.reserve(static_cast<qsizetype>(keyed.size()));
    for (const Keyed& entry : keyed)
        windows.append(entry.window);
    return windows;
}

std::optional<WindowInfo> windowAtPoint(const QList<WindowInfo>& windows, const QPointF& point)
{
    // The first hit is the front window only if the list runs front to back. Right and bottom
    // edges are excluded: a frame at 100 with width 50 takes x from 100 to just under 150, so a
    // point on the edge shared by two adjoining windows belongs to one of them.
    for (const WindowInfo& window : windows) {
        const QRectF& f = window.frame;
        if (f.width() > 0 && f.height() > 0 && point.x() >= f.left() && point.x() < f.left() + f.width()
            && point.y() >= f.top() && point.y() < f.top() + f.height())
            return window;
    }
    return std::nullopt;
}
