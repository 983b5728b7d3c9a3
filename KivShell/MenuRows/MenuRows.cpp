/*
 * Delays a menu item's work until the menus are off the screen, and replaces the painting of menu
 * windows with a flat surface. A triggered MenuAction hands copies of its block and probe to a
 * chain of clock callbacks that polls for visible menus, then waits a settling delay before
 * running the block. The backdrop is an event filter owned by the menu window and recognised by
 * its object name, so it is installed once and goes away with the window.
 */
#include "KivShell/MenuRows/MenuRows.h"

#include "KivKit/Runtime/KitClock.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/Theme.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>

// ---- MenuAction -------------------------------------------------------------------------------

MenuAction::MenuAction(Block block, QObject* parent)
    : MenuAction(std::move(block), KitClock::system(), &MenuAction::menuWindowVisible, parent)
{ }

// The clock is kept by pointer and is not owned, so it must outlive this object and any wait it
// has started.
MenuAction::MenuAction(Block block, KitClock& clock, MenuProbe probe, QObject* parent)
    : QObject(parent)
    , block(std::move(block))
    , clock(&clock)
    , probe(std::move(probe))
{ }

MenuAction* MenuAction::attach(QAction* item, Block block)
{
    auto* action = new MenuAction(std::move(block), item);
    QObject::connect(item, &QAction::triggered, action, &MenuAction::run);
    return action;
}

void MenuAction::run()
{
    // The block is copied, not moved, so the item can be triggered again; each trigger starts a
    // wait of its own.
    runWhenMenuClosed(block, clock->now() + timeLimit, *clock, probe);
}

void MenuAction::runWhenMenuClosed(Block block, double deadline, KitClock& clock, MenuProbe probe)
{
    KitClock* clockRef = &clock;
    // An empty probe skips the polling. For a click at 0 with the menu gone at 0.10, the check at
    // about 0.12 notices and the block runs at about 0.20; if a menu stays, the block still runs
    // at about 0.68.
    if (probe && probe() && clock.now() < deadline) {
        clock.after(pollInterval, [block = std::move(block), deadline, clockRef, probe]() mutable {
            runWhenMenuClosed(std::move(block), deadline, *clockRef, std::move(probe));
        });
        return;
    }
    clock.after(settleDelay, [block = std::move(block)] {
        if (block)
            block();
    });
}

bool MenuAction::countsAsMenuWindow(const QWidget* window)
{
    if (!window || !window->isVisible() || window->windowOpacity() <= 0.01)
        return false;
    return qobject_cast<const QMenu*>(window)
        || QByteArray(window->metaObject()->className()).contains("Menu");
}

bool MenuAction::menuWindowVisible()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), &MenuAction::countsAsMenuWindow);
}

// ---- MenuBackdrop -----------------------------------------------------------------------------

namespace {

// Paints the surface over the whole menu window and keeps the style's panel and frame from
// showing; every row of the menu is a widget of its own that paints itself.
class BackdropFilter final : public QObject {
public:
    // Parented to the window, so the window's destruction removes the filter.
    explicit BackdropFilter(QWidget* window)
        : QObject(window)
    {
        setObjectName(MenuBackdrop::identifier);
        window->installEventFilter(this);
        window->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || watched != parent())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        QPainter painter(window);
        MenuBackdrop::fillSurface(painter, window->rect(), Appearance::isDark(window));
        // Consuming the event keeps the menu from painting itself; its row widgets get their own
        // paint events and still draw.
        return true;
    }
};

} // namespace

QColor MenuBackdrop::surfaceColor(bool dark)
{
    if (dark) {
        QColor navy = Theme::nsNavy();
        navy.setAlphaF(0.97f);
        return navy;
    }
    return QColor::fromRgbF(1, 1, 1, 0.96f);
}

void MenuBackdrop::fillSurface(QPainter& painter, const QRectF& rect, bool dark)
{
    painter.fillRect(rect, surfaceColor(dark));
}

void MenuBackdrop::install(QWidget* window)
{
    if (!window || !qobject_cast<QMenu*>(window) || isInstalled(window))
        return;
    new BackdropFilter(window);
}

bool MenuBackdrop::isInstalled(const QWidget* window)
{
    // Looks at direct children only, which is where the filter sits, so a backdrop deeper in the
    // tree does not count.
    return window && window->findChild<QObject*>(identifier, Qt::FindDirectChildrenOnly);
}
