#include "X11OwnWindows.h"

#include "X11Connection.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <utility>
#include <vector>

namespace X11OwnWindows {

namespace {

constexpr char excludedProperty[] = "vantleExcludedFromCapture";
// Time for the programs whose windows were uncovered to repaint them.
constexpr std::chrono::milliseconds settleTime { 100 };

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

std::chrono::milliseconds hide(bool allOwnWindows, const QSet<WId>& keep)
{
    ++depth;
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return std::chrono::milliseconds(0);
    bool hidNow = false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || keep.contains(window->winId()))
            continue;
        if (!allOwnWindows && !isExcludedFromCapture(window))
            continue;
        QWidget* widget = widgetOf(window);
        if (isTrayIcon(widget))
            continue;
        if (widget)
            widget->hide();
        else
            window->hide();
        hidden.push_back(Hidden { widget, window });
        hidNow = true;
    }
    if (!hidNow)
        return std::chrono::milliseconds(0);
    // The unmapping must have reached the server before anyone waits for the repaint.
    X11Connection::sync();
    return settleTime;
}

namespace {

void showAgain(const std::vector<Hidden>& toShow)
{
    for (const Hidden& entry : toShow) {
        if (entry.widget) {
            // Coming back must not take the focus from whatever the user works in.
            const bool quiet = entry.widget->testAttribute(Qt::WA_ShowWithoutActivating);
            entry.widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
            entry.widget->show();
            entry.widget->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
        } else if (entry.window) {
            entry.window->show();
        }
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
