// The overlay session's rules fed with synthetic events: its life and its one ending, the mode
// pills, focus loss, snapping, what a release decides, drags across screens, keys and commits.
#include "KivCapture/OverlayGeometry.h"
#include "KivKit/Settings/AppSettings.h"
#include "tests/KivCapture/support/OverlaySessionRig.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using Case = OverlayOutcome::Kind::Case;
using OverlayModifier::command;
using OverlayModifier::option;
using OverlayModifier::shift;

// Three endings are tried in a row, two by key and one by direct call. Only the first may report
// an outcome, and the clean-up must run once as well, since a second pop would no longer match the
// single push.
TEST(OverlaySessionTest, EndsExactlyOnceAndLetsGoOfEverything)
{
    OverlaySessionRig rig;
    rig.begin();
    rig.activate();
    // Activation is what pushes the Escape trap and starts the observer. Both are asserted first,
    // or their absence at the end would prove nothing.
    ASSERT_EQ(rig.escapePushes, 1);
    ASSERT_TRUE(rig.observing);
    rig->setFrozenImage(1, OverlaySessionRig::whiteImage(1000, 600));
    ASSERT_TRUE(rig->targets[0].frozen);

    rig->keyDown(OverlayKey::escape, 0, false);
    rig->keyDown(OverlayKey::escape, 0, false);
    rig->end(OverlayOutcome::cancel(rig.purpose));

    ASSERT_EQ(rig.outcomes.size(), 1u);
    EXPECT_EQ(rig.outcomes[0].kind.which(), Case::cancel);
    EXPECT_TRUE(rig->hasEnded());
    EXPECT_EQ(rig.escapePops, 1);
    EXPECT_FALSE(rig.observing);
    EXPECT_EQ(rig.surface->closed, 1);
    EXPECT_FALSE(rig->targets[0].frozen) << "frozen images are dropped at the end";
}

TEST(OverlaySessionTest, SessionWithoutScreensCancelsBeforeBeginReturns)
{
    // The last argument leaves the rig without screens. The outcome then arrives from inside
    // `begin`, so a caller must be ready for it before that call returns.
    OverlaySessionRig rig(OverlayPurpose::image(CaptureMode::area), true, false);
    rig.begin();
    ASSERT_EQ(rig.outcomes.size(), 1u);
    EXPECT_EQ(rig.outcomes[0].kind.which(), Case::cancel);
    EXPECT_EQ(rig.surface->shown, 0);
}

TEST(OverlaySessionTest, EndingBeforeActivationLeavesNoTrapOrObserver)
{
    OverlaySessionRig rig;
    rig.begin();
    rig->end(OverlayOutcome::cancel(rig.purpose));
    // A second of timers is let run, so an activation still pending from `begin` would show up in
    // the counts below.
    rig.clock.advance(1);
    EXPECT_EQ(rig.escapePushes, 0);
    EXPECT_FALSE(rig.observing);
    EXPECT_EQ(rig.surface->activations, 0);
}

TEST(OverlaySessionTest, OnlyARecentPressCountsAndIsConsumed)
{
    struct Row {
        const char* name;
        double pressAgo;
        bool counted;
    };
    // The rows put the age limit somewhere between 4.9 and 6 seconds.
    const Row rows[] = { { "just now", 0.05, true }, { "4.9 s ago", 4.9, true }, { "6 s ago", 6, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OverlaySessionRig rig;
        rig.lastPress = rig.uptime - row.pressAgo;
        rig.begin();
        // A `pressedAt` of zero stands for no counted press.
        EXPECT_EQ(rig->pressedAt > 0, row.counted);
        // An old press is cleared too, so that it cannot be picked up by a later session.
        EXPECT_EQ(rig.lastPress, 0) << "the press is consumed either way";
    }
}

TEST(OverlaySessionTest, PointerAtBeginPicksItsScreenElseTheFirst)
{
    OverlaySessionRig onSecond;
    onSecond.mouse = QPointF(1500, 100);
    onSecond.begin();
    onSecond.activate();
    EXPECT_EQ(onSecond->pointerIndex, 1);
    // The first window to be made key is the one on the pointer's screen.
    EXPECT_EQ(onSecond.surface->keys.value(0), 1);

    OverlaySessionRig outside;
    // This point lies on neither screen, so both the pointer index and the key window fall back to
    // the first.
    outside.mouse = QPointF(-50, 900);
    outside.begin();
    outside.activate();
    EXPECT_EQ(outside->pointerIndex, 0);
    EXPECT_EQ(outside.surface->keys.value(0), 0);
}

// Two limits work together: a loss is answered by taking the focus back only within 1.5 s of the
// start and at most eight times. The count stops two programs from fighting over the focus without
// end.
TEST(OverlaySessionTest, FocusIsReclaimedEightTimesEarlyThenLostFocusCancels)
{
    OverlaySessionRig rig;
    QStringList taken;
    rig.begin();
    rig->onFocusTakenEarly = [&](const QString& id) { taken << id; };
    rig.activate();
    // The rig's uptime does not move in this loop, so all these losses count as early and only
    // their number can end the session.
    for (int i = 0; i < 8; ++i)
        rig.resigned();
    EXPECT_TRUE(rig.outcomes.empty());
    // Each reclaimed loss also reports which application took the focus.
    EXPECT_EQ(taken.size(), 8);
    EXPECT_EQ(taken.value(0), QStringLiteral("org.other.shooter"));
    rig.resigned();
    ASSERT_EQ(rig.outcomes.size(), 1u) << "the ninth loss within 1.5 s cancels";

    OverlaySessionRig late;
    late.begin();
    late.activate();
    // Moving the uptime past the limit makes even the first loss final.
    late.uptime += 2;
    late.resigned();
    ASSERT_EQ(late.outcomes.size(), 1u) << "a loss after 1.5 s cancels";
    EXPECT_EQ(late.outcomes[0].kind.which(), Case::cancel);
}

TEST(OverlaySessionTest, ScreenChangeAndEscapeTrapCancel)
{
    OverlaySessionRig screens;
    screens.begin();
    screens.activate();
    screens.screensChanged();
    ASSERT_EQ(screens.outcomes.size(), 1u);

    OverlaySessionRig trap;
    trap.begin();
    trap.activate();
    // This calls the handler the session gave to the trap, so Escape works without a key event
    // reaching a view.
    trap.escapeHandler();
    ASSERT_EQ(trap.outcomes.size(), 1u);
    EXPECT_EQ(trap.outcomes[0].kind.which(), Case::cancel);
}

// A pill either ends the session with an outcome or changes its purpose and keeps it open. Each
// row fills in just one of the two.
TEST(OverlaySessionTest, ModePills)
{
    using Pill = ChromeModel::Pill;
    struct Row {
        const char* name;
        OverlayPurpose start;
        Pill pill;
        std::optional<Case> ends;
        std::optional<OverlayPurpose> purpose;
    };
    const Row rows[] = {
        { "full screen", OverlayPurpose::image(CaptureMode::area), Pill::fullscreen, Case::screen, {} },
        { "timer", OverlayPurpose::image(CaptureMode::area), Pill::timer, Case::timed, {} },
        { "image instead of text", OverlayPurpose::ocr(OCRCaptureMode::area), Pill::imageArea,
            Case::imageArea, {} },
        { "scrolling text", OverlayPurpose::ocr(OCRCaptureMode::area), Pill::scrolling, {},
            OverlayPurpose::ocr(OCRCaptureMode::scrolling) },
        { "scrolling image", OverlayPurpose::image(CaptureMode::area), Pill::scrolling, {},
            OverlayPurpose::image(CaptureMode::scrolling) },
        { "QR", OverlayPurpose::ocr(OCRCaptureMode::area), Pill::ocrQR, {},
            OverlayPurpose::ocr(OCRCaptureMode::qr) },
        { "back to area", OverlayPurpose::image(CaptureMode::scrolling), Pill::area, {},
            OverlayPurpose::image(CaptureMode::area) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OverlaySessionRig rig(row.start);
        // The point is on the second screen, so the full screen row can tell the pointer's screen
        // from the first one.
        rig.mouse = QPointF(1200, 300);
        rig.begin();
        // Window mode is switched on first so that a purpose pill has something to leave.
        rig->handlePill(Pill::window);
        ASSERT_TRUE(rig->windowMode);
        rig->handlePill(row.pill);
        if (row.ends) {
            ASSERT_EQ(rig.outcomes.size(), 1u);
            EXPECT_EQ(rig.outcomes[0].kind.which(), *row.ends);
            // Only the full screen outcome names a screen; the timed one and the switch to an
            // image carry none.
            EXPECT_EQ(rig.outcomes[0].target.has_value(), *row.ends == Case::screen);
            if (*row.ends == Case::screen) {
                EXPECT_EQ(rig.outcomes[0].target->displayID, 2u) << "the screen under the pointer";
            }
            // Rows that end have no expected purpose, and the checks below would read an empty
            // optional.
            continue;
        }
        EXPECT_TRUE(rig.outcomes.empty());
        EXPECT_EQ(rig->currentPurpose, *row.purpose);
        EXPECT_EQ(ChromeModel::shared().purpose(), *row.purpose);
        EXPECT_FALSE(rig->windowMode) << "a purpose pill leaves window mode";
        EXPECT_FALSE(ChromeModel::shared().windowMode());
    }
}

// The cancel outcome takes the purpose current at the end, not the one the session was started
// with.
TEST(OverlaySessionTest, CancelCarriesThePurposeAPillChanged)
{
    OverlaySessionRig rig;
    rig.begin();
    rig->handlePill(ChromeModel::Pill::scrolling);
    rig->keyDown(OverlayKey::escape, 0, false);
    ASSERT_EQ(rig.outcomes.size(), 1u);
    EXPECT_EQ(rig.outcomes[0].purpose, OverlayPurpose::image(CaptureMode::scrolling));
}

} // namespace
