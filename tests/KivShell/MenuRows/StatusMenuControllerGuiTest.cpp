/*
 * Drives a StatusMenuController through real Qt widgets: menus are popped up, rows triggered,
 * tiles clicked, hint bubbles shown and a file dialog accepted. The fixture fills the controller's
 * services and the hooks of the shared Kiv object with lambdas that write a line into calls, so a
 * test acts on a widget and then compares that list. Menu commands arrive on a later turn of the
 * event loop, which is why tests check that nothing has been sent yet and then wait or drain the
 * queue. Lang is shared by the whole process, so the language is set before each test and put back
 * after it.
 */
#include "KivShell/MenuRows/StatusMenuController.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/HUDPanel.h"
#include "KivShell/MenuRows/StatusHint.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

using Row = StatusMenuController::Row;

// Holds one controller per test together with the answers it asks for and the list of commands it
// sends. The lambdas capture the fixture, so a test may change history after SetUp and the next
// menu build sees it.
class StatusMenuGuiTest : public ::testing::Test {
protected:
    // Runs before any menu is built. Rows are later looked up by their English titles, so the
    // language has to be fixed first.
    void SetUp() override
    {
        Lang::shared().setCurrent(AppLanguage::en);
        auto& s = controller.services;
        s.screenCaptureGranted = [] { return true; };
        // Gives a shortcut to the capture area row and to no other action. The first test relies
        // on this combination showing up as Meta+F5.
        s.combo = [](HotkeyAction action) -> std::optional<KeyCombo> {
            if (action == HotkeyAction::captureArea)
                return KeyCombo(96, KeyCombo::command); // F5
            return std::nullopt;
        };
        s.recentHistory = [this] { return history; };
        // The fixed count is what makes the idle header read "Ready · 2 shots today".
        s.todayCount = [] { return 2; };
        s.resolveFile = [](const HistoryEntry&) { return true; };
        s.openHistoryEntry = [this](const HistoryEntry& entry) {
            calls << QStringLiteral("open ") + entry.id;
            return true;
        };
        s.launchAtLoginEnabled = [] { return false; };
        s.syncLaunchAtLogin = [] {};
        s.showSearch = [this](std::optional<QString>) { calls << QStringLiteral("search"); };
        Kiv::shared().startCapture = [this](CaptureMode mode, std::optional<ThenAction>) {
            calls << QStringLiteral("capture ") + rawValue(mode);
        };
        Kiv::shared().openFile = [this](const QString& file) { calls << QStringLiteral("openFile ") + file; };
        // With no recent texts the menu has no Recent text row, which leaves More as the one
        // direct submenu when leftovers are counted.
        Kiv::shared().recentTexts = [] { return QList<RecentTextItem> {}; };
    }
    // A failed assertion can leave a menu open, so open menus are closed here before the next test
    // looks at the top-level windows.
    void TearDown() override
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMenu*>(window))
                window->close();
        }
        Lang::shared().setCurrent(AppLanguage::en);
    }

    // Searches the menu's own actions and does not go into submenus, so a row of More is found by
    // passing more->menu(). The result is null both for an unknown title and for an action that is
    // not a QWidgetAction.
    static QWidgetAction* itemTitled(QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == title)
                return qobject_cast<QWidgetAction*>(action);
        }
        return nullptr;
    }

    // Looks through the windows of the whole application instead of asking the controller. A
    // bubble that the controller has let go of but that is still on screen is therefore counted
    // too.
    static QList<HUDPanel*> visibleHints()
    {
        QList<HUDPanel*> panels;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* panel = qobject_cast<HUDPanel*>(window);
            if (panel && panel->isVisible() && qobject_cast<MenuBarHintView*>(panel->content()))
                panels << panel;
        }
        return panels;
    }

    StatusMenuController controller;
    QList<HistoryEntry> history;
    QStringList calls;
};

TEST_F(StatusMenuGuiTest, MenuIsFilledWithItsOwnRowViewsAndRebuiltWithoutLeftovers)
{
    QMenu menu;
    controller.rebuildMenu(&menu);
    EXPECT_EQ(menu.minimumWidth(), 300);

    // value(0) gives a null pointer for an empty menu, so the assertion below fails cleanly where
    // at(0) would stop the program.
    auto* header = qobject_cast<QWidgetAction*>(menu.actions().value(0));
    ASSERT_TRUE(header);
    auto* headerView = qobject_cast<MenuHeaderRowView*>(header->defaultWidget());
    ASSERT_TRUE(headerView);
    EXPECT_EQ(headerView->status(), "Ready · 2 shots today");
    // The header is information, not a command: being disabled, it cannot be chosen.
    EXPECT_FALSE(header->isEnabled());

    QWidgetAction* area = itemTitled(&menu, "Capture area");
    ASSERT_TRUE(area);
    auto* areaView = qobject_cast<MenuRowView*>(area->defaultWidget());
    ASSERT_TRUE(areaView);
    EXPECT_EQ(areaView->title(), "Capture area");
    // The shortcut is kept in two places, as text drawn by the row view and as the key sequence of
    // the action, and both must come from the same combination.
    EXPECT_EQ(areaView->trailing(), MenuRowView::Trailing::key("Meta+F5"));
    EXPECT_EQ(areaView->size().height(), 30);
    EXPECT_EQ(area->shortcut(), QKeySequence(Qt::META | Qt::Key_F5));
    // Index 2 is the rule after the header and the reopen row. A permission or update row would
    // push it further down.
    EXPECT_TRUE(
        qobject_cast<MenuRuleView*>(qobject_cast<QWidgetAction*>(menu.actions().at(2))->defaultWidget()));

    // The More row opens its submenu; the timer row inside it opens choices drawn like every other
    // row (a stock menu once stood out there), the current one checked.
    QWidgetAction* more = itemTitled(&menu, "More");
    ASSERT_TRUE(more && more->menu());
    // The 15 are three captions, two separators and ten commands.
    EXPECT_EQ(more->menu()->actions().size(), 15);
    EXPECT_TRUE(qobject_cast<MenuCaptionView*>(
        qobject_cast<QWidgetAction*>(more->menu()->actions().at(0))->defaultWidget()));
    // The title contains the stored number of seconds, so this lookup needs the timer setting to
    // be 3.
    QWidgetAction* timer = itemTitled(more->menu(), "Timer 3 seconds");
    ASSERT_TRUE(timer && timer->menu());
    QStringList choices;
    for (QAction* choice : timer->menu()->actions()) {
        auto* item = qobject_cast<QWidgetAction*>(choice);
        ASSERT_TRUE(item);
        auto* view = qobject_cast<MenuRowView*>(item->defaultWidget());
        ASSERT_TRUE(view);
        // The drawn tick and the action's checked state are separate, and the star added below
        // records the drawn one.
        const bool marked = view->trailing() == MenuRowView::Trailing::check();
        EXPECT_EQ(marked, choice->isChecked());
        choices << choice->text() + (marked ? "*" : "");
    }
    EXPECT_EQ(choices, QStringList({ "3 seconds*", "5 seconds", "10 seconds" }));

    // Each opening starts over: no rows or submenus pile up.
    const qsizetype rows = menu.actions().size();
    for (int i = 0; i < 3; ++i)
        controller.rebuildMenu(&menu);
    // Work that the rebuilds left for a later turn is run before the children are counted.
    TestSupport::drainMainQueue();
    EXPECT_EQ(menu.actions().size(), rows);
    // Counts direct children alone: the More submenu belongs to the menu itself, while the timer
    // submenu lies deeper.
    EXPECT_EQ(menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(menu.findChildren<QWidgetAction*>(Qt::FindDirectChildrenOnly).size(), rows);
    // Without the direct-children option the search goes down into the submenus, which adds the 15
    // rows of More and the 3 timer choices.
    EXPECT_EQ(menu.findChildren<QWidgetAction*>().size(), rows + 15 + 3);

    // The next opening after a language switch is in Vietnamese.
    Lang::shared().setCurrent(AppLanguage::vi);
    controller.rebuildMenu(&menu);
    EXPECT_TRUE(itemTitled(&menu, "Chụp một vùng"));
    EXPECT_TRUE(itemTitled(&menu, "Thêm"));
}

TEST_F(StatusMenuGuiTest, ChosenCommandRunsOnceTheMenuHasClosed)
{
    QMenu menu;
    controller.rebuildMenu(&menu);
    // popup returns at once, where exec would hold the test inside the menu's own event loop.
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return menu.isVisible(); }));
    QWidgetAction* area = itemTitled(&menu, "Capture area");
    ASSERT_TRUE(area);
    // Triggering an action from code does not close the menu, so the next check sees the state
    // while it is still open.
    area->trigger();
    // A capture started now could have the menu in its picture, so the command has to wait for the
    // close.
    EXPECT_TRUE(calls.isEmpty());
    menu.close();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QStringList({ "capture area" }));
}

TEST_F(StatusMenuGuiTest, RecentStripShowsShotsWithThumbnailsAndClosesTheMenuOnAClick)
{
    QTemporaryDir folder;
    QImage thumb(40, 30, QImage::Format_RGB32);
    thumb.fill(Qt::darkCyan);
    for (const char* id : { "A", "B", "C", "D" }) {
        HistoryEntry entry;
        entry.id = QString::fromLatin1(id);
        entry.date = QDateTime::currentDateTimeUtc();
        // B stays without a thumbnail and must be left out of the strip, which makes C the second
        // tile.
        if (entry.id != "B") {
            entry.thumbnailURL = folder.filePath(entry.id + ".png");
            thumb.save(*entry.thumbnailURL);
        }
        history << entry;
    }
    // No rebuildMenu call follows: the installed menu has to have its rows by the time it is
    // shown. The history is therefore filled before the popup.
    controller.install();
    QMenu* menu = controller.menu();
    ASSERT_TRUE(menu);
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return menu->isVisible(); }));
    RecentStripView* strip = menu->findChild<RecentStripView*>();
    ASSERT_TRUE(strip);
    QStringList ids;
    for (const HistoryEntry& entry : strip->entries())
        ids << entry.id;
    EXPECT_EQ(ids, QStringList({ "A", "C", "D" }));
    ASSERT_FALSE(strip->tiles().isEmpty());
    // Tile 1 is C, because the strip holds A, C and D.
    strip->tiles().at(1)->click();
    // The click closes the menu before it returns, but opening the shot comes on a later turn, so
    // calls is still empty on the next line.
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QStringList({ "open C" }));

    // The last tile leads to the search.
    calls.clear();
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return menu->isVisible(); }));
    // The strip is looked up again because reopening rebuilds the rows, and the earlier pointer
    // belongs to the previous set.
    strip = menu->findChild<RecentStripView*>();
    ASSERT_TRUE(strip && strip->moreTile());
    strip->moreTile()->click();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QStringList({ "search" }));
}

// The launch docks the icon before anything else is wired; the status item's step later gives that
// same icon its menu and its click, and no second icon appears in the tray.
TEST_F(StatusMenuGuiTest, AnIconDockedEarlyIsTheOneThatGetsTheMenu)
{
    controller.dock();
    QSystemTrayIcon* icon = controller.item();
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->toolTip(), "Vantle");
    // Docking shows the icon with its tooltip but creates no menu; that comes with install.
    EXPECT_EQ(controller.menu(), nullptr);
    // A repeated dock followed by install must keep the first icon, as the pointer comparison and
    // the child count confirm.
    controller.dock();
    controller.install();
    EXPECT_EQ(controller.item(), icon);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(controller.findChildren<QSystemTrayIcon*>().size(), 1);
    QMenu* menu = controller.menu();
    ASSERT_TRUE(menu);
    // A click on the docked icon opens the menu installed after it.
    emit icon->activated(QSystemTrayIcon::Trigger);
    // The signal is emitted by hand in place of a real tray click, and the menu is waited for
    // since it need not appear within the emit.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return menu->isVisible(); }));
    menu->close();
}

TEST_F(StatusMenuGuiTest, IconIsInstalledOnceAndItsMenuIsRebuiltAtEveryOpening)
{
    controller.install();
    QSystemTrayIcon* icon = controller.item();
    QMenu* menu = controller.menu();
    ASSERT_TRUE(icon && menu);
    // A second install must keep both the icon and the menu, so pointers taken earlier stay good.
    controller.install();
    EXPECT_EQ(controller.item(), icon);
    EXPECT_EQ(controller.menu(), menu);
    EXPECT_EQ(controller.findChildren<QSystemTrayIcon*>().size(), 1);
    EXPECT_EQ(icon->toolTip(), "Vantle");
    // No menu is handed to the tray host: the icon pops up the menu itself.
    EXPECT_EQ(icon->contextMenu(), nullptr);

    // A change of state reaches the icon's countdown without opening the menu.
    controller.setState(true, 3);
    EXPECT_EQ(controller.countdownSeconds(), 3);
    EXPECT_FALSE(menu->isVisible());
    // A hint on screen goes as the menu opens.
    controller.presentHint(5);
    // One visible bubble is required first; otherwise its absence after opening would prove
    // nothing.
    ASSERT_EQ(visibleHints().size(), 1);
    controller.openMenu();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return menu->isVisible(); }));
    EXPECT_TRUE(visibleHints().isEmpty());
    EXPECT_EQ(controller.hint(), nullptr);
    auto* header = qobject_cast<MenuHeaderRowView*>(
        qobject_cast<QWidgetAction*>(menu->actions().at(0))->defaultWidget());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->status(), "Capturing in 3…");
    EXPECT_EQ(header->mood(), KivMood::capturing);
    // The open menu's header follows the countdown the icon shows, to its end.
    controller.setState(true, 2);
    // The header pointer is the one taken before the change, so the view was updated in place and
    // not replaced.
    EXPECT_EQ(header->status(), "Capturing in 2…");
    // With neither a countdown nor activity the header falls back to the count of today's shots.
    controller.setState(false, std::nullopt);
    EXPECT_EQ(header->status(), "Ready · 2 shots today");
    EXPECT_EQ(header->mood(), KivMood::ready);
    menu->close();
    Lang::shared().setCurrent(AppLanguage::vi);
    controller.openMenu();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return menu->isVisible(); }));
    // Opening the menu again builds new rows, so the header has to be fetched anew.
    header = qobject_cast<MenuHeaderRowView*>(
        qobject_cast<QWidgetAction*>(menu->actions().at(0))->defaultWidget());
    EXPECT_EQ(header->status(), "Sẵn sàng · 2 ảnh hôm nay");
    EXPECT_EQ(icon->toolTip(), "Vantle");

    // The warm-up leaves the real menu as it was.
    menu->close();
    const qsizetype rows = menu->actions().size();
    // Warming up may build things ahead, but it must not add or remove rows in the installed menu.
    controller.prewarm();
    EXPECT_EQ(menu->actions().size(), rows);
}

TEST_F(StatusMenuGuiTest, HintBubbleComesGoesAndIsReplacedWithoutLeftovers)
{
    // Shown from another thread's point of view: it appears on the next turn.
    controller.showHint(5);
    // showHint puts the work off to the event loop, while presentHint, used below, shows the
    // bubble before it returns.
    EXPECT_TRUE(visibleHints().isEmpty());
    ASSERT_TRUE(TestSupport::waitUntil([] { return visibleHints().size() == 1; }));
    HUDPanel* first = controller.hint();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->level(), HUDPanel::statusBarLevel);
    // The bubble must not take the keyboard from the window the user is working in.
    EXPECT_FALSE(first->allowsKey());
    // Without an icon rectangle: near the top-right corner of the visible area, inside it.
    const QRect visible = QApplication::primaryScreen()->availableGeometry();
    // The expected place comes from the same computation that StatusHintTest checks with fixed
    // numbers. This test adds that the panel is really moved there, using its actual size.
    const HintPlacement expected = HintPlacement::compute(std::nullopt, visible, first->size());
    EXPECT_EQ(first->pos(), expected.origin.toPoint());
    EXPECT_TRUE(visible.contains(first->geometry()));

    // A second request leaves one bubble, the new one.
    controller.presentHint(5);
    // Draining gives the replaced bubble its chance to go before the visible ones are counted.
    TestSupport::drainMainQueue();
    ASSERT_EQ(visibleHints().size(), 1);
    HUDPanel* second = controller.hint();
    EXPECT_NE(second, first);

    // The language changes the text in place.
    auto* view = qobject_cast<MenuBarHintView*>(second->content());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->text(), "Vantle is here — not in the taskbar");
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(view->text(), "Vantle ở đây, không có trong thanh tác vụ");
    EXPECT_EQ(controller.hint(), second);
    // The new text can change the bubble's width, so its position is checked again.
    EXPECT_TRUE(visible.contains(second->geometry()));

    // A click anywhere on the bubble removes it at once.
    const QPoint inside(view->width() / 3, view->height() - 6);
    QMouseEvent press(
        QEvent::MouseButtonPress, inside, view->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton, {});
    // No button is held any more once the left one is let go, hence the empty set of buttons.
    QMouseEvent release(
        QEvent::MouseButtonRelease, inside, view->mapToGlobal(inside), Qt::LeftButton, {}, {});
    // sendEvent delivers before it returns, so the checks below need no waiting and would catch a
    // bubble that merely fades out.
    QApplication::sendEvent(view, &press);
    QApplication::sendEvent(view, &release);
    EXPECT_EQ(controller.hint(), nullptr);
    EXPECT_TRUE(visibleHints().isEmpty());
}

TEST_F(StatusMenuGuiTest, HintFadesOutByItselfAndAFadeNeverRemovesANewerBubble)
{
    controller.presentHint(0.05);
    ASSERT_TRUE(controller.hint());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return controller.hint() == nullptr; }));
    EXPECT_TRUE(visibleHints().isEmpty());

    // A bubble shown while the old one fades stays after the fade has ended.
    controller.presentHint(10);
    // The fade is started and a new bubble shown before it can finish. The end of the old fade
    // must act on its own panel, not on whatever hint is current.
    controller.fadeOutHint();
    controller.presentHint(10);
    HUDPanel* newer = controller.hint();
    QElapsedTimer timer;
    timer.start();
    // Events are processed instead of sleeping, because the fade's timers need a running loop.
    // Each pass handles events for at most about 20 ms.
    while (timer.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(controller.hint(), newer);
    EXPECT_EQ(visibleHints().size(), 1);
    controller.hideHint();
    EXPECT_TRUE(visibleHints().isEmpty());
}

TEST_F(StatusMenuGuiTest, OpenPanelOpensWhatIsChosenAndNothingOnCancel)
{
    QTemporaryDir folder;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (const char* name : { "one.png", "two.png" })
        image.save(folder.filePath(name));
    // An editor document is a folder here, which is why choosing one needs the special handling
    // checked at the end of this test.
    QDir().mkpath(folder.filePath("Trip.vantle"));

    QFileDialog* panel = controller.openImagePanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    // The panel is not modal and openImagePanel returns while it is showing, so the test can go on
    // working with it.
    EXPECT_FALSE(panel->isModal());
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(panel->nameFilters().join(' ').contains("*.png"));
    EXPECT_TRUE(panel->nameFilters().join(' ').contains("*.vantle"));
    panel->setDirectory(folder.path());
    panel->selectFile("one.png");
    // A file is selected before the cancel, so the empty list below shows that a selection alone
    // opens nothing.
    panel->reject();
    TestSupport::drainMainQueue();
    EXPECT_TRUE(calls.isEmpty());

    panel = controller.openImagePanel();
    panel->setDirectory(folder.path());
    // Several quoted names in one string are how QFileDialog takes a multiple selection.
    panel->selectFile("\"one.png\" \"two.png\"");
    // accept is protected in QFileDialog, so it is called by name through the meta-object system.
    QMetaObject::invokeMethod(panel, "accept");
    TestSupport::drainMainQueue();
    // Each chosen file gets its own openFile call, in the order of the selection.
    EXPECT_EQ(calls,
        QStringList({ "openFile " + folder.filePath("one.png"), "openFile " + folder.filePath("two.png") }));

    // Stepping into an editor document chooses it.
    calls.clear();
    panel = controller.openImagePanel();
    // The guarded pointer turns null if the dialog is deleted, so the last check can accept either
    // a deleted dialog or a hidden one.
    QPointer<QFileDialog> watched(panel);
    panel->setDirectory(folder.path());
    panel->setDirectory(folder.filePath("Trip.vantle"));
    // Emitted by hand to stand for the user stepping into the folder.
    emit panel->directoryEntered(folder.filePath("Trip.vantle"));
    TestSupport::drainMainQueue();
    EXPECT_EQ(calls, QStringList({ "openFile " + folder.filePath("Trip.vantle") }));
    EXPECT_TRUE(!watched || !watched->isVisible());
}

} // namespace
