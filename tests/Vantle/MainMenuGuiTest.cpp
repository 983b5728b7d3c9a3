/*
 * Checks the menu model, the commands behind it and the bars it puts on windows. Menus are built
 * afresh from the current language, shortcuts and settings, so the tests change a shared setting,
 * ask for the menu again and compare. Commands are followed to the recorded hub calls or the shell
 * services of a live delegate. For the bars, install() comes first, then the windows are shown and
 * the main queue is drained before anything is looked up. Language, hotkeys, settings and menu
 * hooks are shared by the process, so tests put back what they change.
 */
#include "Vantle/MainMenu.h"

#include "KivKit/UI/WindowFrame.h"
#include "KivShell/Onboarding/WelcomeWindow.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"
#include "Vantle/AppDelegate.h"
#include "Vantle/Lifecycle/UsageGate.h"
#include "tests/Vantle/support/VantleTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The result points into `menu.items`: it is valid only as long as that menu lives and its items
// are not replaced. With a temporary menu, use it within the same expression. Null means no item
// has that title.
const MainMenu::Item* findItem(const MainMenu::Menu& menu, const QString& title)
{
    for (const MainMenu::Item& item : menu.items) {
        if (item.title == title)
            return &item;
    }
    return nullptr;
}

// A separator without text is listed as "-"; one with a text is listed by that text.
QStringList titles(const QMenu* menu)
{
    QStringList list;
    for (const QAction* action : menu->actions())
        list << (action->isSeparator() && action->text().isEmpty() ? QStringLiteral("-") : action->text());
    return list;
}

} // namespace

TEST(MainMenuGuiTest, ApplicationMenuTitlesKeysAndLanguages)
{
    MainMenu menu;
    MainMenu::Menu app = menu.appMenu();
    EXPECT_EQ(app.title, QStringLiteral("Vantle"));
    const MainMenu::Item* quit = findItem(app, QStringLiteral("Quit Vantle"));
    ASSERT_TRUE(quit);
    EXPECT_TRUE(quit->key.isEmpty()); // Ctrl+Q is not bound by the menu
    const MainMenu::Item* settings = findItem(app, QStringLiteral("Settings…"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->key, QKeySequence(Qt::CTRL | Qt::Key_Comma));

    Lang::shared().setCurrent(AppLanguage::vi);
    // Titles are fixed when the menu is built, so the new language needs a new menu. `quit` and
    // `settings` point into the replaced items and must not be used from here on.
    app = menu.appMenu();
    EXPECT_TRUE(findItem(app, QStringLiteral("Thoát Vantle")));
    EXPECT_TRUE(findItem(app, QStringLiteral("Giới thiệu Vantle")));
    EXPECT_EQ(menu.captureMenu().title, QStringLiteral("Chụp"));
    EXPECT_EQ(menu.helpMenu().title, QStringLiteral("Trợ giúp"));
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST(MainMenuGuiTest, CaptureMenuShowsCurrentShortcutsAndTimer)
{
    MainMenu menu;
    HotkeyCenter& hotkeys = HotkeyCenter::shared();
    hotkeys.setCombo(KeyCombo(21, KeyCombo::command | KeyCombo::shift), HotkeyAction::captureArea);
    MainMenu::Menu capture = menu.captureMenu();
    const MainMenu::Item* area = findItem(capture, HotkeyActions::title(HotkeyAction::captureArea));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->shortcutText, KeyCombo(21, KeyCombo::command | KeyCombo::shift).displayString());
    // This is the name runHotkey() takes to start the action.
    EXPECT_EQ(area->representedObject, QStringLiteral("captureArea"));
    EXPECT_TRUE(area->key.isEmpty()); // shown, not bound

    // An action without a shortcut keeps its item; only the shortcut text goes empty.
    hotkeys.setCombo(std::nullopt, HotkeyAction::captureArea);
    capture = menu.captureMenu();
    area = findItem(capture, HotkeyActions::title(HotkeyAction::captureArea));
    ASSERT_TRUE(area);
    EXPECT_TRUE(area->shortcutText.isEmpty());
    hotkeys.resetAll();

    // The timer item names the stored seconds, kept to 1…60.
    struct Row {
        qint64 stored;
        QString title;
    };
    // 10 is kept as it is, 0 rises to 1 and 600 falls to 60.
    const Row rows[] = {
        { 10, QStringLiteral("Timed Capture (10s)") },
        { 0, QStringLiteral("Timed Capture (1s)") },
        { 600, QStringLiteral("Timed Capture (60s)") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        AppSettings::shared().setTimerSeconds(row.stored);
        EXPECT_TRUE(findItem(menu.captureMenu(), row.title));
    }
    AppSettings::shared().setTimerSeconds(3);

    // Every item of the Capture menu also opens from a bar, refilled when it opens.
    QWidget window;
    // Declared after `window`, so the bar is destroyed first; a Qt child that goes before its
    // parent leaves the parent's list and is not deleted twice.
    std::unique_ptr<QMenuBar> bar(menu.menuBar(&window));
    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 4); // Vantle, Capture, Window, Help: no editor in this build
    QMenu* captureMenu = menus.at(1)->menu();
    AppSettings::shared().setTimerSeconds(7);
    // Sent by hand, this refills the menu without opening a popup. The bar was built while the
    // timer stood at 3, so the 7 can only come from the refill.
    emit captureMenu->aboutToShow();
    EXPECT_TRUE(titles(captureMenu).contains(QStringLiteral("Timed Capture (7s)")));
    AppSettings::shared().setTimerSeconds(3);
}

TEST(MainMenuGuiTest, CommandsReachTheHubAndCapturesWaitForTheMenuToClose)
{
    VantleTest::HubSnapshot snapshot;
    QStringList calls;
    VantleTest::recordHubCalls(calls);
    ShellServices services;
    int tours = 0;
    services.showTour = [&] { ++tours; };
    AppDelegate delegate(services);
    // Building a delegate makes it the current one, with the services filled in above.
    ASSERT_EQ(AppDelegate::current(), &delegate);
    MainMenu menu;

    struct Row {
        const char* name;
        std::function<void()> command;
        QString call;
    };
    // The timed row expects the 3 seconds the timer setting holds by now; this test does not set
    // it.
    const Row rows[] = {
        { "about", [&] { menu.about(); }, QStringLiteral("showSettings about") },
        { "settings", [&] { menu.settings(); }, QStringLiteral("showSettings -") },
        { "shortcuts", [&] { menu.shortcuts(); }, QStringLiteral("showSettings shortcuts") },
        { "uploads", [&] { menu.uploads(); }, QStringLiteral("showUploads") },
        { "shared links", [&] { menu.sharedLinks(); }, QStringLiteral("showSharedLinks") },
        { "sideways", [&] { menu.scrollSideways(); }, QStringLiteral("startCapture scrollingHorizontal") },
        { "timed", [&] { menu.timedCapture(); }, QStringLiteral("startTimedCapture 3") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each command is compared with a fresh list, so an extra call would fail its own row.
        calls.clear();
        row.command();
        EXPECT_EQ(calls, QStringList { row.call });
    }
    menu.tour();
    EXPECT_EQ(tours, 1);

    // Flush whatever earlier commands left queued, so only the hotkey's own deferred call counts.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    calls.clear();
    menu.runHotkey(QStringLiteral("captureArea"));
    menu.runHotkey(QStringLiteral("notAnAction"));
    EXPECT_TRUE(calls.isEmpty()) << "the capture must wait for the menu to close";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !calls.isEmpty(); }));
    // Waits on after the first call, so that a second one, from a repeat or from the unknown name,
    // would still land in the list.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(calls, QStringList { QStringLiteral("startCapture area") });

    // Links that are not configured open nothing.
    menu.openLink(QString());
}

TEST(MainMenuGuiTest, UsageCountsItemFlipsTheConsent)
{
    ShellServices services;
    QStringList log;
    services.flushPendingUsage = [&] { log << QStringLiteral("flush"); };
    services.discardPendingUsage = [&] { log << QStringLiteral("discard"); };
    AppDelegate delegate(services);
    MainMenu menu;
    UserDefaults& store = AppSettings::shared().store();
    // Starts from undecided, whatever an earlier test stored.
    store.remove(AppSettings::Keys::analyticsEnabled);
    const QString title = QStringLiteral("Send Anonymous Usage Counts");

    ASSERT_TRUE(findItem(menu.helpMenu(), title));
    // Undecided shows as unchecked, because only a granted consent ticks the item.
    EXPECT_FALSE(findItem(menu.helpMenu(), title)->checked);
    menu.toggleAnalytics(); // undecided → granted, held events sent
    EXPECT_EQ(UsageGate::consent(), UsageConsent::granted);
    EXPECT_TRUE(findItem(menu.helpMenu(), title)->checked);
    menu.toggleAnalytics(); // granted → refused, held events dropped
    EXPECT_EQ(UsageGate::consent(), UsageConsent::refused);
    menu.toggleAnalytics(); // refused → granted
    EXPECT_EQ(
        log, (QStringList { QStringLiteral("flush"), QStringLiteral("discard"), QStringLiteral("flush") }));
    store.remove(AppSettings::Keys::analyticsEnabled);
}

TEST(MainMenuGuiTest, TitledWindowsCarryTheBarRebuiltOnLanguageChange)
{
    MainMenu::shared().install();
    QWidget plain;
    plain.setLayout(new QVBoxLayout);
    QMainWindow main;
    // A frameless tool window has no title bar, so it must stay without a menu bar although it has
    // a layout that could hold one.
    QWidget hud(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    hud.setLayout(new QVBoxLayout);
    plain.show();
    main.show();
    hud.show();
    TestSupport::drainMainQueue();
    // A plain widget carries its bar in the layout's menu bar slot, a QMainWindow in its own.
    ASSERT_TRUE(plain.layout()->menuBar());
    EXPECT_EQ(hud.findChild<QMenuBar*>(), nullptr);
    auto* bar = qobject_cast<QMenuBar*>(plain.layout()->menuBar());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->actions().at(1)->text(), QStringLiteral("Capture"));
    ASSERT_TRUE(main.menuBar());
    // QMainWindow::menuBar() creates an empty bar when there is none, so the first title is what
    // shows that the bar was filled. value(0) gives null for an empty list instead of failing.
    EXPECT_EQ(main.menuBar()->actions().value(0) ? main.menuBar()->actions().at(0)->text() : QString(),
        QStringLiteral("Vantle"));

    Lang::shared().setCurrent(AppLanguage::vi);
    TestSupport::drainMainQueue();
    // Fetched again because a rebuild may replace the bar, which would leave the old pointer
    // dangling.
    bar = qobject_cast<QMenuBar*>(plain.layout()->menuBar());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->actions().at(1)->text(), QStringLiteral("Chụp"));
    EXPECT_EQ(main.menuBar()->actions().at(2)->text(), QStringLiteral("Cửa sổ"));
    Lang::shared().setCurrent(AppLanguage::en);
    TestSupport::drainMainQueue();

    // "&" in a title is shown, not taken for an accelerator.
    bar = qobject_cast<QMenuBar*>(plain.layout()->menuBar());
    ASSERT_TRUE(bar);
    QMenu* help = bar->actions().last()->menu();
    ASSERT_TRUE(help);
    // Qt shows "&&" as a single ampersand, while a lone "&" would mark the next letter as the
    // accelerator.
    EXPECT_TRUE(titles(help).contains(QStringLiteral("Help && FAQ"))) << titles(help).join('|').toStdString();
}

// The editor's menus act on an editor, so only editors carry them; the welcome window, which leads
// through its steps with its own buttons, carries no bar at all.
TEST(MainMenuGuiTest, EditorMenusOnlyInEditorsAndNoBarOnTheWelcomeWindow)
{
    MainMenu& menus = MainMenu::shared();
    // The hooks belong to the shared menu, and the one set below refers to the local `editor`.
    // They must be put back before the test ends, or later windows would call into a destroyed
    // widget.
    const auto savedMenus = menus.editorMenus;
    const auto savedDocument = menus.isDocumentWindow;
    QWidget editor;
    editor.setLayout(new QVBoxLayout);
    QWidget tool;
    tool.setLayout(new QVBoxLayout);
    WelcomeWindow welcome;
    menus.editorMenus
        = [](QWidget* window) { return QList<QMenu*> { new QMenu(QStringLiteral("Image"), window) }; };
    menus.isDocumentWindow = [&editor](QWidget* window) { return window == &editor; };
    menus.install();
    editor.show();
    tool.show();
    welcome.show();
    TestSupport::drainMainQueue();
    // Gives an empty list when the layout holds no menu bar.
    const auto barTitles = [](QWidget& window) {
        QStringList list;
        if (auto* bar = qobject_cast<QMenuBar*>(window.layout()->menuBar()))
            for (const QAction* action : bar->actions())
                list << action->text();
        return list;
    };
    // The editor's own menus go between Capture and Window.
    EXPECT_EQ(barTitles(editor),
        (QStringList { QStringLiteral("Vantle"), QStringLiteral("Capture"), QStringLiteral("Image"),
            QStringLiteral("Window"), QStringLiteral("Help") }));
    EXPECT_EQ(barTitles(tool),
        (QStringList { QStringLiteral("Vantle"), QStringLiteral("Capture"), QStringLiteral("Window"),
            QStringLiteral("Help") }));
    EXPECT_EQ(welcome.findChild<QMenuBar*>(), nullptr);
    menus.editorMenus = savedMenus;
    menus.isDocumentWindow = savedDocument;
}

// The bar goes above a window's content, and the content keeps the size the window was built with:
// a fixed 780 × 560 window becomes 780 × (560 + bar), a resizable one grows once, a remembered frame
// (which held the bar already) stays, and a rebuilt bar adds nothing.
TEST(MainMenuGuiTest, TheBarLeavesTheContentItsSize)
{
    MainMenu::shared().install();
    struct Row {
        const char* name;
        bool fixed;
        bool restored;
        QSize built;
        int expectedContentHeight; // -1: the window keeps its whole height
    };
    // The remembered 562 is the height of the whole window, bar included, so nothing may be added
    // to it.
    const Row rows[] = {
        { "fixed, like Settings", true, false, QSize(780, 560), 560 },
        { "resizable, like Search", false, false, QSize(760, 540), 540 },
        { "remembered frame", false, true, QSize(760, 562), -1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        window.setLayout(new QVBoxLayout);
        // Without margins, the content's height is the window's height less the bar, which the
        // exact comparison below relies on.
        window.layout()->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        window.layout()->addWidget(content);
        if (row.fixed) {
            window.setFixedSize(row.built);
        } else {
            window.setMinimumSize(400, 300);
            window.resize(row.built);
        }
        // Marked before the window is shown, so the mark is there when the bar is added.
        if (row.restored)
            WindowFrame::markRestored(&window);
        window.show();
        TestSupport::drainMainQueue();
        // Lets pending resize and layout events finish before sizes are measured.
        QApplication::processEvents();
        auto* bar = qobject_cast<QMenuBar*>(window.layout()->menuBar());
        ASSERT_TRUE(bar);
        if (row.expectedContentHeight < 0) {
            EXPECT_EQ(window.size(), row.built);
        } else {
            EXPECT_EQ(window.width(), row.built.width());
            EXPECT_EQ(content->height(), row.expectedContentHeight);
            // The window grows by exactly the bar: a fixed 780 × 560 with a bar of 22 would end at
            // 780 × 582.
            EXPECT_EQ(window.height(), row.built.height() + bar->sizeHint().height());
        }
        // The two language changes below rebuild the bar twice; if a rebuild added its height
        // again, the window would no longer match this size.
        const QSize before = window.size();
        Lang::shared().setCurrent(AppLanguage::vi);
        TestSupport::drainMainQueue();
        Lang::shared().setCurrent(AppLanguage::en);
        TestSupport::drainMainQueue();
        QApplication::processEvents();
        EXPECT_EQ(window.size(), before);
    }
}
