// From a grab to the hand-over: shots and their context, the shutter, the order of delivery and
// the failures.
#include "tests/KivCapture/support/ControllerTestRig.h"

#include "KivKit/Kiv.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/Settings/AppSettings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The settings are shared by the whole process, so SetUp puts those that steer delivery into a
// known state before each test. The rig is a member and therefore new for each test, with its own
// list of recorded calls.
class ShotBuildingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the shutter off, the exact call lists in these tests contain no sound entries
        // unless a test switches it on.
        AppSettings::shared().setShutterSound(false);
        AppSettings::shared().setAfterCapture(AfterCapture::editor);
        AppSettings::shared().setSelectionStyle(SelectionStyle::advanced);
    }

    // Each call makes a separate Shot, so comparing pointers tells whether the very same shot was
    // handed on.
    static ShotPtr shot() { return std::make_shared<Shot>(ControllerRig::pattern(4, 4), 1.0); }

    ControllerRig rig;
};

TEST_F(ShotBuildingTest, DeliveryGivesTheFocusBackOnlyWhenTheEditorDoesNotOpen)
{
    struct Row {
        const char* name;
        std::optional<ThenAction> then;
        AfterCapture setting;
        bool keyWindow;
        QStringList calls;
    };
    // An explicit action wins over the setting, which decides only when there is none: copy gives
    // the focus back although the setting says editor. The hand-over still reports "none" in that
    // case, not the action taken from the setting. With a key window of its own the application
    // keeps the focus, even for save.
    const Row rows[] = {
        { "copy", ThenAction::copy, AfterCapture::editor, false, { "deactivate", "captureFinished copy" } },
        { "setting copy", std::nullopt, AfterCapture::copy, false, { "deactivate", "captureFinished none" } },
        { "editor", ThenAction::editor, AfterCapture::copy, false, { "captureFinished editor" } },
        { "setting editor", std::nullopt, AfterCapture::editor, false, { "captureFinished none" } },
        { "own key window", ThenAction::save, AfterCapture::editor, true, { "captureFinished save" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A rig for each row keeps the key-window state and the calls of one row out of the next.
        ControllerRig local;
        AppSettings::shared().setAfterCapture(row.setting);
        local.keyWindow = row.keyWindow;
        // The key-window state is taken when a capture begins.
        local->start(CaptureMode::area, std::nullopt);
        local.settle();
        // Cancelling ends the capture without a shot but leaves the remembered key-window state
        // for the delivery below. The calls recorded up to here are then cleared, so that only
        // those of deliver() are compared.
        local.overlay.last()->end(OverlayOutcome::cancel(local.overlay.last()->purpose()));
        local.calls.clear();
        local->deliver(shot(), CaptureMode::area, row.then);
        EXPECT_EQ(local.calls, row.calls);
    }
}

TEST_F(ShotBuildingTest, AppendGoesToItsHookWhenThereIsOne)
{
    QList<ShotPtr> appended;
    rig->onAppendCaptured = [&](const ShotPtr& value) { appended.append(value); };
    const ShotPtr first = shot();
    rig->deliver(first, CaptureMode::append, ThenAction::copy);
    // The list holds the same pointer that was delivered, and the empty call list below shows that
    // the hook replaces the normal hand-over instead of adding to it.
    EXPECT_EQ(appended, QList<ShotPtr> { first });
    EXPECT_TRUE(rig.calls.isEmpty());

    // Without the hook an append shot is delivered like any other, with its action passed along.
    rig->onAppendCaptured = nullptr;
    rig->deliver(shot(), CaptureMode::append, ThenAction::copy);
    EXPECT_EQ(rig.calls, QStringList { "captureFinished copy" });
}

TEST_F(ShotBuildingTest, ShutterPlaysAtHalfVolumeOnEveryDeliveryWhileSwitchedOn)
{
    rig->deliver(shot(), CaptureMode::area, ThenAction::editor);
    // The calls are joined into one text so that any sound entry is found, whatever its exact
    // wording.
    EXPECT_FALSE(rig.calls.join(u' ').contains(QStringLiteral("sound")));

    AppSettings::shared().setShutterSound(true);
    rig->deliver(shot(), CaptureMode::area, ThenAction::editor);
    rig->deliver(shot(), CaptureMode::area, ThenAction::editor);
    // The first entry comes from the delivery with the sound off. After that each delivery stops
    // the sound before playing it, so a second shot soon after the first starts it from the
    // beginning, and the sound comes before the hand-over.
    EXPECT_EQ(rig.calls,
        (QStringList { "captureFinished editor", "sound stop", "sound volume 0.5", "sound play",
            "captureFinished editor", "sound stop", "sound volume 0.5", "sound play",
            "captureFinished editor" }));
}

TEST_F(ShotBuildingTest, FullScreenShotOfTheScreenUnderThePointer)
{
    rig->start(CaptureMode::fullscreen, ThenAction::thumbnail);
    // start() returns before the grab is done, so the preparing state can be seen here. The shot
    // exists only after settle().
    EXPECT_TRUE(rig->isPreparing());
    ASSERT_TRUE(rig.settle());
    ASSERT_EQ(rig.shots.size(), 1);
    const ShotPtr result = rig.shots.first();
    // The screen measures 800 x 600 points at scale 2, so the image has 1600 x 1200 pixels. The
    // source rectangle stays in points and keeps the screen's global offset of 1000.
    EXPECT_EQ(result->image.size(), QSize(1600, 1200));
    EXPECT_EQ(result->scale, 2.0);
    EXPECT_EQ(result->sourceRect, QRectF(1000, 0, 800, 600));
    EXPECT_FALSE(result->hasAlpha);
    EXPECT_FALSE(result->fileURL);
    EXPECT_EQ(result->context.appName, "Front");
    EXPECT_EQ(rig.calls.last(), "captureFinished thumbnail");
}

TEST_F(ShotBuildingTest, FailedImageGrabsReportOnEveryPath)
{
    const QString failed
        = QStringLiteral("toast Capture failed | The screen could not be read. Try again. | error");
    // This stays on for the rest of the test, so the later paths run with failing display grabs as
    // well.
    rig.source->setDisplaysFail(true);

    // The full screen.
    rig->start(CaptureMode::fullscreen, std::nullopt);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.calls.count(failed), 1);

    // A region of a screen without a frozen image whose live grab fails too.
    rig->start(CaptureMode::area, std::nullopt);
    ASSERT_TRUE(rig.settle());
    auto session = rig.overlay.last();
    // The outcome starts as a cancel for the session's own purpose, and then its kind and data are
    // replaced with what the user would have picked.
    OverlayOutcome region = OverlayOutcome::cancel(session->purpose());
    region.kind = OverlayOutcome::Kind::region();
    region.regions = { { rig.target(0), QRectF(10, 10, 50, 50) } };
    session->end(region);
    // The live grab starts only after the overlay has ended, so its failure arrives later and has
    // to be waited for. The count is 2 because the full-screen failure is still in the list.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rig.calls.count(failed) == 2; }));
    EXPECT_TRUE(rig.shots.isEmpty());

    // A window that is gone.
    rig.calls.clear();
    rig->start(CaptureMode::window, std::nullopt);
    ASSERT_TRUE(rig.settle());
    session = rig.overlay.last();
    WindowInfo gone;
    gone.id = 404;
    OverlayOutcome picked = OverlayOutcome::cancel(session->purpose());
    picked.kind = OverlayOutcome::Kind::window(gone);
    session->end(picked);
    ASSERT_TRUE(rig.settle());
    // The whole list is compared: the focus is given back once, before the message, and the
    // failure is reported a single time.
    EXPECT_EQ(rig.calls, (QStringList { "deactivate", failed }));
}

TEST_F(ShotBuildingTest, FailureWithoutScreenAccessGoesToThePermissionFlow)
{
    struct Row {
        const char* name;
        std::function<bool()> hook;
        bool explainer;
    };
    // Only a hook that returns true takes over the matter. A missing hook and one that returns
    // false both lead to the explainer.
    const Row rows[] = { { "no hook", nullptr, true }, { "hook false", [] { return false; }, true },
        { "hook true", [] { return true; }, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rig.calls.clear();
        ScreenPermission::setProbe({ [] { return false; }, [] { return true; } });
        Kiv::shared().onMissingScreenPermission = row.hook;
        // The failure is reported directly, without a grab, so just the choice between explainer,
        // hook and message is tested.
        rig->captureFailed();
        EXPECT_EQ(rig.calls.contains(QStringLiteral("explainer")), row.explainer);
        // The general failure message must stay away in all three rows, even where the hook
        // suppresses the explainer.
        EXPECT_TRUE(rig.calls.filter(QStringLiteral("toast")).isEmpty());
    }
}

TEST_F(ShotBuildingTest, WindowTitleReachesOnlyResultsTakenAfterItArrived)
{
    // Keeping the completion here instead of calling it lets the test decide when the title
    // arrives: during the overlay, during the grab or after it.
    std::function<void(std::optional<QString>)> pendingTitle;
    rig.frontmostPID = 321;
    rig.titleLookup = [&](qint64 pid, std::function<void(std::optional<QString>)> completion) {
        EXPECT_EQ(pid, 321);
        pendingTitle = std::move(completion);
    };

    // The title arrives while the overlay is open: the shot has it.
    rig->start(CaptureMode::area, std::nullopt);
    ASSERT_TRUE(rig.settle());
    // Calling an empty std::function throws, so the test stops here if no lookup was made.
    ASSERT_TRUE(pendingTitle);
    // std::exchange empties the variable as it takes the completion out. Each later completion
    // therefore comes from a new lookup, and the final check can tell that none was made.
    std::exchange(pendingTitle, {})(QStringLiteral("Inbox"));
    auto session = rig.overlay.last();
    OverlayOutcome screen = OverlayOutcome::cancel(session->purpose());
    screen.kind = OverlayOutcome::Kind::screen();
    // This target already carries its frozen image, so the shot is there as soon as the session
    // ends, without another settle().
    screen.target = rig.frozenTarget(0);
    session->end(screen);
    ASSERT_EQ(rig.shots.size(), 1);
    EXPECT_EQ(rig.shots.last()->context.windowTitle, "Inbox");

    // An empty title changes nothing; a title after the grab returned does not reach the shot.
    rig->start(CaptureMode::fullscreen, std::nullopt);
    // The completion runs before settle(), while the grab is still pending. A title with text
    // would be in time here, so it is the empty text that leaves the context without one.
    std::exchange(pendingTitle, {})(QString());
    ASSERT_TRUE(rig.settle());
    ASSERT_EQ(rig.shots.size(), 2);
    EXPECT_FALSE(rig.shots.last()->context.windowTitle);
    rig->start(CaptureMode::fullscreen, std::nullopt);
    ASSERT_TRUE(rig.settle());
    // The shot was delivered during settle(), and the late title must not change the context it
    // already has.
    std::exchange(pendingTitle, {})(QStringLiteral("Too late"));
    EXPECT_FALSE(rig.shots.last()->context.windowTitle);

    // The frontmost application is this one: no lookup at all.
    rig.frontmostPID.reset();
    // The variable was emptied by the exchange above, so it can only be filled again if this
    // capture asks for a title.
    rig->start(CaptureMode::fullscreen, std::nullopt);
    ASSERT_TRUE(rig.settle());
    EXPECT_FALSE(pendingTitle);
}

} // namespace
