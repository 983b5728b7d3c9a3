/*
 * Drives a SettingsWindowController over settings in a temporary store, with the desktop's login
 * state and the update check replaced by lambdas on the fixture. Tests call show with or without a
 * page name, then read the model, the window and its sidebar. Settings notices and language
 * changes are looked at only after the main queue has been drained. Lang and HotkeyCenter are
 * shared by the whole process, so what a test changes there outlives its fixture unless it is put
 * back.
 */
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Settings/KeyCap.h"
#include "KivShell/Settings/SettingsSidebar.h"
#include "KivShell/Settings/SettingsWindow.h"
#include "KivShell/Settings/SettingsWindowController.h"
#include "KivShell/Settings/ShortcutRecorder.h"
#include "KivShell/Settings/ShortcutSettingsView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The controller is declared last, so it is destroyed first: its environment points at settings
// and its lambdas capture this, and both must stay valid as long as it lives.
class SettingsWindowControllerGuiTest : public ::testing::Test {
protected:
    SettingsWindowControllerGuiTest()
    {
        Lang::shared().setCurrent(AppLanguage::en);
        SettingsWindowController::Environment environment;
        // Reads the member at call time, so a test plays a change on the desktop by assigning
        // loginItem between two shows.
        environment.loginItemEnabled = [this] { return loginItem; };
        environment.settings = &settings;
        // Only notes the interval asked for, so no check runs and a test can count the requests.
        environment.checkUpdatesIfDue = [this](double interval) { updateChecks << interval; };
        controller = std::make_unique<SettingsWindowController>(environment);
    }
    // Undoes a test's switch to Vietnamese even when one of its assertions returned early.
    ~SettingsWindowControllerGuiTest() override { Lang::shared().setCurrent(AppLanguage::en); }

    QTemporaryDir dir;
    UserDefaults store { dir.filePath(QStringLiteral("defaults.json")) };
    AppSettings settings { store };
    bool loginItem = false;
    QList<double> updateChecks;
    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(SettingsWindowControllerGuiTest, NamesSelectAPageOrKeepTheOneShown)
{
    struct Case {
        std::optional<QString> name;
        SettingsTab expected;
    };
    // Each row starts from the page the row before left selected.
    const Case cases[] = {
        { std::nullopt, SettingsTab::general },
        { QStringLiteral("privacy"), SettingsTab::privacy },
        { std::nullopt, SettingsTab::privacy },
        { QStringLiteral("SHORTCUTS"), SettingsTab::keys },
        { QStringLiteral("settings"), SettingsTab::keys },
        { QStringLiteral("watermark"), SettingsTab::save },
        { QStringLiteral(""), SettingsTab::save },
        { QStringLiteral(" about"), SettingsTab::save },
        { QStringLiteral("Hotkeys"), SettingsTab::keys },
        { QStringLiteral("auto"), SettingsTab::automation },
        { QStringLiteral("info"), SettingsTab::about },
        { QStringLiteral("s3"), SettingsTab::upload },
    };
    // Set by the first row and compared in the later ones, which would catch a show that builds a
    // second window.
    SettingsWindow* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.value_or(QStringLiteral("<none>")).toStdString());
        controller->show(c.name);
        // Has to be fatal, because the lines below dereference the window.
        ASSERT_TRUE(controller->window());
        if (!first)
            first = controller->window();
        EXPECT_EQ(controller->window(), first); // one window for the process
        EXPECT_TRUE(controller->window()->isVisible());
        EXPECT_EQ(controller->model().tab(), c.expected);
        EXPECT_EQ(controller->window()->sidebar()->entry(c.expected)->isChecked(), true);
    }
    EXPECT_EQ(controller->window()->size(), QSize(780, 560));
    // A show asks for an update check whether or not its name selected a page: 12 rows, 12
    // recorded intervals.
    EXPECT_EQ(updateChecks.size(), std::size(cases));
    EXPECT_EQ(updateChecks.front(), 21600.0);

    // Closing only hides: the next show brings back the same window at the same page.
    controller->window()->close();
    controller->show();
    EXPECT_EQ(controller->window(), first);
    EXPECT_EQ(controller->model().tab(), SettingsTab::upload);
}

TEST_F(SettingsWindowControllerGuiTest, ShowingBringsTheLoginSettingInLineWithTheDesktop)
{
    int posts = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(KivSettingsDidChange, &context, [&](const QVariant& key) {
        if (key.toString() == AppSettings::Keys::launchAtLogin)
            ++posts;
    });
    // The stored setting is still false here, so this show finds a difference and has to write
    // true.
    loginItem = true;
    controller->show();
    // The observer is called through the main queue; without draining it the count could still be
    // 0.
    TestSupport::drainMainQueue();
    EXPECT_TRUE(settings.launchAtLogin());
    EXPECT_EQ(posts, 1);
    // Both agree: nothing is written.
    controller->show();
    TestSupport::drainMainQueue();
    EXPECT_EQ(posts, 1);
    // The other direction: the store now holds true and the desktop says false, so one more write
    // takes posts from 1 to 2.
    loginItem = false;
    controller->show();
    TestSupport::drainMainQueue();
    EXPECT_FALSE(settings.launchAtLogin());
    EXPECT_EQ(posts, 2);
}

TEST_F(SettingsWindowControllerGuiTest, ALanguageSwitchRetitlesAndRebuildsTheOpenWindow)
{
    controller->show(QStringLiteral("keys"));
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Vantle Settings"));
    // The window stays open during the switch, so the new texts must come from the language notice
    // and not from another show.
    Lang::shared().setCurrent(AppLanguage::vi);
    TestSupport::drainMainQueue();
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Cài đặt Vantle"));
    EXPECT_EQ(controller->window()->sidebar()->entry(SettingsTab::keys)->text(), QStringLiteral("Phím tắt"));
    EXPECT_EQ(controller->window()->sidebar()->footerLine(), QStringLiteral("Một phần của Olvenna"));
    // Looked up only after the switch, since a pointer taken earlier could refer to a page that
    // the rebuild has replaced.
    auto* page = qobject_cast<ShortcutSettingsView*>(controller->window()->page());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->keyCap(HotkeyAction::captureArea)->toolTip(), QStringLiteral("Bấm rồi gõ tổ hợp mới"));
}

TEST_F(SettingsWindowControllerGuiTest, LeavingTheShortcutsPageEndsARecording)
{
    // The fixture supplies no centre of its own; recording on this page pauses the shared one, so
    // that is the one to watch.
    HotkeyCenter& hotkeys = HotkeyCenter::shared();
    // Both ways out run against the same controller. The second pass shows the keys page again, so
    // the page pointer is fetched anew in each pass.
    for (const bool closeWindow : { false, true }) {
        SCOPED_TRACE(closeWindow ? "closing the window" : "switching tabs");
        controller->show(QStringLiteral("keys"));
        auto* page = qobject_cast<ShortcutSettingsView*>(controller->window()->page());
        ASSERT_TRUE(page);
        page->keyCap(HotkeyAction::ocr)->click();
        EXPECT_EQ(page->recorder().recording(), HotkeyAction::ocr);
        EXPECT_EQ(page->keyCap(HotkeyAction::ocr)->text(), QStringLiteral("Type keys…"));
        EXPECT_TRUE(page->keyCap(HotkeyAction::ocr)->isHighlighted());
        EXPECT_TRUE(hotkeys.isPaused());
        if (closeWindow)
            controller->window()->close();
        else
            controller->model().setTab(SettingsTab::general);
        // Checked without draining the queue: the hotkeys must be back by the time close or setTab
        // returns.
        EXPECT_FALSE(hotkeys.isPaused());
    }
}

} // namespace
