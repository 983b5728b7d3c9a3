#include "X11OwnWindows.h"

#include "X11Connection.h"
#include "X11RepaintWait.h"
#include "X11RestackPlan.h"
#include "X11WindowList.h"
#include "X11Windows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace X11OwnWindows {

namespace {

constexpr char excludedProperty[] = "vantleExcludedFromCapture";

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

// The desktop as it was before the first window of a grab went away: the windows come back into
// this order, and the focus stays where it was.
struct Desktop {
    QList<quint64> stacking; // bottom to top
    std::optional<quint64> active;
};
std::optional<Desktop> before;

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
    X11RepaintWait::uncover(
        desktop, leaving, {},
        [&] {
            for (const Hidden& entry : toHide) {
                if (entry.widget)
                    entry.widget->hide();
                else
                    entry.window->hide();
                hidden.push_back(entry);
            }
        },
        QStringLiteral("%1 of our windows hidden").arg(toHide.size()));
    return true;
}

void forget(const QWidget* widget)
{
    if (!widget)
        return;
    const auto isIt = [widget](const Hidden& entry) { return entry.widget == widget; };
    std::erase_if(hidden, isIt);
    std::erase_if(held, isIt);
}

void takeOffOverlay(const QList<WId>& windows, const std::function<void()>& takeOff)
{
    QRegion covered;
    for (const WId window : windows) {
        if (const std::optional<QRect> frame = X11WindowList::frameOf(window))
            covered += *frame;
    }
    if (covered.isEmpty()) {
        takeOff();
        X11Connection::sync();
        return;
    }
    // Outside the window manager's list, the overlay's windows uncover nothing of it themselves.
    const QSet<quint64> leaving(windows.begin(), windows.end());
    X11RepaintWait::uncover(
        X11WindowList::windows(), leaving, covered, takeOff, QStringLiteral("our overlay closed"));
}

QString waitForRepaint()
{
    return X11RepaintWait::wait();
}

namespace {

// Windows of ours that came up while the others were away (the editor the capture opened), also
// those the window manager has not taken in yet: their maps went out before the raises.
QList<quint64> openedMeanwhile(const QList<quint64>& before, const QSet<quint64>& ours)
{
    QList<quint64> windows;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowType type = window->type();
        if (!window->isVisible() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop
            || window->flags().testFlag(Qt::X11BypassWindowManagerHint) || isTrayIcon(widgetOf(window)))
            continue;
        const quint64 id = window->winId();
        if (!ours.contains(id) && !before.contains(id))
            windows.append(id);
    }
    return windows;
}

// Puts the windows shown again back where they were among the other programs' windows, and gives
// the focus back to the window of ours that had it. Their maps went out before the requests sent
// here, and the window manager takes requests in order, so each finds its window mapped.
// Meanwhile the stacking it lists changes under us as it takes them in (where a new window goes
// depends on the focus at that moment): where it lists ours, if at all, says nothing yet.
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
    QList<quint64> now = X11Windows::stackingOrder();
    now.removeIf([&](quint64 window) { return ours.contains(window); });
    const QList<quint64> opened = openedMeanwhile(old->stacking, ours);

    // Another program's focus is left alone: the windows came back without taking it. The focus
    // goes back to the window of ours that had it only from where the window manager put it when
    // ours went away, never from a window that came up meanwhile or is on its way. Asked before
    // the raises: activating a window also raises it, and they put it back in its place.
    const QSet<quint64> known(old->stacking.begin(), old->stacking.end());
    if (old->active && ours.contains(*old->active) && opened.isEmpty()) {
        const std::optional<quint64> activeNow = X11Windows::activeWindow();
        if (!activeNow || known.contains(*activeNow))
            X11Windows::activate(*old->active);
    }
    for (const quint64 window : X11RestackPlan::raises(old->stacking, now, ours, opened))
        X11Windows::raise(window);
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
