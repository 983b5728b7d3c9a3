// The onboarding controller's rules over a real window (offscreen): whether it shows at launch,
// the step changes and the capture exclusion, the hooks' answers and the delayed advances they
// schedule (cancelled by any step change), finishing and closing, the tray hint, and "Quit &
// reopen", which quits only once the helper that starts Vantle again has started.
#include "KivShell/Onboarding/WelcomeWindowController.h"

#include "KivKit/Kiv.h"
#include "KivKit/Notifications.h"
#include "KivShell/Onboarding/WelcomeModel.h"
#include "ManualClock.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11OwnWindows.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The controller runs on a real window and a real store, but time, permission, shortcuts and the
// way out are the fixture's. Services read the members when called, so a test can change an answer
// while the controller lives.
class WelcomeWindowControllerGuiTest : public ::testing::Test {
protected:
    WelcomeWindowController::Services services()
    {
        WelcomeWindowController::Services s;
        s.defaults = &store;
        s.clock = &clock;
        s.hub = &hub;
        s.granted = [this] { return granted; };
        s.shortcut = [this](HotkeyAction action) { return shortcuts.value(action); };
        // Asking gives the same answer as the permission itself, so a request changes nothing
        // here.
        s.requestScreenCapture = [this] { return granted; };
        s.showHint = [this](double seconds) { hints << seconds; };
        // This and the other steps of reopening write to one log, so that their order can be
        // compared as well as their presence.
        s.mayQuit = [this] {
            log << QStringLiteral("mayQuit");
            return mayQuit;
        };
        s.startRelaunch = [this] {
            log << QStringLiteral("helper");
            return helperStarts;
        };
        // Quitting is only noted down. The test program goes on and the window stays open.
        s.quit = [this] { log << QStringLiteral("quit"); };
        s.reportRelaunchFailure = [this] { log << QStringLiteral("failure"); };
        return s;
    }

    // Asks about the native window behind the widget, which exists once the controller has shown
    // it.
    bool excluded(WelcomeWindowController& controller) const
    {
        return X11OwnWindows::isExcludedFromCapture(controller.window()->windowHandle());
    }

    // Must stay above the store, which takes its path from the folder. Members are built in order
    // of declaration and destroyed in reverse, so the folder also outlasts the store.
    QTemporaryDir folder;
    UserDefaults store { folder.filePath(QStringLiteral("defaults.json")) };
    ManualClock clock;
    Kiv hub;
    bool granted = true;
    bool mayQuit = true;
    bool helperStarts = true;
    QHash<HotkeyAction, QString> shortcuts { { HotkeyAction::captureArea, QStringLiteral("Meta+Shift+4") },
        { HotkeyAction::ocr, QStringLiteral("Meta+Shift+2") } };
    QList<double> hints;
    QStringList log;
};

// The record decides first: without a valid one the window opens at step 0 whatever the
// permission. With one it opens only for a missing permission that was not skipped, and then at
// step 1.
TEST_F(WelcomeWindowControllerGuiTest, ShowIfNeededDecidesFromTheRecordAndThePermission)
{
    struct Row {
        const char* name;
        // Empty means that the key is absent from the store, which is not the same as a stored
        // false.
        std::optional<bool> done;
        std::optional<bool> skipped;
        bool granted;
        std::optional<int> step; // none: not shown
    };
    const Row rows[] = {
        { "first run", std::nullopt, std::nullopt, true, 0 },
        { "first run without permission", std::nullopt, std::nullopt, false, 0 },
        { "done, permission missing", true, std::nullopt, false, 1 },
        { "done, permission granted", true, std::nullopt, true, std::nullopt },
        { "done, permission skipped", true, true, false, std::nullopt },
        { "a done record of another kind counts as absent", std::nullopt, std::nullopt, true, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The store is shared by the rows, so both keys are removed before the row writes its own.
        store.remove(WelcomeWindowController::doneKey);
        store.remove(WelcomeWindowController::permissionSkippedKey);
        if (row.done)
            store.setBool(WelcomeWindowController::doneKey, *row.done);
        // Stores a string where a bool belongs. The controller must treat it like a first run and
        // open at step 0.
        if (QByteArray(row.name).startsWith("a done record"))
            store.setString(WelcomeWindowController::doneKey, QStringLiteral("yes"));
        if (row.skipped)
            store.setBool(WelcomeWindowController::permissionSkippedKey, *row.skipped);
        granted = row.granted;
        // Each row gets its own hub. With the shared one, hooks left by an earlier row's
        // controller could pass for this one's.
        Kiv freshHub;
        WelcomeWindowController::Services s = services();
        s.hub = &freshHub;
        WelcomeWindowController controller(s);
        EXPECT_EQ(controller.showIfNeeded(), row.step.has_value());
        // Checks that the hooks are set without calling them, since a call could change the step.
        EXPECT_TRUE(freshHub.onEditorOpened && freshHub.onOCRCompleted && freshHub.onMissingScreenPermission)
            << "the hooks are in place whether or not the window shows";
        EXPECT_EQ(controller.isShowing(), row.step.has_value());
        if (row.step) {
            EXPECT_EQ(controller.model().step(), *row.step);
        }
        // Showing the window alone must not count as done, or a program that ended during the
        // first run would not offer the onboarding again.
        if (!row.done && row.step == 0) {
            EXPECT_NE(store.boolValue(WelcomeWindowController::doneKey), true)
                << "unset until finished or closed";
        }
    }
}

TEST_F(WelcomeWindowControllerGuiTest, StepsAreClampedAndTheWindowIsCapturableOnTheCardStepOnly)
{
    WelcomeWindowController controller(services());
    // Steps run from 0 to 4, so 7 lands on 4 and -1 on 0.
    controller.show(7);
    EXPECT_EQ(controller.model().step(), 4);
    controller.show(-1);
    EXPECT_EQ(controller.model().step(), 0);
    // Goes up through step 3 and back over it, so the exclusion has to be lifted and restored in
    // both directions.
    for (const int step : { 0, 1, 2, 3, 4, 3, 2 }) {
        SCOPED_TRACE(step);
        controller.goToStep(step);
        EXPECT_EQ(excluded(controller), step != 3);
    }
    EXPECT_EQ(controller.window()->objectName(), QStringLiteral("KivWelcomeWindow"));
}

TEST_F(WelcomeWindowControllerGuiTest, EditorHookTakesTheFirstEditorOnTheCaptureStepOnly)
{
    WelcomeWindowController controller(services());
    // The hook is called only if it is set, and building the controller alone must not set it.
    EXPECT_FALSE(hub.onEditorOpened && hub.onEditorOpened()) << "no hooks before the first show";
    controller.show(0);
    for (const int step : { 0, 1, 3, 4 }) {
        SCOPED_TRACE(step);
        controller.goToStep(step);
        EXPECT_FALSE(hub.onEditorOpened());
    }
    controller.goToStep(2);
    // True means that the onboarding takes the editor as its practice capture. The goal is then
    // met, so the next editor gets false.
    EXPECT_TRUE(hub.onEditorOpened());
    EXPECT_FALSE(hub.onEditorOpened()) << "a second editor is the user's own";
    EXPECT_TRUE(controller.model().captureDone());
    // Stops 0.05 s short of the delay to show that the step has not moved, then goes the rest of
    // the way to show that it moves on time.
    clock.advance(WelcomeWindowController::captureAdvanceSeconds - 0.05);
    EXPECT_EQ(controller.model().step(), 2);
    clock.advance(0.05);
    EXPECT_EQ(controller.model().step(), 3);

    // With the window closed the hook takes nothing.
    controller.goToStep(2);
    controller.window()->close();
    EXPECT_FALSE(hub.onEditorOpened());
}

TEST_F(WelcomeWindowControllerGuiTest, AStepChangeCancelsThePendingAdvance)
{
    WelcomeWindowController controller(services());
    controller.show(2);
    ASSERT_TRUE(hub.onEditorOpened());
    ASSERT_TRUE(controller.isAdvancePending());
    controller.goToStep(1); // Back, within the 0.9 s
    EXPECT_FALSE(controller.isAdvancePending());
    // Well past the delay. An advance that had survived the step change would have moved the step
    // by now.
    clock.advance(5);
    EXPECT_EQ(controller.model().step(), 1);

    // Moved on by hand and back again: the old advance finds another step and does nothing.
    controller.goToStep(2);
    // Showing again starts the goals afresh, which lets the hook take another editor and schedule
    // a new advance for the close below to cancel.
    controller.show(2);
    ASSERT_TRUE(hub.onEditorOpened());
    controller.window()->close();
    clock.advance(5);
    EXPECT_EQ(controller.model().step(), 2) << "no advance once the window closed";
}

TEST_F(WelcomeWindowControllerGuiTest, TextGrabHookStoresTheShortenedTextAndAdvances)
{
    WelcomeWindowController controller(services());
    controller.show(2);
    // A grab on another step is ignored, so it neither meets the goal nor stores a text.
    hub.onOCRCompleted(QStringLiteral("not on this step"));
    EXPECT_FALSE(controller.model().ocrDone());
    controller.goToStep(3);
    hub.onOCRCompleted(QStringLiteral("  Cà phê sữa đá × 2\n\n   68.000₫  "));
    EXPECT_TRUE(controller.model().ocrDone());
    // The outer spaces are gone and the line breaks between the two parts have become one space,
    // as in WelcomeText::shortenGrab.
    EXPECT_EQ(controller.model().ocrResultText(), QStringLiteral("Cà phê sữa đá × 2 68.000₫"));
    // The goal is already met, so the first text stays and this one is dropped.
    hub.onOCRCompleted(QStringLiteral("a second grab"));
    EXPECT_EQ(controller.model().ocrResultText(), QStringLiteral("Cà phê sữa đá × 2 68.000₫"));
    clock.advance(WelcomeWindowController::ocrAdvanceSeconds);
    EXPECT_EQ(controller.model().step(), 4);
    // A new showing starts the goals afresh.
    controller.show(3);
    EXPECT_FALSE(controller.model().ocrDone());
    EXPECT_TRUE(controller.model().ocrResultText().isEmpty());
}

TEST_F(WelcomeWindowControllerGuiTest, MissingPermissionHookBringsBackTheScreenStep)
{
    WelcomeWindowController controller(services());
    EXPECT_FALSE(hub.onMissingScreenPermission && hub.onMissingScreenPermission());
    controller.show(0);
    // The permission goes away after the window was shown, so the model still holds the earlier
    // answer.
    granted = false;
    // These steps need no capture, so the hook returns false and leaves the step alone, even with
    // the permission missing.
    for (const int step : { 0, 1, 4 }) {
        SCOPED_TRACE(step);
        controller.goToStep(step);
        EXPECT_FALSE(hub.onMissingScreenPermission());
        EXPECT_EQ(controller.model().step(), step);
    }
    for (const int step : { 2, 3 }) {
        SCOPED_TRACE(step);
        controller.goToStep(step);
        // True means that the onboarding deals with the missing permission itself, by going back
        // to step 1 with the window still open.
        EXPECT_TRUE(hub.onMissingScreenPermission());
        EXPECT_EQ(controller.model().step(), 1);
        // The clock is not advanced in this test, so the model has learned of the change without
        // waiting for a poll interval.
        EXPECT_FALSE(controller.model().granted());
        EXPECT_TRUE(controller.isShowing());
    }
    controller.window()->close();
    // Sets a step on which the hook would act, which shows that a closed window is enough to keep
    // it from doing so.
    controller.goToStep(2);
    EXPECT_FALSE(hub.onMissingScreenPermission());
}

// Each way out marks the onboarding as done and stops the poll. They differ in the skipped mark
// and in the hint.
TEST_F(WelcomeWindowControllerGuiTest, WaysOutRecordTheirOutcomeAndTheHint)
{
    struct Row {
        const char* name;
        bool granted;
        std::function<void(WelcomeWindowController&)> leave;
        // Empty means that the key must stay absent. Only finishing without the permission writes
        // it. After the close button the record is done but not skipped, so the next launch opens
        // at step 1 if the permission is still missing.
        std::optional<bool> skipped;
        QList<double> hints;
    };
    const Row rows[] = {
        { "finish with permission", true, [](WelcomeWindowController& c) { c.finish(); }, std::nullopt,
            { 5.5 } },
        { "finish without permission", false, [](WelcomeWindowController& c) { c.finish(); }, true, { 5.5 } },
        { "the close button without permission", false,
            [](WelcomeWindowController& c) { c.window()->close(); }, std::nullopt, { 5.5 } },
        { "the application quits", false,
            [](WelcomeWindowController& c) {
                // Raises the application's signal by name without ending the test program. The
                // direct connection runs it before the window closes on the next line, so the
                // controller knows about the quit by then and shows no hint.
                QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
                c.window()->close();
            },
            std::nullopt, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store.remove(WelcomeWindowController::doneKey);
        store.remove(WelcomeWindowController::permissionSkippedKey);
        hints.clear();
        granted = row.granted;
        WelcomeWindowController controller(services());
        controller.show(2);
        EXPECT_TRUE(controller.model().isPolling());
        row.leave(controller);
        EXPECT_FALSE(controller.isShowing());
        EXPECT_FALSE(controller.model().isPolling());
        EXPECT_EQ(store.boolValue(WelcomeWindowController::doneKey), true);
        // Comparing optionals tells an absent key from a stored false.
        EXPECT_EQ(store.boolValue(WelcomeWindowController::permissionSkippedKey), row.skipped);
        EXPECT_EQ(hints, row.hints);
    }
}

// The order is fixed: first ask whether quitting is allowed, then start the helper, then quit. A
// refusal stops before the helper, and a helper that does not start leads to the failure report
// and no quit, so the user is not left without a running program.
TEST_F(WelcomeWindowControllerGuiTest, QuitAndReopenQuitsOnlyOnceTheHelperStarted)
{
    struct Row {
        const char* name;
        bool mayQuit;
        bool helperStarts;
        QStringList log;
        // The program stays, because quitting was refused or the helper did not start.
        bool stays;
    };
    const Row rows[] = {
        { "started", true, true, { "mayQuit", "helper", "quit" }, false },
        { "no helper", true, false, { "mayQuit", "helper", "failure" }, true },
        { "an editor kept the program", false, true, { "mayQuit" }, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        hints.clear();
        mayQuit = row.mayQuit;
        helperStarts = row.helperStarts;
        WelcomeWindowController controller(services());
        controller.show(1);
        controller.relaunchApp();
        EXPECT_EQ(log, row.log);
        // Holds for the row that quits too, because the quit service here only writes to the log.
        EXPECT_EQ(controller.isShowing(), true);
        // A later close shows the hint again unless the program is on its way out.
        controller.window()->close();
        // After a successful quit the close must give no hint, as in the row of the test above
        // where the application quits. After a failed one the program counts as staying, and the
        // hint comes back.
        EXPECT_EQ(hints.isEmpty(), !row.stays);
    }
}

TEST_F(WelcomeWindowControllerGuiTest, AShortcutChangedMeanwhileShowsAtOnce)
{
    WelcomeWindowController controller(services());
    controller.show(2);
    shortcuts[HotkeyAction::captureArea] = QStringLiteral("Ctrl+Alt+A");
    // The model is checked straight after the post, with no drain between, so the controller has
    // to refresh the shortcuts while the notification is being delivered.
    NotificationCenter::defaultCenter().post(KivHotkeysDidChange);
    EXPECT_EQ(controller.model().captureShortcut(), QStringLiteral("Ctrl+Alt+A"));
}

} // namespace
