/*
 * Sets the sidebar and the current page side by side in one row, and replaces either one by
 * deleting it and building it anew. A tab change in the model leads straight to showPage, while
 * changes of language, colour scheme or update status arrive queued and rebuild the parts that
 * show them. The window's place goes through the user defaults: moves on screen save it, and the
 * first present() reads it back.
 */
#include "KivShell/Settings/SettingsWindow.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/WindowFrame.h"
#include "KivShell/Settings/SettingsModel.h"
#include "KivShell/Settings/SettingsPages.h"
#include "KivShell/Settings/SettingsPalette.h"
#include "KivShell/Settings/SettingsSidebar.h"
#include "KivShell/Settings/SettingsWindowController.h"
#include "KivShell/Updates/UpdateChecker.h"
#include "Platform/UserDefaults.h"
#include "Platform/WindowPresenter.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>

namespace SettingsWindowLocal {

QString frameKey()
{
    return QStringLiteral("window.frame.") + SettingsWindowController::frameName;
}

} // namespace SettingsWindowLocal

SettingsWindow::SettingsWindow(
    SettingsModel& settingsModel, SettingsWindowController::Environment pageEnvironment, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , model(settingsModel)
    , environment(std::move(pageEnvironment))
{
    setObjectName(QStringLiteral("KivSettingsWindow"));
    setFixedSize(contentWidth, contentHeight);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The row must be in place by now, since both builders fetch it through layout().
    rebuild();
    connect(&model, &SettingsModel::tabChanged, this, &SettingsWindow::showPage);
    // Queued: the control that changed the language is part of what the rebuild replaces.
    connect(&Lang::shared(), &Lang::currentChanged, this, &SettingsWindow::rebuild, Qt::QueuedConnection);
    connect(
        &Appearance::shared(), &Appearance::changed, this, &SettingsWindow::rebuild, Qt::QueuedConnection);
    // Queued, so that the old sidebar is deleted from the event loop and not in the middle of the
    // checker's signal. The page is left alone and keeps its state.
    connect(&updates(), &UpdateChecker::statusChanged, this, &SettingsWindow::rebuildSidebar,
        Qt::QueuedConnection);
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::rebuild()
{
    rebuildSidebar();
    showPage(model.tab());
}

UpdateChecker& SettingsWindow::updates() const
{
    // The constructor connects to this checker once, so one given in the environment has to live
    // as long as the window uses it.
    return environment.updates ? *environment.updates : UpdateChecker::shared();
}

void SettingsWindow::rebuildSidebar()
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    // On the first call the pointer is null and the delete does nothing. Later, deleting the
    // sidebar also takes it out of the row.
    delete side.data();
    std::optional<SettingsSidebar::Update> update;
    const UpdateStatus& status = updates().status();
    if (status.isAvailable() && status.url)
        update = SettingsSidebar::Update { status.version, status.url->toString() };
    side = new SettingsSidebar(model, update, this);
    // Index 0, because on a rebuild the page is already in the row and would otherwise end up on
    // the left.
    row->insertWidget(0, side);
    side->show();
}

void SettingsWindow::showPage(SettingsTab tab)
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    // The old page goes first, so that whatever it holds (a shortcut being recorded) ends before
    // the next page starts.
    delete currentPage.data();
    currentPage = SettingsPages::build(tab, environment, this);
    row->addWidget(currentPage, 1);
    currentPage->show();
}

void SettingsWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = Appearance::isDark(this);
    painter.fillRect(rect(), SettingsPalette::nightWhite(dark));
    // The divider is the column at x = 200, the first one past the sidebar. It lies under the page
    // and shows only where the page leaves it unpainted.
    painter.fillRect(QRect(SettingsSidebar::width, 0, 1, height()), SettingsPalette::steelCloud(dark));
}

void SettingsWindow::present()
{
    // Placement happens once for each window object; later calls keep the place it had when it was
    // hidden.
    if (!placed) {
        placed = true;
        if (!restoreFrame()) {
            WindowFrame::centre(this);
        }
    }
    setAttribute(Qt::WA_DontShowOnScreen, false);
    WindowPresenter::present(this);
}

void SettingsWindow::layoutOffscreen()
{
    // With this attribute show() runs the polish and layout steps without putting a window on the
    // screen, and grab() forces a first paint. It is cleared only after hide(), so nothing flashes
    // up.
    setAttribute(Qt::WA_DontShowOnScreen, true);
    show();
    grab();
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
}

void SettingsWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Moves made while the window is hidden or laid out off screen must not overwrite the stored
    // place.
    if (isVisible() && !testAttribute(Qt::WA_DontShowOnScreen))
        saveFrame();
}

void SettingsWindow::saveFrame() const
{
    const QPoint origin = pos();
    // Stored as x, y, width and height, such as "120 80 780 560". restoreFrame uses only the first
    // two, as the size is fixed.
    UserDefaults::standard().setString(SettingsWindowLocal::frameKey(),
        QStringLiteral("%1 %2 %3 %4").arg(origin.x()).arg(origin.y()).arg(width()).arg(height()));
}

bool SettingsWindow::restoreFrame()
{
    const auto stored = UserDefaults::standard().stringValue(SettingsWindowLocal::frameKey());
    if (!stored)
        return false;
    // Anything but four fields with a whole number in the first two is refused, and present() then
    // centres the window.
    const QStringList parts = stored->split(u' ');
    if (parts.size() != 4)
        return false;
    bool okX = false, okY = false;
    const QPoint origin(parts[0].toInt(&okX), parts[1].toInt(&okY));
    if (!okX || !okY)
        return false;
    // Only a place that is still on a screen: a monitor unplugged since would hide the window.
    const QRect frame(origin, size());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(frame)) {
            move(origin);
            return true;
        }
    }
    return false;
}
