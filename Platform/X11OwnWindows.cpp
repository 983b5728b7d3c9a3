#include "X11OwnWindows.h"

#include "X11Connection.h"
#include "X11RepaintWatch.h"
#include "X11WindowList.h"
#include "X11Windows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace X11OwnWindows {

namespace {

constexpr char excludedProperty[] = "vantleExcludedFromCapture";
// The longest time for the programs whose windows were uncovered to repaint them, and how long
// nothing more must be drawn there once every part has been drawn.
constexpr std::chrono::milliseconds settleTime { 100 };
constexpr std::chrono::milliseconds quietTime { 3 };

// The wait that the latest hide() left for the grab (taken by waitForRepaint(), any thread).
QMutex repaintMutex;
std::shared_ptr<X11RepaintWatch> repaintWatch; // guarded by repaintMutex
bool repaintPending = false; // guarded by repaintMutex: hidden without a watch (no DAMAGE)
QString repaintScope; // guarded by repaintMutex

struct Hidden {
    QPointer<QWidget> widget;
    QPointer<QWindow> window;
};

std::vector<Hidden> hidden;
// Hidden windows whose grab has ended while a hold kept them off the screen.
std::vector<Hidden> held;
int holds = 0;
int depth = 0;
int grabs = 0;
std::vector<QPointer<QWidget>> deferred;
std::atomic<qint64> uncoveredAt { 0 };

// The desktop as it was before the first window of a grab went away: the windows come back into
// this order, and the focus stays where it was.
struct Desktop {
    QList<quint64> stacking; // bottom to top
    std::optional<quint64> active;
};
std::optional<Desktop> before;

// What the hidden windows uncover and who draws it again: walking the desktop front to back, a
// hidden window uncovers what no window in front of it covers, and each such part is drawn by
// the first window behind it (the desktop's background, drawn by the server at once, needs no
// wait). With a compositing manager every uncovered pixel is drawn again by it.
QRegion toBeDrawn(const QList<X11WindowList::DesktopWindow>& frontToBack, const QSet<quint64>& leaving,
    bool composited, int* windowsBehind)
{
    QRegion covering, pending, expected;
    QSet<quint64> drawing;
    for (const X11WindowList::DesktopWindow& window : frontToBack) {
        if (!window.viewable || window.hidden || !window.onCurrentDesktop)
            continue;
        const QRegion frame(window.frame);
        if (leaving.contains(window.window)) {
            pending += frame - covering;
        } else if (const QRegion part = pending & frame; !part.isEmpty()) {
            expected += part;
            pending -= part;
            drawing.insert(window.window);
        }
        covering += frame;
    }
    if (composited)
        expected += pending;
    *windowsBehind = static_cast<int>(drawing.size());
    return expected;
}

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QWidget* widgetOf(const QWindow* window)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

bool isTrayIcon(const QWidget* widget)
{
    // The tray icon lives inside the panel's tray; hiding it would take it out of the tray.
    return widget && qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0;
}

} // namespace

void setExcludedFromCapture(QWindow* window, bool excluded)
{
    if (window)
        window->setProperty(excludedProperty, excluded);
}

bool isExcludedFromCapture(const QWindow* window)
{
    return window && window->property(excludedProperty).toBool();
}

bool hide(bool allOwnWindows, const QSet<WId>& keep)
{
    ++depth;
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return false;
    std::vector<Hidden> toHide;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || keep.contains(window->winId()))
            continue;
        if (!allOwnWindows && !isExcludedFromCapture(window))
            continue;
        QWidget* widget = widgetOf(window);
        if (!isTrayIcon(widget))
            toHide.push_back(Hidden { widget, window });
    }
    if (toHide.empty())
        return false;
    const QList<X11WindowList::DesktopWindow> desktop = X11WindowList::windows();
    if (!before) {
        Desktop old { {}, X11Windows::activeWindow() };
        for (auto it = desktop.crbegin(); it != desktop.crend(); ++it)
            old.stacking.append(it->window);
        before = old;
    }
    QSet<quint64> leaving;
    for (const Hidden& entry : toHide)
        leaving.insert(entry.window->winId());
    int windowsBehind = 0;
    const bool composited = X11RepaintWatch::isComposited();
    const QRegion expected = toBeDrawn(desktop, leaving, composited, &windowsBehind);
    std::shared_ptr<X11RepaintWatch> watch = X11RepaintWatch::start();
    for (const Hidden& entry : toHide) {
        if (entry.widget)
            entry.widget->hide();
        else
            entry.window->hide();
        hidden.push_back(entry);
    }
    // The unmapping must have reached the server before the watch marks what it drew itself.
    X11Connection::sync();
    if (watch)
        watch->uncovered(expected, composited);
    qint64 pixels = 0;
    for (const QRect& rect : expected)
        pixels += qint64(rect.width()) * rect.height();
    QMutexLocker lock(&repaintMutex);
    repaintWatch = std::move(watch);
    repaintPending = true;
    repaintScope = QStringLiteral("%1 of our windows hidden, %2 windows behind to draw %3 px")
                       .arg(toHide.size())
                       .arg(windowsBehind)
                       .arg(pixels);
    return true;
}

QString waitForRepaint()
{
    std::shared_ptr<X11RepaintWatch> watch;
    QString scope;
    {
        QMutexLocker lock(&repaintMutex);
        if (!std::exchange(repaintPending, false))
            return {};
        watch = std::exchange(repaintWatch, nullptr);
        scope = repaintScope;
    }
    if (!watch) {
        // No way to see the drawing: the whole allowance.
        QThread::msleep(static_cast<unsigned long>(settleTime.count()));
        return scope + QStringLiteral(": waited the full %1 ms (no DAMAGE)").arg(settleTime.count());
    }
    return scope + QStringLiteral(": ") + watch->wait(settleTime, quietTime).describe();
}

namespace {

// Puts the windows shown again back where they were among the other programs' windows (a window
// mapped anew lands on top), and gives the focus back to the window of ours that had it. The
// window manager handles each request after the map before it, in order.
void restoreDesktop(const std::vector<Hidden>& shown)
{
    const std::optional<Desktop> old = std::exchange(before, std::nullopt);
    if (!old)
        return;
    QSet<quint64> ours;
    for (const Hidden& entry : shown) {
        if (entry.window && entry.window->isVisible())
            ours.insert(entry.window->winId());
    }
    const QList<quint64> now = X11Windows::stackingOrder();
    const QSet<quint64> present(now.begin(), now.end());
    // From the top down, each goes just below the nearest window that was above it and still is.
    for (qsizetype i = old->stacking.size() - 1; i >= 0; --i) {
        const quint64 window = old->stacking[i];
        if (!ours.contains(window))
            continue;
        std::optional<quint64> above;
        for (qsizetype j = i + 1; j < old->stacking.size(); ++j) {
            const quint64 candidate = old->stacking[j];
            if (ours.contains(candidate) || present.contains(candidate)) {
                above = candidate;
                break;
            }
        }
        X11Windows::restackBelow(window, above);
    }

    // Another program's focus is left alone: the windows came back without taking it.
    if (old->active && ours.contains(*old->active))
        X11Windows::activate(*old->active);
}

void showAgain(const std::vector<Hidden>& toShow)
{
    // Coming back must not take the focus from whatever the user works in. Qt reads the widget's
    // attribute into this window property only when it creates the window; the property is what
    // makes it map with a user time of 0, which tells the window manager not to focus it.
    constexpr char quietShow[] = "_q_showWithoutActivating";
    for (const Hidden& entry : toShow) {
        QWindow* window = entry.widget ? entry.widget->windowHandle() : entry.window.data();
        const QVariant quiet = window ? window->property(quietShow) : QVariant();
        if (window)
            window->setProperty(quietShow, true);
        if (entry.widget)
            entry.widget->show();
        else if (entry.window)
            entry.window->show();
        if (window)
            window->setProperty(quietShow, quiet);
    }
}

} // namespace

void restore()
{
    if (depth == 0 || --depth > 0)
        return;
    std::vector<Hidden> toShow = std::move(hidden);
    hidden.clear();
    if (grabs == 0) {
        // Panels that arrived during the grab come now.
        for (const QPointer<QWidget>& widget : std::exchange(deferred, {})) {
            if (widget)
                widget->show();
        }
    }
    if (holds > 0) {
        held.insert(held.end(), toShow.begin(), toShow.end());
        return;
    }
    showAgain(toShow);
    restoreDesktop(toShow);
}

void holdHidden()
{
    ++holds;
}

void releaseHidden()
{
    if (holds == 0 || --holds > 0)
        return;
    const std::vector<Hidden> toShow = std::exchange(held, {});
    showAgain(toShow);
    if (depth == 0)
        restoreDesktop(toShow);
}

bool isHoldingHidden()
{
    return holds > 0;
}

void noteUncovered()
{
    uncoveredAt.store(steadyMilliseconds());
}

std::chrono::milliseconds settleRemaining()
{
    const qint64 at = uncoveredAt.load();
    if (at == 0)
        return std::chrono::milliseconds(0);
    const qint64 left = settleTime.count() - (steadyMilliseconds() - at);
    return std::chrono::milliseconds(std::max<qint64>(0, left));
}

int hiddenCount()
{
    return static_cast<int>(hidden.size());
}

void beginGrab()
{
    ++grabs;
}

void endGrab()
{
    if (grabs == 0 || --grabs > 0)
        return;
    const std::vector<QPointer<QWidget>> waiting = std::move(deferred);
    deferred.clear();
    for (const QPointer<QWidget>& widget : waiting) {
        if (widget)
            widget->show();
    }
}

bool isGrabbing()
{
    return grabs > 0 || depth > 0;
}

void deferShow(QWidget* widget)
{
    if (!widget)
        return;
    for (const QPointer<QWidget>& waiting : deferred) {
        if (waiting == widget)
            return;
    }
    deferred.emplace_back(widget);
}

} // namespace X11OwnWindows
