#include "KivShell/MenuRows/StatusMenuController.h"
#include "KivShell/Onboarding/WelcomeWindowController.h"
#include "KivShell/Updates/UpdateChecker.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/Mascot.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/History/HistoryStore.h"
#include "KivShell/Support/LaunchAtLogin.h"
#include "KivShell/Support/URLSchemeRouter.h"
#include "Platform/X11Connection.h"
#include "Platform/X11TrayColors.h"

#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidgetAction>

#include <QMouseEvent>

#include <cmath>
#include <cstdio>

namespace {

// The surface the strip sits on, the same as the menu's own.
class MenuSurfaceBackground : public QWidget {
public:
    MenuSurfaceBackground(QWidget* content, const QSize& frame)
        : frameSize(frame)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content, 0, Qt::AlignCenter);
        setFixedHeight(frame.height());
        setMinimumWidth(frame.width());
        // Without tracking, pointer moves over the strip stop here and the menu keeps the row
        // above highlighted.
        setMouseTracking(true);
    }
    QSize sizeHint() const override { return frameSize; }

protected:
    // A click on the margin around the strip is no click on a menu item.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        MenuBackdrop::fillSurface(painter, rect(), Appearance::isDark(this));
    }

private:
    QSize frameSize;
};

namespace StatusMenuControllerLocal {

// A submenu of a submenu opens on the side its parent opened to: Qt puts it on the right
// whenever the screen has room there, which lays it over the main menu when the parent opened
// to the left.
class SubmenuPlacement : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* submenu = qobject_cast<QMenu*>(watched);
        if (!submenu || event->type() != QEvent::Show)
            return false;
        const auto* parentMenu = qobject_cast<QMenu*>(submenu->parentWidget());
        if (!parentMenu)
            return false;
        const QRect placed(submenu->pos(), submenu->size());
        for (QWidget* other : QApplication::topLevelWidgets()) {
            const auto* menu = qobject_cast<QMenu*>(other);
            if (!menu || menu == submenu || menu == parentMenu || !menu->isVisible()
                || !QRect(menu->pos(), menu->size()).intersects(placed))
                continue;
            const QRect parentRect(parentMenu->pos(), parentMenu->size());
            const QScreen* screen = parentMenu->screen();
            const QRect available = screen ? screen->availableGeometry() : QRect();
            const int left = parentRect.left() - placed.width();
            const int right = parentRect.right() + 1;
            // The side away from the menu it covers, where the screen has room.
            const bool toLeft = placed.center().x() > parentRect.center().x();
            int x = toLeft ? left : right;
            if (available.isValid() && (x < available.left() || x + placed.width() > available.right() + 1))
                x = toLeft ? right : left;
            submenu->move(x, placed.top());
            break;
        }
        return false;
    }
};

} // namespace StatusMenuControllerLocal

// Shortcut texts here are written out ("Meta+Shift+V"), longer than the menu's fixed width was
// made for: a menu grows, within limits, until its titles fit beside their shortcuts.
int fittingWidth(const StatusMenuController::Menu& model)
{
    using Row = StatusMenuController::Row;
    const QFontMetricsF titleMetrics(Theme::nsUIFont(13, Theme::Weight::medium));
    const QFontMetricsF keyMetrics(Theme::nsMonoFont(11, Theme::Weight::medium));
    double needed = model.minimumWidth;
    for (const Row& row : model.rows) {
        if (row.kind != Row::Kind::command || row.trailing.kind != Row::Trailing::Kind::key)
            continue;
        // Title from 42, a gap of 10, the key text, 16 to the edge.
        needed = std::max(needed,
            42 + titleMetrics.horizontalAdvance(row.title) + 10
                + keyMetrics.horizontalAdvance(row.trailing.text) + 16 + 2);
    }
    return static_cast<int>(std::ceil(std::min(needed, model.minimumWidth * 1.5)));
}

template <typename F> auto readHub(F Kiv::*field)
{
    return [field](auto... args) {
        const F f = Kiv::shared().*field;
        if (f)
            f(args...);
    };
}

} // namespace

StatusMenuController& StatusMenuController::shared()
{
    static StatusMenuController* const controller = new StatusMenuController;
    return *controller;
}

StatusMenuController::StatusMenuController(QObject* parent)
    : QObject(parent)
{
    services.screenCaptureGranted = &ScreenPermission::isScreenCaptureGranted;
    services.availableUpdate = []() -> std::optional<QString> {
        const UpdateStatus& status = UpdateChecker::shared().status();
        return status.isAvailable() ? std::optional<QString>(status.version) : std::nullopt;
    };
    services.openDownload = [] { UpdateChecker::shared().download(); };
    services.checkUpdatesIfDue = [](double interval) { UpdateChecker::shared().checkIfDue(interval); };
    services.showPermissionStep = [] { WelcomeWindowController::shared().show(1); };
    services.installOnboardingHooks = [] { WelcomeWindowController::shared().installHooks(); };
    services.combo = [](HotkeyAction action) { return HotkeyCenter::shared().combo(action); };
    services.recentHistory = [] { return HistoryStore::shared().recent(); };
    services.todayCount = [] { return HistoryStore::shared().todayCount(); };
    services.resolveFile
        = [](const HistoryEntry& entry) { return HistoryStore::shared().resolveFile(entry); };
    services.openHistoryEntry = [](const HistoryEntry& entry) { return HistoryStore::shared().open(entry); };
    services.launchAtLoginEnabled = &LaunchAtLogin::isEnabled;
    services.setLaunchAtLogin = &LaunchAtLogin::set;
    services.syncLaunchAtLogin = &LaunchAtLogin::sync;
    services.showSearch = [](std::optional<QString> query) {
        const auto show = URLSchemeRouter::windows().showSearch;
        if (show)
            return show(query);
        readHub (&Kiv::showSearch)();
    };
    services.showUploads = [] { readHub (&Kiv::showUploads)(); };
    services.showSettings = [](std::optional<QString> page) { readHub (&Kiv::showSettings)(page); };
    services.quit = [] { QCoreApplication::quit(); };
    services.mainScreenScale = []() -> std::optional<double> {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->devicePixelRatio();
        return std::nullopt;
    };
}

StatusMenuController::~StatusMenuController()
{
    hideHint();
    delete statusMenu;
}

QSystemTrayIcon* StatusMenuController::item() const
{
    return trayIcon;
}

QMenu* StatusMenuController::menu() const
{
    return statusMenu;
}

void StatusMenuController::dock()
{
    if (trayIcon)
        return;
    trayIcon
        = new QSystemTrayIcon(Mascot::menuBarImage(active, countdown, X11TrayColors::foreground()), this);
    trayIcon->setToolTip(QStringLiteral("Vantle"));
    trayIcon->show();
    // The dock request would otherwise wait in Qt's buffer for the event loop, behind the rest of
    // the launch: the tray host embeds the icon while the program goes on starting.
    X11Connection::flush();
}

void StatusMenuController::install()
{
    if (statusMenu)
        return;
    dock();
    statusMenu = new QMenu;
    statusMenu->setAccessibleName(QStringLiteral("Vantle"));
    connect(statusMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(statusMenu); });
    // Either button opens Vantle's own menu; no context menu is handed to the tray host.
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
            openMenu();
    });
    // Without a tray host the icon has nowhere to go, and the program would run saying nothing. A
    // panel that starts with the session may come a moment after us.
    QTimer::singleShot(std::chrono::seconds(5), this, [] {
        static bool told = false;
        if (told || QSystemTrayIcon::isSystemTrayAvailable())
            return;
        told = true;
        std::fprintf(stderr, "%s\n", noTrayText().toLocal8Bit().constData());
        std::fflush(stderr);
    });
    if (services.installOnboardingHooks)
        services.installOnboardingHooks();
    if (services.checkUpdatesIfDue)
        services.checkUpdatesIfDue(updateCheckInterval);
    if (services.syncLaunchAtLogin)
        services.syncLaunchAtLogin();
}

QString StatusMenuController::noTrayText()
{
    return Lang::pick(
        QStringLiteral("Vantle is running, but this desktop has no system tray to show its icon "
                       "and menu. Start a tray (a panel's notification area, or trayer or "
                       "stalonetray); the shortcuts work meanwhile."),
        QStringLiteral(
            "Vantle đang chạy, nhưng màn hình nền này không có khay hệ thống để hiện biểu tượng và "
            "menu. Hãy bật một khay (vùng thông báo trên thanh tác vụ, hoặc trayer hay stalonetray); "
            "trong lúc đó các phím tắt vẫn dùng được."));
}

void StatusMenuController::setState(bool isActive, std::optional<int> seconds)
{
    active = isActive;
    countdown = seconds;
    if (trayIcon)
        trayIcon->setIcon(Mascot::menuBarImage(active, countdown, X11TrayColors::foreground()));
    // An open menu's rows stay as they were built, but its header says what the icon says.
    if (statusMenu) {
        for (QAction* action : statusMenu->actions()) {
            const auto* item = qobject_cast<QWidgetAction*>(action);
            if (auto* header = item ? qobject_cast<MenuHeaderRowView*>(item->defaultWidget()) : nullptr)
                header->setStatus(statusLine(), headerMood());
        }
    }
}

void StatusMenuController::openMenu()
{
    if (!trayIcon || !statusMenu)
        return;
    popUp(statusMenu);
}

void StatusMenuController::popUp(QMenu* target)
{
    if (target->isVisible())
        return;
    // Under the icon when the tray host tells where it is, else at the pointer; the menu moves
    // itself onto the screen when it would not fit there.
    const std::optional<QRect> anchor = hintAnchor();
    target->popup(anchor ? anchor->bottomLeft() + QPoint(0, 1) : QCursor::pos());
}

void StatusMenuController::menuNeedsUpdate(QMenu* target)
{
    hideHint();
    rebuildMenu(target);
}

void StatusMenuController::rebuildMenu(QMenu* target)
{
    if (target)
        fillMenu(target, statusMenuModel());
}

void StatusMenuController::endTracking()
{
    if (statusMenu && statusMenu->isVisible())
        statusMenu->close();
}

void StatusMenuController::fillMenu(QMenu* target, const Menu& model)
{
    // Submenus made at the last opening go with their items.
    const QList<QMenu*> oldSubmenus = target->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    target->clear();
    qDeleteAll(oldSubmenus);
    QActionGroup* choices = nullptr;
    const int width = fittingWidth(model);
    target->setMinimumWidth(width);
    target->setToolTipsVisible(true);
    for (const Row& modelRow : model.rows) {
        Row row = modelRow;
        if (!row.size.isEmpty())
            row.size.setWidth(std::max(row.size.width(), width));
        if (row.kind == Row::Kind::choice) {
            // One of a set: drawn with the style's mark of a single choice.
            if (!choices) {
                choices = new QActionGroup(target);
                choices->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            QAction* item = target->addAction(row.title);
            choices->addAction(item);
            item->setCheckable(true);
            item->setChecked(row.checked);
            item->setEnabled(row.enabled);
            if (row.action)
                MenuAction::attach(item, row.action);
            continue;
        }
        auto* item = new QWidgetAction(target);
        item->setText(row.title);
        item->setEnabled(row.enabled);
        QWidget* view = nullptr;
        switch (row.kind) {
        case Row::Kind::header:
            view = new MenuHeaderRowView(row.title, row.mood, row.size);
            break;
        case Row::Kind::separator:
            view = new MenuRuleView(row.size);
            break;
        case Row::Kind::caption:
            view = new MenuCaptionView(row.title, row.size);
            break;
        case Row::Kind::strip:
            view = new MenuSurfaceBackground(
                new RecentStripView(row.entries, row.openEntry, row.action, 3), row.size);
            break;
        case Row::Kind::command:
        case Row::Kind::choice: {
            auto* rowView = new MenuRowView(row.title, row.size,
                row.icon.isEmpty() ? std::nullopt : std::optional<QList<SVGPiece>>(row.icon), row.trailing,
                row.muted, row.redPieces, 13);
            rowView->setMenuItem(item);
            view = rowView;
            if (row.checked) {
                item->setCheckable(true);
                item->setChecked(true);
            }
            if (!row.key.isEmpty())
                item->setShortcut(row.key);
            if (!row.toolTip.isEmpty()) {
                item->setToolTip(row.toolTip);
                rowView->setToolTip(row.toolTip);
            }
            if (row.submenu) {
                auto* submenu = new QMenu(target);
                submenu->installEventFilter(new StatusMenuControllerLocal::SubmenuPlacement(submenu));
                fillMenu(submenu, *row.submenu);
                item->setMenu(submenu);
            } else if (row.action) {
                MenuAction::attach(item, row.action);
            }
            break;
        }
        }
        view->setAccessibleName(row.title);
        item->setDefaultWidget(view);
        target->addAction(item);
    }
}

void StatusMenuController::prewarm()
{
    QMenu scratch;
    fillMenu(&scratch, statusMenuModel());
    scratch.ensurePolished();
    scratch.adjustSize();
    for (QAction* action : scratch.actions()) {
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(action)) {
            if (QWidget* view = widgetAction->defaultWidget())
                view->adjustSize();
        }
    }
}
