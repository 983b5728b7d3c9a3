/*
 * Builds the menus as plain models of titles, keys and callbacks, turns them into Qt menus, and
 * puts a bar on each eligible window. An application-wide event filter catches a window's show
 * event, installs the bar and remembers the window; a language change or a toggled usage setting
 * then rebuilds the bars of the remembered windows. Commands mostly go out through hooks on Kiv or
 * the current AppDelegate. The callbacks hold a plain pointer to the MainMenu, so it must outlive
 * the bars it builds.
 */
#include "Vantle/MainMenu.h"
#include "KivKit/CallIfSet.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/WindowFrame.h"
#include "KivShell/Onboarding/WelcomeWindow.h"
#include "KivShell/Support/ProductLinks.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Vantle/ActivationPolicy.h"
#include "Vantle/AppDelegate.h"
#include "Vantle/Lifecycle/UsageGate.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include <algorithm>

namespace {

using Item = MainMenu::Item;

Item command(QString title, std::function<void()> action, QString symbol = {}, QKeySequence key = {})
{
    Item item;
    item.title = std::move(title);
    item.action = std::move(action);
    item.symbol = std::move(symbol);
    item.key = std::move(key);
    return item;
}

Item separator()
{
    Item item;
    item.kind = Item::Kind::separator;
    return item;
}

Item header(QString title)
{
    Item item;
    item.kind = Item::Kind::sectionHeader;
    item.title = std::move(title);
    return item;
}

// The seconds of a timed capture started from a menu, kept to the range a link may ask for.
int timerSeconds()
{
    // Clamped as a 64-bit value before the cast, so a huge setting becomes 60 rather than being
    // cut to an unrelated int; 0 becomes 1.
    return static_cast<int>(std::clamp<qint64>(AppSettings::shared().timerSeconds(), 1, 60));
}

// Menu titles show "&" itself; a single one would mark a keyboard accelerator.
QString menuText(const QString& title)
{
    // "Help & FAQ" becomes "Help && FAQ". The replacement works on a copy, so the model keeps its
    // plain title.
    return QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

MainMenu& MainMenu::shared()
{
    // Created on first use and not deleted, so no static destructor tears this QObject down after
    // the application object is gone.
    static MainMenu* const menu = new MainMenu;
    return *menu;
}

MainMenu::MainMenu(QObject* parent)
    : QObject(parent)
{ }

void MainMenu::install()
{
    // A second run would add another language observer, and every bar would then be built twice
    // per change.
    if (installed)
        return;
    installed = true;
    NotificationCenter::defaultCenter().observe(
        KivLanguageDidChange, this, [this](const QVariant&) { rebuildBars(); });
    // Needs the application object to exist already: the flag above is set either way, so a later
    // call would not add the filter.
    if (qApp)
        qApp->installEventFilter(this);
}

// Runs for the events of every object in the application, hence the cheap type test first. It
// returns false on each path, so the event still reaches the window, which by then has its bar.
bool MainMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow() || !ActivationPolicy::countsForDock(window))
        return false;
    // The welcome window walks through its steps with its own buttons: a bar of commands would
    // only lead away from them.
    if (qobject_cast<WelcomeWindow*>(window))
        return false;
    // A window that is hidden and shown again keeps its bar. One that installInto refused is not
    // recorded, so its next show tries again.
    const bool known = std::any_of(
        windows.cbegin(), windows.cend(), [window](const QPointer<QWidget>& w) { return w == window; });
    if (!known && installInto(window))
        windows.append(window);
    return false;
}

void MainMenu::rebuildBars()
{
    // A QPointer turns null when its window is destroyed; those entries are dropped here so the
    // list does not grow with closed windows.
    windows.removeAll(nullptr);
    for (const QPointer<QWidget>& window : std::as_const(windows))
        installInto(window);
}

MainMenu::Item MainMenu::hotkeyItem(HotkeyAction action, const char* symbol)
{
    // The action travels as its raw name, both in the callback and as the row's data, and
    // runHotkey turns it back into a HotkeyAction.
    const QString name = rawValue(action);
    Item item = command(
        HotkeyActions::title(action), [this, name] { runHotkey(name); }, QString::fromLatin1(symbol));
    item.representedObject = name;
    // Text only: the key belongs to HotkeyCenter, and an action without a combo leaves the
    // shortcut column empty.
    if (const std::optional<KeyCombo> combo = HotkeyCenter::shared().combo(action))
        item.shortcutText = combo->displayString();
    return item;
}

MainMenu::Menu MainMenu::appMenu()
{
    MainMenu* self = this;
    Item quitItem = command(
        Lang::pick(QStringLiteral("Quit Vantle"), QStringLiteral("Thoát Vantle")), [self] { self->quit(); });
    return Menu {
        QStringLiteral("Vantle"),
        {
            command(Lang::pick(QStringLiteral("About Vantle"), QStringLiteral("Giới thiệu Vantle")),
                [self] { self->about(); }),
            separator(),
            command(
                Lang::pick(QStringLiteral("Settings…"), QStringLiteral("Cài đặt…")),
                [self] { self->settings(); }, {}, QKeySequence(Qt::CTRL | Qt::Key_Comma)),
            command(Lang::pick(QStringLiteral("Keyboard Shortcuts…"), QStringLiteral("Phím tắt…")),
                [self] { self->shortcuts(); }),
            separator(),
            quitItem,
        },
    };
}

MainMenu::Menu MainMenu::captureMenu()
{
    MainMenu* self = this;
    // This value only labels the row; timedCapture reads the setting again when clicked. Refilling
    // the menu each time it opens keeps the label in step.
    const QString seconds = QString::number(timerSeconds());
    return Menu {
        Lang::pick(QStringLiteral("Capture"), QStringLiteral("Chụp")),
        {
            header(Lang::pick(QStringLiteral("Screenshot"), QStringLiteral("Chụp ảnh"))),
            hotkeyItem(HotkeyAction::captureArea, "viewfinder"),
            hotkeyItem(HotkeyAction::captureWindow, "macwindow"),
            hotkeyItem(HotkeyAction::captureFullscreen, "display"),
            hotkeyItem(HotkeyAction::captureScrolling, "arrow.down.to.line.compact"),
            command(
                Lang::pick(QStringLiteral("Scrolling Capture Sideways"), QStringLiteral("Chụp cuộn ngang")),
                [self] { self->scrollSideways(); }, QStringLiteral("arrow.right.to.line.compact")),
            hotkeyItem(HotkeyAction::repeatArea, "arrow.clockwise"),
            command(
                Lang::pick(QStringLiteral("Timed Capture (") + seconds + QStringLiteral("s)"),
                    QStringLiteral("Hẹn giờ chụp (") + seconds + QStringLiteral(" giây)")),
                [self] { self->timedCapture(); }, QStringLiteral("timer")),
            separator(),
            header(Lang::pick(QStringLiteral("Read the Screen"), QStringLiteral("Đọc màn hình"))),
            hotkeyItem(HotkeyAction::ocr, "text.viewfinder"),
            hotkeyItem(HotkeyAction::colorPicker, "eyedropper"),
            hotkeyItem(HotkeyAction::stepsRecord, "list.number"),
            separator(),
            header(Lang::pick(QStringLiteral("History"), QStringLiteral("Lịch sử"))),
            hotkeyItem(HotkeyAction::openLast, "clock"),
            hotkeyItem(HotkeyAction::search, "magnifyingglass"),
            command(
                Lang::pick(QStringLiteral("Uploads…"), QStringLiteral("Ảnh đã tải lên…")),
                [self] { self->uploads(); }, QStringLiteral("icloud.and.arrow.up")),
            command(
                Lang::pick(QStringLiteral("Shared Links…"), QStringLiteral("Link đã chia sẻ…")),
                [self] { self->sharedLinks(); }, QStringLiteral("link")),
        },
    };
}

MainMenu::Menu MainMenu::windowMenu(QWidget* window, bool document)
{
    // The rows hold the window weakly, so a command that runs after the window is gone does
    // nothing.
    QPointer<QWidget> target(window);
    Item close = command(Lang::pick(QStringLiteral("Close"), QStringLiteral("Đóng")), [target] {
        if (target)
            target->close();
    });
    // Qt treats a key bound twice in one window as ambiguous and triggers neither action, so an
    // editor's own Close and Escape would stop working if this row bound them too.
    if (!document) {
        close.key = QKeySequence(Qt::CTRL | Qt::Key_W);
        close.moreKeys = { QKeySequence(Qt::Key_Escape) };
    }
    return Menu {
        Lang::pick(QStringLiteral("Window"), QStringLiteral("Cửa sổ")),
        {
            command(
                Lang::pick(QStringLiteral("Minimize"), QStringLiteral("Thu nhỏ xuống thanh tác vụ")),
                [target] {
                    if (target)
                        target->showMinimized();
                },
                {}, QKeySequence(Qt::CTRL | Qt::Key_M)),
            command(Lang::pick(QStringLiteral("Zoom"), QStringLiteral("Phóng to cửa sổ")),
                [target] {
                    if (target)
                        target->isMaximized() ? target->showNormal() : target->showMaximized();
                }),
            close,
            separator(),
            command(Lang::pick(QStringLiteral("Bring All to Front"), QStringLiteral("Đưa tất cả ra trước")),
                [target] {
                    // The other windows are raised first and this one last, so it ends on top and
                    // active. Hidden windows and those that do not count for the dock are left
                    // alone.
                    for (QWidget* each : QApplication::topLevelWidgets()) {
                        if (each != target && each->isVisible() && ActivationPolicy::countsForDock(each))
                            each->raise();
                    }
                    if (target) {
                        target->raise();
                        target->activateWindow();
                    }
                }),
        },
    };
}

MainMenu::Menu MainMenu::helpMenu()
{
    MainMenu* self = this;
    const auto link = [self](QString title, const QString& address, const char* symbol) {
        Item item = command(
            std::move(title), [self, address] { self->openLink(address); }, QString::fromLatin1(symbol));
        item.representedObject = address;
        return item;
    };
    Item analytics = command(Lang::pick(QStringLiteral("Send Anonymous Usage Counts"),
                                 QStringLiteral("Gửi số đếm sử dụng ẩn danh")),
        [self] { self->toggleAnalytics(); });
    analytics.checkable = true;
    // Undecided shows as unchecked, just like refused. The mark is fixed when the menu is built,
    // which is why toggleAnalytics has the bars rebuilt.
    analytics.checked = UsageGate::consent() == UsageConsent::granted;
    const ProductLinks& pages = ProductLinks::current();
    const QString support = pages.support;
    return Menu {
        Lang::pick(QStringLiteral("Help"), QStringLiteral("Trợ giúp")),
        {
            command(
                Lang::pick(QStringLiteral("Quick Start Tour"), QStringLiteral("Xem lại hướng dẫn nhanh")),
                [self] { self->tour(); }, QStringLiteral("sparkles")),
            command(
                Lang::pick(QStringLiteral("Keyboard Shortcuts"), QStringLiteral("Bảng phím tắt")),
                [self] { self->shortcuts(); }, QStringLiteral("command")),
            separator(),
            link(Lang::pick(QStringLiteral("Help & FAQ"), QStringLiteral("Hỗ trợ & câu hỏi thường gặp")),
                support, "questionmark.circle"),
            link(Lang::pick(
                     QStringLiteral("Send Feedback or Report a Bug"), QStringLiteral("Góp ý / báo lỗi")),
                support, "envelope"),
            separator(),
            link(Lang::pick(QStringLiteral("Vantle Website"), QStringLiteral("Trang web Vantle")),
                pages.website, "globe"),
            link(Lang::pick(QStringLiteral("Privacy Policy"), QStringLiteral("Chính sách quyền riêng tư")),
                pages.privacy, "hand.raised"),
            separator(),
            analytics,
        },
    };
}

// Appends to whatever the menu holds, so a caller that refills must clear it first.
void MainMenu::fill(QMenu* menu, const QList<Item>& items)
{
    for (const Item& item : items) {
        switch (item.kind) {
        case Item::Kind::separator:
            menu->addSeparator();
            break;
        case Item::Kind::sectionHeader:
            menu->addSection(menuText(item.title));
            break;
        case Item::Kind::command: {
            // Text after a tab shows in the shortcut column without binding anything.
            QAction* action = menu->addAction(item.shortcutText.isEmpty()
                    ? menuText(item.title)
                    : menuText(item.title) + QLatin1Char('\t') + item.shortcutText);
            if (!item.symbol.isEmpty())
                action->setIcon(SVGIcon::menuImage(item.symbol, 16));
            // Qt shows the first key of the list beside the title, so item.key leads: Close shows
            // Ctrl+W while Escape works unseen.
            if (item.moreKeys.isEmpty())
                action->setShortcut(item.key);
            else
                action->setShortcuts(QList<QKeySequence> { item.key } + item.moreKeys);
            // Each window's bar binds the same keys. An application-wide context would make Ctrl+M
            // match in several bars at once and so trigger none.
            action->setShortcutContext(Qt::WindowShortcut);
            action->setData(item.representedObject);
            action->setCheckable(item.checkable);
            action->setChecked(item.checked);
            // triggered, unlike toggled, is not emitted by setChecked, so setting a mark from code
            // never runs the command. With the menu as context, the connection ends when the menu
            // is destroyed.
            if (item.action)
                QObject::connect(action, &QAction::triggered, menu, item.action);
            break;
        }
        }
    }
}

QMenuBar* MainMenu::menuBar(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("vantleMainMenu"));
    const auto add = [bar](const Menu& model) {
        QMenu* menu = bar->addMenu(menuText(model.title));
        fill(menu, model.items);
        return menu;
    };
    add(appMenu());
    QMenu* capture = add(captureMenu());
    // Picks up shortcuts and timer seconds changed since the bar was built, with no need to
    // rebuild it. clear deletes the old rows the menu owns.
    connect(capture, &QMenu::aboutToShow, capture, [this, capture] {
        capture->clear();
        fill(capture, captureMenu().items);
    });
    // Without the callback every window counts as an ordinary one, so it gets no editor menus and
    // its Close row binds Ctrl+W and Escape.
    const bool document = isDocumentWindow && isDocumentWindow(window);
    // The editor's menus act on an editor: a tool, settings or list window has none of its
    // images, selections or tools to offer them.
    if (editorMenus && document) {
        // addMenu alone takes no ownership, hence the setParent. It is given the menu's own flags
        // because setParent with just a parent resets the window type, and the menu would stop
        // being a popup.
        for (QMenu* menu : editorMenus(window)) {
            // The bar owns them: a rebuilt bar drops its menus with it.
            menu->setParent(bar, menu->windowFlags());
            bar->addMenu(menu);
        }
    }
    add(windowMenu(window, document));
    add(helpMenu());
    return bar;
}

// The window must have a layout, which installInto checks before calling. For a bar of 24, a
// window 400 high becomes 424 and its content stays at 400.
void MainMenu::makeRoomForBar(QWidget* window, int barHeight)
{
    // The bar goes above the content, which keeps the size it was given.
    QLayout* layout = window->layout();
    if (layout->sizeConstraint() == QLayout::SetFixedSize)
        return; // the layout sizes the window with its bar already
    // Equal limits mean a fixed height, which a plain resize could not pass. setFixedHeight moves
    // both limits: 300 with a bar of 24 becomes 324.
    if (window->minimumHeight() == window->maximumHeight()) {
        window->setFixedHeight(window->height() + barHeight);
        return;
    }
    // A restored height includes the bar, so adding it again would make the window taller each
    // time it is restored: 500, then 524, then 548.
    if (WindowFrame::isRestored(window))
        return;
    // The minimum grows as well, or the user could shrink the window until the bar took its height
    // out of the content's minimum. A minimum of 0 sets no limit and stays.
    if (window->minimumHeight() > 0)
        window->setMinimumHeight(window->minimumHeight() + barHeight);
    window->resize(window->width(), window->height() + barHeight);
}

bool MainMenu::installInto(QWidget* window)
{
    if (!window)
        return false;
    // Tested before the layout branch because a QMainWindow has a layout too. It owns its menu bar
    // and disposes of the one replaced, so no cleanup is needed here.
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        main->setMenuBar(menuBar(window));
        return true;
    }
    QLayout* layout = window->layout();
    // Checked before a bar is built, since menuBar makes the bar a child of the window and a
    // refused window would keep a stray one.
    if (!layout)
        return false;
    // Read before setMenuBar replaces it. It also tells a first install from a rebuild: only the
    // first grows the window, so language changes do not add height.
    QWidget* old = layout->menuBar();
    QMenuBar* bar = menuBar(window);
    layout->setMenuBar(bar);
    // A command of the old bar may be the one running now.
    if (old)
        old->deleteLater();
    else
        makeRoomForBar(window, bar->sizeHint().height());
    return true;
}

void MainMenu::about()
{
    callIfSet(Kiv::shared().showSettings, QStringLiteral("about"));
}

void MainMenu::settings()
{
    callIfSet(Kiv::shared().showSettings, std::nullopt);
}

void MainMenu::shortcuts()
{
    callIfSet(Kiv::shared().showSettings, QStringLiteral("shortcuts"));
}

void MainMenu::uploads()
{
    callIfSet(Kiv::shared().showUploads);
}

void MainMenu::sharedLinks()
{
    callIfSet(Kiv::shared().showSharedLinks);
}

void MainMenu::tour()
{
    if (AppDelegate* delegate = AppDelegate::current())
        callIfSet(delegate->services().showTour);
}

void MainMenu::scrollSideways()
{
    callIfSet(Kiv::shared().startCapture, CaptureMode::scrollingHorizontal, std::nullopt);
}

void MainMenu::timedCapture()
{
    callIfSet(Kiv::shared().startTimedCapture, timerSeconds(), std::nullopt);
}

void MainMenu::toggleAnalytics()
{
    // Goes by the stored decision, not the row's check mark. Undecided counts as not granted, so
    // the first click turns sending on and flushes the held events, while a click after a yes
    // stores a no and discards them.
    const bool wasGranted = UsageGate::consent() == UsageConsent::granted;
    // Stored before either hook runs, so code that asks for the consent from there finds the new
    // decision.
    AppSettings::shared().setAnalyticsEnabled(!wasGranted);
    if (AppDelegate* delegate = AppDelegate::current())
        callIfSet(
            wasGranted ? delegate->services().discardPendingUsage : delegate->services().flushPendingUsage);
    // Every bar's check mark shows the new choice; rebuilt once this command has returned.
    QPointer<MainMenu> self(this);
    MainQueue::async([self] {
        if (self)
            self->rebuildBars();
    });
}

void MainMenu::openLink(const QString& address)
{
    if (const std::optional<QUrl> url = ProductLinks::openable(address)) {
        ProductLinks::open(*url);
        return;
    }
    // A page this build does not name: say so rather than do nothing.
    callIfSet(Kiv::shared().toast,
        Lang::pick(QStringLiteral("This page is not set in this build"),
            QStringLiteral("Bản này chưa có địa chỉ trang này")),
        std::nullopt, KivMood::error);
}

void MainMenu::runHotkey(const QString& actionName)
{
    // Reverses the rawValue taken in hotkeyItem; a name that matches no action ends here.
    const std::optional<HotkeyAction> action = fromRaw<HotkeyAction>(actionName);
    if (!action)
        return;
    QPointer<AppDelegate> delegate(AppDelegate::current());
    if (!delegate)
        return;
    // The wait lets the menu's popup leave the screen before an action that grabs it. The delegate
    // is checked again afterwards, as it may be destroyed in between.
    MainQueue::afterSeconds(menuCloseDelaySeconds, [delegate, action] {
        if (delegate)
            delegate->runHotkeyAction(*action);
    });
}

void MainMenu::quit()
{
    if (AppDelegate* delegate = AppDelegate::current())
        delegate->quit();
}
