#include "DesktopScreenSource.h"

#include "KivCapture/WindowShadow.h"
#include "KivKit/Screen/ScreenGrabber.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/X11OwnWindows.h"
#include "Platform/X11ScreenSource.h"
#include "Platform/X11WindowList.h"
#include "Platform/X11Windows.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QThread>
#include <QWindow>

#include <cmath>

namespace {

// One screen as both Qt (points) and the X server (root pixels) see it.
struct ScreenGeometry {
    quint32 id = 0;
    QRect pixels;
    QRectF points;
};

QMutex geometryMutex;
QList<ScreenGeometry> geometries; // guarded by geometryMutex

// Main thread.
void updateGeometries()
{
    QList<ScreenGeometry> list;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QList<ScreenMonitor> monitors = X11ScreenSource::monitors();
        for (QScreen* screen : QGuiApplication::screens()) {
            ScreenGeometry geometry;
            geometry.points = screen->geometry();
            const double ratio = std::max(1.0, screen->devicePixelRatio());
            geometry.pixels = QRect(screen->geometry().topLeft(), screen->geometry().size() * ratio);
            geometry.id = ScreenGrabber::displayID(screen);
            for (const ScreenMonitor& monitor : monitors) {
                if (monitor.name == screen->name()) {
                    geometry.pixels = monitor.geometry;
                    geometry.id = monitor.id;
                }
            }
            list.append(geometry);
        }
    }
    if (list.isEmpty()) {
        // No screens known to Qt (or no GUI): the X server's monitors at one pixel per point.
        for (const ScreenMonitor& monitor : X11ScreenSource::monitors())
            list.append(ScreenGeometry { monitor.id, monitor.geometry, QRectF(monitor.geometry) });
    }
    QMutexLocker lock(&geometryMutex);
    geometries = list;
}

QList<ScreenGeometry> currentGeometries()
{
    {
        QMutexLocker lock(&geometryMutex);
        if (!geometries.isEmpty())
            return geometries;
    }
    if (MainQueue::isMainThread())
        updateGeometries();
    QMutexLocker lock(&geometryMutex);
    if (!geometries.isEmpty())
        return geometries;
    QList<ScreenGeometry> list;
    for (const ScreenMonitor& monitor : X11ScreenSource::monitors())
        list.append(ScreenGeometry { monitor.id, monitor.geometry, QRectF(monitor.geometry) });
    return list;
}

// The screen that holds the largest part of `area`, by either measure; the first one when none does.
template <typename Rect, typename Measure>
std::optional<ScreenGeometry> screenHolding(
    const QList<ScreenGeometry>& list, const Rect& area, Measure measure)
{
    std::optional<ScreenGeometry> best;
    double bestArea = -1;
    for (const ScreenGeometry& geometry : list) {
        const auto part = measure(geometry).intersected(area);
        const double size = part.isEmpty() ? 0.0 : double(part.width()) * double(part.height());
        if (size > bestArea) {
            bestArea = size;
            best = geometry;
        }
    }
    return best;
}

double ratioOf(const ScreenGeometry& geometry)
{
    return geometry.points.width() > 0 ? geometry.pixels.width() / geometry.points.width() : 1.0;
}

int layerOf(const QList<QByteArray>& types)
{
    // The layers the capture code knows: 0 ordinary windows, below 0 the desktop, above 0 panels.
    for (const QByteArray& type : types) {
        if (type == "_NET_WM_WINDOW_TYPE_NORMAL" || type == "_NET_WM_WINDOW_TYPE_DIALOG"
            || type == "_NET_WM_WINDOW_TYPE_UTILITY" || type == "_NET_WM_WINDOW_TYPE_TOOLBAR")
            return 0;
        if (type == "_NET_WM_WINDOW_TYPE_DESKTOP")
            return -2147483623;
        if (type == "_NET_WM_WINDOW_TYPE_DOCK")
            return 20;
        if (type == "_NET_WM_WINDOW_TYPE_SPLASH")
            return 3;
        if (type == "_NET_WM_WINDOW_TYPE_NOTIFICATION")
            return 23;
        if (type.startsWith("_NET_WM_WINDOW_TYPE_") && type.endsWith("MENU"))
            return 24;
        if (type == "_NET_WM_WINDOW_TYPE_TOOLTIP")
            return 25;
    }
    return 0;
}

bool isDesktopElement(const X11WindowList::DesktopWindow& window)
{
    return window.types.contains("_NET_WM_WINDOW_TYPE_DESKTOP");
}

bool isOnScreen(const X11WindowList::DesktopWindow& window)
{
    return window.viewable && !window.hidden && window.onCurrentDesktop;
}

// This application's top-level windows that must not show in a grab of `areas` (root pixels):
// the visible ones marked as never captured (every visible one when `allOwn`), unless kept, that
// overlap an area. Main thread.
bool ownWindowsInTheWay(const QList<QRect>& areas, const QSet<WId>& keep, bool allOwn)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || (!allOwn && !X11OwnWindows::isExcludedFromCapture(window))
            || keep.contains(window->winId()))
            continue;
        const QRect pixels = DesktopScreenSource::pixelsFromPoints(window->frameGeometry());
        for (const QRect& area : areas) {
            if (area.intersects(pixels))
                return true;
        }
    }
    return false;
}

} // namespace

struct DesktopScreenSource::Private {
    QObject follower;
};

DesktopScreenSource::DesktopScreenSource()
    : d(std::make_unique<Private>())
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !MainQueue::isMainThread())
        return;
    updateGeometries();
    const auto follow = [this](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, &d->follower, &updateGeometries);
    };
    for (QScreen* screen : QGuiApplication::screens())
        follow(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, &d->follower, [follow](QScreen* screen) {
        follow(screen);
        updateGeometries();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, &d->follower, &updateGeometries);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, &d->follower, &updateGeometries);
}

DesktopScreenSource::~DesktopScreenSource() = default;

QRectF DesktopScreenSource::pointsFromPixels(const QRect& pixels)
{
    const std::optional<ScreenGeometry> screen
        = screenHolding(currentGeometries(), pixels, [](const ScreenGeometry& g) { return g.pixels; });
    if (!screen)
        return QRectF(pixels);
    const double ratio = ratioOf(*screen);
    return QRectF(screen->points.x() + (pixels.x() - screen->pixels.x()) / ratio,
        screen->points.y() + (pixels.y() - screen->pixels.y()) / ratio, pixels.width() / ratio,
        pixels.height() / ratio);
}

QRect DesktopScreenSource::pixelsFromPoints(const QRectF& points)
{
    const std::optional<ScreenGeometry> screen
        = screenHolding(currentGeometries(), points, [](const ScreenGeometry& g) { return g.points; });
    if (!screen)
        return points.toAlignedRect();
    const double ratio = ratioOf(*screen);
    const auto edge = [](double value) { return static_cast<int>(std::round(value)); };
    const int left = edge(screen->pixels.x() + (points.left() - screen->points.x()) * ratio);
    const int top = edge(screen->pixels.y() + (points.top() - screen->points.y()) * ratio);
    const int right
        = edge(screen->pixels.x() + (points.left() + points.width() - screen->points.x()) * ratio);
    const int bottom
        = edge(screen->pixels.y() + (points.top() + points.height() - screen->points.y()) * ratio);
    return QRect(left, top, right - left, bottom - top);
}

std::optional<RunningApplication> DesktopScreenSource::runningApplication(qint64 pid)
{
    const std::optional<QString> name = X11Windows::processName(pid);
    const std::optional<QString> program = X11Windows::executablePath(pid);
    if (!name && !program)
        return std::nullopt;
    RunningApplication application;
    application.localizedName = name;
    if (program)
        application.bundleIdentifier = QFileInfo(*program).fileName();
    return application;
}

QList<RawWindowEntry> DesktopScreenSource::desktopWindowList()
{
    QList<RawWindowEntry> entries;
    for (const X11WindowList::DesktopWindow& window : X11WindowList::windows()) {
        if (!isOnScreen(window) || isDesktopElement(window))
            continue;
        RawWindowEntry entry;
        entry.number = static_cast<qint64>(window.window);
        entry.layer = layerOf(window.types);
        entry.ownerPID = window.pid;
        entry.bounds = pointsFromPixels(window.frame);
        entry.alpha = window.opacity;
        entry.name = window.title;
        entry.ownerName = window.className;
        entries.append(entry);
    }
    return entries;
}

QList<RawWindowEntry> DesktopScreenSource::windowList()
{
    return desktopWindowList();
}

std::optional<ShareableContent> DesktopScreenSource::fetchContent(bool onScreenWindowsOnly)
{
    if (!X11ScreenSource::isAvailable())
        return std::nullopt;
    ShareableContent content;
    const QList<ScreenGeometry> screens = currentGeometries();
    for (const ScreenGeometry& screen : screens)
        content.displays.append(ContentDisplay { screen.id, screen.points });

    const qint64 ownPID = QCoreApplication::applicationPid();
    QSet<qint64> listed;
    // The application itself is always there to be left out, windows or not.
    content.applications.append(ContentApplication { ownPID, QCoreApplication::applicationName(), {} });
    listed.insert(ownPID);
    for (const X11WindowList::DesktopWindow& window : X11WindowList::windows()) {
        const bool onScreen = isOnScreen(window);
        if (onScreenWindowsOnly && !onScreen)
            continue;
        ContentWindow entry;
        entry.windowID = static_cast<quint32>(window.window);
        entry.frame = pointsFromPixels(window.frame);
        entry.title = window.title;
        entry.isOnScreen = onScreen;
        entry.windowLayer = layerOf(window.types);
        if (window.pid) {
            entry.owningApplication = ContentApplication { *window.pid, window.className.value_or(QString()),
                window.instance.value_or(QString()) };
            if (!listed.contains(*window.pid)) {
                listed.insert(*window.pid);
                content.applications.append(*entry.owningApplication);
            }
        }
        const std::optional<ScreenGeometry> screen
            = screenHolding(screens, window.frame, [](const ScreenGeometry& g) { return g.pixels; });
        entry.pointPixelScale = screen ? ratioOf(*screen) : 1.0;
        content.windows.append(entry);
    }
    return content;
}

std::vector<QImage> DesktopScreenSource::capture(const std::vector<CaptureRequest>& requests)
{
    std::vector<QImage> images(requests.size());
    const QList<ScreenGeometry> screens = currentGeometries();

    // Where each image comes from, in root pixels.
    std::vector<std::optional<QRect>> areas(requests.size());
    QList<QRect> touched;
    QSet<WId> keep;
    bool throwAwayOnly = true;
    // A window shot holds that window alone. The root shows whatever lies over it: an editor of ours
    // over the chosen window would otherwise be the picture. So every window of ours but the chosen
    // one leaves the screen for the moment.
    bool allOwn = false;
    for (size_t i = 0; i < requests.size(); ++i) {
        const CaptureRequest& request = requests[i];
        throwAwayOnly = throwAwayOnly && request.throwAway;
        if (request.filter.kind == CaptureFilter::Kind::window) {
            areas[i] = X11WindowList::frameOf(request.filter.windowID);
            allOwn = true;
            keep.insert(static_cast<WId>(request.filter.windowID));
        } else if (request.throwAway) {
            // A warm-up: the first grab of a size is slow (shared memory is set up for it), and later
            // grabs reuse memory as large as theirs, so the largest screen primes them all.
            for (const ScreenGeometry& screen : screens) {
                if (!areas[i]
                    || qint64(screen.pixels.width()) * screen.pixels.height()
                        > qint64(areas[i]->width()) * areas[i]->height())
                    areas[i] = screen.pixels;
            }
        } else {
            for (const ScreenGeometry& screen : screens) {
                if (screen.id != request.filter.displayID)
                    continue;
                if (const auto& source = request.configuration.sourceRect) {
                    const double ratio = ratioOf(screen);
                    const auto edge = [](double value) { return static_cast<int>(std::round(value)); };
                    const int left = edge(source->left() * ratio), top = edge(source->top() * ratio);
                    const int right = edge((source->left() + source->width()) * ratio);
                    const int bottom = edge((source->top() + source->height()) * ratio);
                    areas[i]
                        = QRect(screen.pixels.x() + left, screen.pixels.y() + top, right - left, bottom - top)
                              .intersected(screen.pixels);
                } else {
                    areas[i] = screen.pixels;
                }
                break;
            }
        }
        if (areas[i])
            touched.append(*areas[i]);
        if (!request.filter.excludedApplications.isEmpty()) {
            for (quint32 window : request.filter.exceptingWindows)
                keep.insert(static_cast<WId>(window));
        }
    }

    // Windows that must never be captured are taken off the screen for the moment of the grab. A
    // throw-away image may show them: hiding them for it would only make them flicker.
    bool hid = false;
    QElapsedTimer timer;
    timer.start();
    qint64 mainThreadNs = 0, settleNs = 0;
    QString waited;
    if (!throwAwayOnly && !touched.isEmpty()) {
        const bool ready = MainQueue::sync([&] {
            // Panels that would appear from now until the grab is done wait for its end.
            X11OwnWindows::beginGrab();
            if (ownWindowsInTheWay(touched, keep, allOwn)) {
                X11OwnWindows::hide(allOwn, keep);
                hid = true;
            }
        });
        // The application is closing down: no grab, and nothing to put back.
        if (!ready)
            return images;
        mainThreadNs = timer.nsecsElapsed();
        // Only as long as the windows uncovered (by this hide, or by the overlay that just closed)
        // take to draw again.
        waited = X11OwnWindows::waitForRepaint();
        settleNs = timer.nsecsElapsed() - mainThreadNs;
    }
    const qint64 readFrom = timer.nsecsElapsed();

    for (size_t i = 0; i < requests.size(); ++i) {
        if (!areas[i] || areas[i]->isEmpty())
            continue;
        const CaptureRequest& request = requests[i];
        const QSize wanted(request.configuration.width, request.configuration.height);
        if (request.filter.kind == CaptureFilter::Kind::window) {
            images[i] = WindowShadow::windowImage(
                *areas[i], wanted, !request.configuration.ignoreShadowsSingleWindow.value_or(true));
            continue;
        }
        QImage image = X11ScreenSource::grab(*areas[i]);
        if (!image.isNull() && !request.throwAway && wanted.isValid() && image.size() != wanted)
            image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        images[i] = image;
    }

    if (!throwAwayOnly) {
        // Where a slow grab spends its time: waiting for the main thread (busy with the interface),
        // waiting for uncovered windows to repaint, or reading the pixels.
        qCInfo(lcCapture).noquote() << QStringLiteral(
            "grab: main thread %1 ms, repaint wait %2 ms%3, read %4 ms")
                                           .arg(double(mainThreadNs) / 1e6, 0, 'f', 1)
                                           .arg(double(settleNs) / 1e6, 0, 'f', 1)
                                           .arg(waited.isEmpty() ? QString()
                                                                 : QStringLiteral(" (") + waited + u')')
                                           .arg(double(timer.nsecsElapsed() - readFrom) / 1e6, 0, 'f', 1);
    }
    if (!throwAwayOnly && !touched.isEmpty()) {
        // Behind the delivery of the images, which this thread queues for the main thread as soon
        // as it returns: showing our windows again (Qt's show, the window manager's requests)
        // costs the main thread some milliseconds that a capture saved to a file would wait for.
        MainQueue::async([hid] {
            MainQueue::async([hid] {
                if (hid)
                    X11OwnWindows::restore();
                X11OwnWindows::endGrab();
            });
        });
    }
    return images;
}
