/*
 * Checks what happens to a shot after a capture and which hub call a hotkey action leads to. Hub
 * calls are recorded as text lines in a list, and the tests compare that list whole, so an extra
 * or missing call fails as well. Services a test needs are replaced by lambdas before the object
 * under test is built. Results that come later, such as the paste keys or a toast, are waited for.
 */
#include "Vantle/AfterCaptureAction.h"

#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/KivButton.h"
#include "TestSupport.h"
#include "Vantle/AppDelegate.h"
#include "Vantle/ShellServices.h"
#include "tests/Vantle/support/VantleTestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using VantleTest::currentToast;

namespace {

// Gives a new shot at each call, 4 by 4 pixels of plain green: the tests look at the calls made,
// not at the picture.
ShotPtr makeShot()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    return std::make_shared<Shot>(image);
}

class AfterCaptureTest : public ::testing::Test {
protected:
    // The recorder goes on appending to calls after this returns, so the tests read and clear this
    // same list.
    AfterCaptureTest() { VantleTest::recordHubCalls(calls); }
    void TearDown() override
    {
        // The toast and the settings outlive the fixture, so what one test leaves would reach the
        // next. The setting ends at editor whatever the test chose.
        VantleTest::dismissToast();
        AppSettings::shared().setAfterCapture(AfterCapture::editor);
    }

    VantleTest::HubSnapshot snapshot;
    QStringList calls;
    QStringList labels;
    ShellServices services;
};

} // namespace

TEST_F(AfterCaptureTest, FollowUpOrTheSettingDecides)
{
    services.noteCapture = [this](const QString& label) { labels << label; };
    AfterCaptureAction action(services);
    struct Row {
        std::optional<ThenAction> then;
        AfterCapture setting;
        QString label;
        QStringList calls;
    };
    // Where a follow-up is given, the setting names a different action, so a pass shows that the
    // follow-up wins; with nullopt the setting decides. Copy alone expects two entries, the call
    // and then its toast.
    const Row rows[] = {
        { ThenAction::editor, AfterCapture::save, QStringLiteral("editor"),
            { QStringLiteral("openEditor") } },
        { ThenAction::save, AfterCapture::editor, QStringLiteral("save"), { QStringLiteral("saveAsync") } },
        { ThenAction::copy, AfterCapture::editor, QStringLiteral("copy"),
            { QStringLiteral("copy"),
                QStringLiteral("toast Copied | The image is on the clipboard. | saved") } },
        { ThenAction::thumbnail, AfterCapture::copy, QStringLiteral("thumbnail"),
            { QStringLiteral("showThumbnail") } },
        { std::nullopt, AfterCapture::editor, QStringLiteral("editor"), { QStringLiteral("openEditor") } },
        { std::nullopt, AfterCapture::thumbnail, QStringLiteral("thumbnail"),
            { QStringLiteral("showThumbnail") } },
        { std::nullopt, AfterCapture::copy, QStringLiteral("copy"),
            { QStringLiteral("copy"),
                QStringLiteral("toast Copied | The image is on the clipboard. | saved") } },
        { std::nullopt, AfterCapture::save, QStringLiteral("save"), { QStringLiteral("saveAsync") } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label.toStdString());
        AppSettings::shared().setAfterCapture(row.setting);
        // Whole lists are compared below, so the entries of the row before have to go first.
        calls.clear();
        labels.clear();
        action.run(makeShot(), row.then);
        EXPECT_EQ(labels, QStringList { row.label });
        EXPECT_EQ(calls, row.calls);
    }
}

TEST_F(AfterCaptureTest, SaveAnnouncesOnlyAWrittenFile)
{
    std::optional<QString> written;
    // Takes the recorder's place for this call, so no saveAsync line appears in calls. It
    // completes at once with the current value of written: first nothing, as for a failed save,
    // then a path, and only the second run may report didSave.
    Kiv::shared().saveAsync = [&](const ShotPtr&, Kiv::FileCompletion done) { done(written); };
    AfterCaptureAction action(services);
    action.run(makeShot(), ThenAction::save);
    EXPECT_TRUE(calls.isEmpty());
    written = QStringLiteral("/pics/a.png");
    action.run(makeShot(), ThenAction::save);
    EXPECT_EQ(calls, QStringList { QStringLiteral("didSave 1") });
}

TEST_F(AfterCaptureTest, UploadExportsRecordsThenUploads)
{
    // Empty at first, as after a failed export: neither the history nor the upload may follow.
    // Once it holds a path, the shot is recorded once and exactly that file is uploaded.
    std::optional<QString> exported;
    QStringList uploads;
    services.writeTemporary
        = [&](const ShotPtr&, std::function<void(std::optional<QString>)> done) { done(exported); };
    services.uploadAndCopyLink = [&](const QString& file) { uploads << file; };
    AfterCaptureAction action(services);
    action.run(makeShot(), ThenAction::upload);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(uploads.isEmpty());
    exported = QStringLiteral("/cache/tmp/Shot.png");
    action.run(makeShot(), ThenAction::upload);
    EXPECT_EQ(calls, QStringList { QStringLiteral("recordHistory") });
    EXPECT_EQ(uploads, QStringList { QStringLiteral("/cache/tmp/Shot.png") });
}

TEST_F(AfterCaptureTest, PasteGoesBackToThePreviousWindowOrLeavesTheShotOnTheClipboard)
{
    struct Row {
        const char* name;
        bool canPaste;
        bool reactivated;
        bool active;
        bool keysSent;
        QString toast;
    };
    // Each failing row switches off just one of the three conditions, so its toast can be put down
    // to that one. An empty toast means that none is expected.
    const Row rows[] = {
        { "back and active", true, true, true, true, {} },
        { "activation refused", true, false, true, false,
            QStringLiteral("Copied. Could not paste into the previous window") },
        { "another window is active", true, true, false, false,
            QStringLiteral("Copied. Could not paste into the previous window") },
        { "no input control", false, true, true, false,
            QStringLiteral("Copied. Allow input control to paste directly") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VantleTest::dismissToast();
        calls.clear();
        int keys = 0, prompts = 0;
        QElapsedTimer clock;
        qint64 keysAt = -1;
        // These lambdas refer to variables of this pass of the loop, so all five are set anew for
        // each row before the action is built.
        services.canPaste = [&] { return row.canPaste; };
        services.promptPastePermission = [&] { ++prompts; };
        services.reactivatePreviousWindow = [&] { return row.reactivated; };
        services.previousWindowIsActive = [&] { return row.active; };
        services.sendPasteKeys = [&] {
            ++keys;
            keysAt = clock.elapsed();
        };
        AfterCaptureAction action(services);
        clock.start();
        action.run(makeShot(), ThenAction::paste);
        // The copy is there as soon as run returns, in the rows that cannot paste too, which is
        // what lets their toasts say "Copied".
        EXPECT_EQ(calls, QStringList { QStringLiteral("copy") });
        EXPECT_EQ(keys, 0); // never at once
        // Ends at whichever comes first, the keys or a toast, and gives up after one second.
        TestSupport::waitUntil(
            [&] { return keys > 0 || currentToast().has_value(); }, std::chrono::milliseconds(1000));
        EXPECT_EQ(keys, row.keysSent ? 1 : 0);
        if (row.keysSent) {
            // Measured from just before run: keys sent after 100 ms would fail, after 150 ms they
            // pass.
            EXPECT_GE(keysAt, 140);
        }
        const auto shown = currentToast();
        // Without a toast the title is empty, which equals the empty text of the row that pastes,
        // so one comparison covers both outcomes.
        EXPECT_EQ(shown ? shown->title : QString(), row.toast);
        if (shown) {
            EXPECT_EQ(shown->mood, KivMood::error);
            EXPECT_DOUBLE_EQ(shown->duration, 5.0);
        }
        if (!row.canPaste) {
            ToastView* card = VantleTest::currentToastView();
            // Leaves the test here if the card or its button is missing, as the click below would
            // go through a null pointer.
            ASSERT_TRUE(card && card->primaryButton());
            EXPECT_EQ(shown->actionTitle, QStringLiteral("Allow"));
            card->primaryButton()->click();
            // Lets work queued by the click run before the prompts are counted.
            TestSupport::drainMainQueue();
            EXPECT_EQ(prompts, 1);
        }
    }
}

TEST(HotkeyDispatchGuiTest, EveryActionReachesItsHubCall)
{
    VantleTest::HubSnapshot snapshot;
    QStringList calls;
    VantleTest::recordHubCalls(calls);
    QList<HistoryEntry> recent;
    ShellServices services;
    // Reads recent through a reference, so lists assigned later still reach the delegate. It is
    // empty during the table, which is why openLast expects a toast there.
    services.recentHistory = [&] { return recent; };
    AppDelegate delegate(services);
    struct Row {
        HotkeyAction action;
        QString call;
    };
    const Row rows[] = {
        { HotkeyAction::captureArea, QStringLiteral("startCapture area") },
        { HotkeyAction::captureFullscreen, QStringLiteral("startCapture fullscreen") },
        { HotkeyAction::captureWindow, QStringLiteral("startCapture window") },
        { HotkeyAction::captureScrolling, QStringLiteral("startCapture scrolling") },
        { HotkeyAction::repeatArea, QStringLiteral("startCapture repeatLast") },
        { HotkeyAction::ocr, QStringLiteral("startOCR area") },
        { HotkeyAction::openClipboard, QStringLiteral("openClipboardImage") },
        { HotkeyAction::openLast, QStringLiteral("toast No shots yet | - | error") },
        { HotkeyAction::colorPicker, QStringLiteral("startScreenColorPicker") },
        { HotkeyAction::stepsRecord, QStringLiteral("toggleStepsRecording") },
        { HotkeyAction::search, QStringLiteral("showSearch") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.action).toStdString());
        calls.clear();
        delegate.runHotkeyAction(row.action);
        EXPECT_EQ(calls, QStringList { row.call });
    }

    // Reopen latest: only the newest entry counts, even when its file is missing.
    HistoryEntry newest;
    newest.id = QStringLiteral("NEW");
    HistoryEntry older;
    older.id = QStringLiteral("OLD");
    older.fileURL = QStringLiteral("/pics/old.png");
    recent = { newest, older };
    calls.clear();
    delegate.runHotkeyAction(HotkeyAction::openLast);
    EXPECT_EQ(calls, QStringList { QStringLiteral("toast No shots yet | - | error") });
    newest.fileURL = QStringLiteral("/pics/new.png");
    // The list holds copies of the entries, so the path just given to newest counts only once the
    // list is built again.
    recent = { newest, older };
    calls.clear();
    delegate.runHotkeyAction(HotkeyAction::openLast);
    EXPECT_EQ(calls, QStringList { QStringLiteral("openFile /pics/new.png") });
}
