// Keeping the capture path warm without ever getting in a capture's way, and the notice about
// another screenshot tool on the same shortcut.
#include "tests/KivCapture/support/ControllerTestRig.h"

#include "TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Each test drives a controller on a clock moved by hand, so a delay is checked at its exact edge
// without waiting for it. The overlay double counts prewarms, re-warms and ghosts. Fetches by the
// engine are the exception: they are watched in real time through engineFetches.
class CaptureControllerWarmupTest : public ::testing::Test {
protected:
    // Settles the rig before looking for a session, so that a following closeOverlay has one to
    // end.
    void openOverlay()
    {
        rig->start(CaptureMode::area, std::nullopt);
        ASSERT_TRUE(rig.settle());
        ASSERT_TRUE(rig->hasSession());
    }

    // A given name is reported as the program that took the focus before the cancel ends the
    // session. Neither step moves the clock, so a delay measured afterwards starts at the close.
    void closeOverlay(std::optional<QString> focusTakenBy = std::nullopt)
    {
        const auto session = rig.overlay.last();
        if (focusTakenBy)
            session->request.onFocusTakenEarly(*focusTakenBy);
        session->end(OverlayOutcome::cancel(session->purpose()));
    }

    // Whether the engine asks the desktop for its content within a short while.
    bool engineFetches(const std::function<void()>& action)
    {
        // The condition never holds, so this is a plain wait of 50 ms. Fetches still under way
        // from earlier steps land in the count below instead of being credited to the action.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(50));
        const int before = rig.source->fetchCount();
        action();
        // Returns at the first new fetch. A false answer takes the full 400 ms, so each
        // expectation that nothing is fetched costs that long.
        return TestSupport::waitUntil(
            [&] { return rig.source->fetchCount() > before; }, std::chrono::milliseconds(400));
    }

    ControllerRig rig;
};

TEST_F(CaptureControllerWarmupTest, CaptureUIIsWarmedOnceAfterCreation)
{
    EXPECT_EQ(rig.overlay.prewarms, 0);
    // 1.19 s and then 0.01 s more bracket the delay: nothing just before 1.2 s, one prewarm on
    // reaching it.
    rig.clock.advance(1.19);
    EXPECT_EQ(rig.overlay.prewarms, 0);
    rig.clock.advance(0.01);
    EXPECT_EQ(rig.overlay.prewarms, 1);
}

TEST_F(CaptureControllerWarmupTest, WorkspaceEventsFollowTheRewarmTable)
{
    struct Row {
        const char* name;
        std::function<void(CaptureController&)> event;
        int rewarms;
        int ghosts;
    };
    const Row rows[] = {
        { "wake", [](CaptureController& c) { c.workspaceChanged(CaptureController::WorkspaceEvent::wake); },
            1, 1 },
        { "screens wake",
            [](CaptureController& c) { c.workspaceChanged(CaptureController::WorkspaceEvent::screensWake); },
            1, 1 },
        { "app switch",
            [](CaptureController& c) {
                c.workspaceChanged(CaptureController::WorkspaceEvent::applicationActivated);
            },
            1, 1 },
        { "space switch",
            [](CaptureController& c) { c.workspaceChanged(CaptureController::WorkspaceEvent::spaceChanged); },
            1, 1 },
        { "keep-warm tick", [](CaptureController& c) { c.keepWarmTick(); }, 1, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh rig for each row: on a shared one the 100 s limit would swallow the unforced
        // re-warms of later rows.
        ControllerRig local;
        row.event(*local);
        // One second is enough for the ghost, which comes 0.6 s after its event.
        local.clock.advance(1);
        EXPECT_EQ(local.overlay.rewarms, row.rewarms);
        EXPECT_EQ(local.overlay.ghosts, row.ghosts);
    }

    // Unforced re-warms of the capture UI are at least 100 s apart; forced ones always run.
    rig->workspaceChanged(CaptureController::WorkspaceEvent::applicationActivated);
    // The limit holds back re-warms but not ghosts. The second switch, 10 s after the first, adds
    // only a ghost, and the tick at 20 s adds nothing, which leaves one re-warm and two ghosts.
    rig.clock.advance(10);
    rig->workspaceChanged(CaptureController::WorkspaceEvent::applicationActivated);
    rig.clock.advance(10);
    rig->keepWarmTick();
    rig.clock.advance(1);
    EXPECT_EQ(rig.overlay.rewarms, 1);
    EXPECT_EQ(rig.overlay.ghosts, 2);
    // A wake is forced, so it re-warms about 21 s after the first one.
    rig->workspaceChanged(CaptureController::WorkspaceEvent::wake);
    rig.clock.advance(1);
    EXPECT_EQ(rig.overlay.rewarms, 2);
    // The tick now comes 101 s after the wake, past the limit even when counted from the forced
    // re-warm.
    rig.clock.advance(100);
    rig->keepWarmTick();
    rig.clock.advance(1);
    EXPECT_EQ(rig.overlay.rewarms, 3);
}

TEST_F(CaptureControllerWarmupTest, NothingWarmsWhileACaptureIsBusy)
{
    openOverlay();
    QObject window;
    EXPECT_FALSE(engineFetches([&] {
        rig->workspaceChanged(CaptureController::WorkspaceEvent::wake);
        rig->applicationBecameActive();
        rig->ownWindowChanged(&window);
        rig.clock.advance(1);
    }));
    EXPECT_EQ(rig.overlay.rewarms, 0);
    EXPECT_EQ(rig.overlay.ghosts, 0);
    closeOverlay();

    // A ghost due while an overlay has opened in the meantime is not shown.
    rig->workspaceChanged(CaptureController::WorkspaceEvent::applicationActivated);
    // No overlay was open when the ghost was scheduled, so the busy check has to be made again
    // when it falls due.
    openOverlay();
    rig.clock.advance(0.6);
    EXPECT_EQ(rig.overlay.ghosts, 0);
    closeOverlay();

    // Not busy: becoming active warms the engine.
    EXPECT_TRUE(engineFetches([&] { rig->applicationBecameActive(); }));
}

TEST_F(CaptureControllerWarmupTest, OwnWindowChangesRefreshTheContentAfterASettle)
{
    QObject window;
    EXPECT_TRUE(engineFetches([&] {
        rig->ownWindowChanged(&window);
        // The clock moves inside the action, so that the refresh falls due while fetches are being
        // watched.
        rig.clock.advance(0.35);
    }));
    // An overlay window becoming key refreshes nothing.
    QObject overlayWindow;
    rig.overlay.overlayWindow = &overlayWindow;
    EXPECT_FALSE(engineFetches([&] {
        rig->ownWindowChanged(&overlayWindow);
        rig.clock.advance(0.35);
    }));
    // Busy when the delay is over: no refresh.
    EXPECT_FALSE(engineFetches([&] {
        rig->ownWindowChanged(&window);
        // The countdown starts after the window change was accepted and still has most of its 3 s
        // left at 0.35 s, which counts as busy.
        rig->startTimed(3, std::nullopt);
        rig.clock.advance(0.35);
    }));
    rig->cancelCountdown();
}

TEST_F(CaptureControllerWarmupTest, AClashIsToldOncePerToolAfterTheOverlay)
{
    CaptureLogRecorder log;
    openOverlay();
    closeOverlay(QStringLiteral("flameshot"));
    EXPECT_TRUE(rig.calls.filter(QStringLiteral("toast")).isEmpty());
    rig.clock.advance(0.39);
    EXPECT_TRUE(rig.calls.filter(QStringLiteral("toast")).isEmpty());
    rig.clock.advance(0.01);
    EXPECT_EQ(rig.calls.filter(QStringLiteral("toast")),
        QStringList {
            "toast Flameshot uses the same shortcut | Both apps open at once. Change the shortcut in one "
            "of them. | error | 8 s | Change" });
    EXPECT_TRUE(log.lines().contains(QStringLiteral("hotkey clash with Flameshot")));

    // The same tool again: silent. A variant edition of another tool, and an unknown program.
    openOverlay();
    closeOverlay(QStringLiteral("flameshot"));
    openOverlay();
    closeOverlay(QStringLiteral("spectacle-beta"));
    openOverlay();
    closeOverlay(QStringLiteral("firefox"));
    openOverlay();
    closeOverlay();
    // One advance covers the notices of all four closes.
    rig.clock.advance(1);
    const QStringList toasts = rig.calls.filter(QStringLiteral("toast"));
    // The list still holds the first Flameshot toast, so a size of two means a single new one, for
    // Spectacle.
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_TRUE(toasts.last().startsWith(QStringLiteral("toast Spectacle uses the same shortcut")));
    // The beta edition is remembered under the plain name, and the unknown program is not
    // remembered at all.
    EXPECT_EQ(rig->clashNotice().clashReported(), (QSet<QString> { "Flameshot", "Spectacle" }));
    EXPECT_FALSE(rig->clashNotice().competingApp());

    // "Change" opens the shortcut settings.
    rig.calls.clear();
    rig.toastActions.back()();
    EXPECT_EQ(rig.calls, QStringList { "settings shortcut" });
}

} // namespace
