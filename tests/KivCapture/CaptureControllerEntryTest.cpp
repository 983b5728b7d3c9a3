// The controller's entry points: the busy rule, the countdown, the screen-access gate, the
// repeat of the last areas with their stored form, the text-region request and the prompt before
// a scrolling capture.
#include "tests/KivCapture/support/ControllerTestRig.h"

#include "KivCapture/RectText.h"
#include "KivKit/Kiv.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class CaptureControllerEntryTest : public ::testing::Test {
protected:
    // Stored areas outlive a rig, so an area left by an earlier test would turn a "nothing stored"
    // case into a real repeat. GoogleTest constructs the fixture, and with it the rig, before this
    // runs.
    void SetUp() override
    {
        UserDefaults::standard().remove(CaptureController::lastAreaKey);
        UserDefaults::standard().remove(CaptureController::lastOCRAreaKey);
        AppSettings::shared().setTimerSeconds(3);
    }

    ControllerRig rig;
};

TEST_F(CaptureControllerEntryTest, EveryBusyStateRefusesAStartWithTheBusyLine)
{
    struct Case {
        const char* name;
        std::function<void(ControllerRig&)> makeBusy;
        const char* line;
    };
    const Case cases[] = {
        { "overlay open",
            [](ControllerRig& r) {
                // An ASSERT inside this lambda returns from the lambda only; the loop that called
                // it carries on with the row.
                r->start(CaptureMode::area, std::nullopt);
                ASSERT_TRUE(r.settle());
                ASSERT_TRUE(r->hasSession());
            },
            "hotkey ignored, busy: session true countdown false scroll false preparing false" },
        { "countdown", [](ControllerRig& r) { r->startTimed(5, std::nullopt); },
            "hotkey ignored, busy: session false countdown true scroll false preparing false" },
        { "freeze in flight",
            [](ControllerRig& r) {
                // Holding the source keeps the freeze unfinished, so the controller stays in its
                // preparing state until release() at the end of the row.
                r.source->hold();
                r->start(CaptureMode::area, std::nullopt);
                ASSERT_TRUE(r->isPreparing());
            },
            "hotkey ignored, busy: session false countdown false scroll false preparing true" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig local;
        c.makeBusy(local);
        // This is 1 for the open overlay and 0 for the other two rows, so the later check is that
        // no session was added, not that none exists.
        const size_t sessionsBefore = local.overlay.sessions.size();
        CaptureLogRecorder log;
        local->start(CaptureMode::fullscreen, std::nullopt);
        local->start(CaptureMode::area, std::nullopt);
        local->start(CaptureMode::repeatLast, std::nullopt);
        EXPECT_EQ(local.overlay.sessions.size(), sessionsBefore);
        // Three refused starts must log the same line three times, which also shows that a refusal
        // leaves the busy flags as they were.
        EXPECT_EQ(log.lines().count(QString::fromLatin1(c.line)), 3) << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(local.shots.isEmpty());
        local.source->release();
    }
}

TEST_F(CaptureControllerEntryTest, CountdownTicksOncePerSecondThenOpensTheAreaOverlay)
{
    rig->startTimed(3, ThenAction::copy);
    // The first number is announced by startTimed() itself, before the clock moves. Three seconds
    // therefore give 3 at once, 2 and 1 on the next two ticks, and "none" on the third.
    EXPECT_EQ(rig.calls, QStringList { "countdown 3" });
    rig.clock.advance(1);
    rig.clock.advance(1);
    EXPECT_EQ(rig.calls, (QStringList { "countdown 3", "countdown 2", "countdown 1" }));
    EXPECT_TRUE(rig.overlay.sessions.empty());
    rig.clock.advance(1);
    EXPECT_EQ(rig.calls.last(), "countdown none");
    EXPECT_FALSE(rig->isCountingDown());
    // The area capture after the countdown freezes first, then opens over the frozen screens.
    ASSERT_TRUE(rig.settle());
    ASSERT_EQ(rig.overlay.sessions.size(), 1u);
    EXPECT_EQ(rig.overlay.last()->request.purpose, OverlayPurpose::image(CaptureMode::area));
}

TEST_F(CaptureControllerEntryTest, CountdownLengthsAndReplacement)
{
    struct Case {
        int seconds;
        QStringList calls;
    };
    // A length of zero or less counts as one second: 0 and -4 both show "countdown 1" and end on
    // the first tick.
    const Case cases[] = {
        { 0, { "countdown 1", "countdown none" } },
        { -4, { "countdown 1", "countdown none" } },
        { 2, { "countdown 2", "countdown 1", "countdown none" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ControllerRig local;
        local->startTimed(c.seconds, std::nullopt);
        // Ten seconds is longer than any row needs, so a countdown that kept ticking after its end
        // would show up as extra calls.
        local.clock.advance(10);
        EXPECT_EQ(local.calls, c.calls);
        local.settle();
    }

    // A second countdown replaces the first with its own length.
    rig->startTimed(5, std::nullopt);
    // One tick takes the first countdown from 5 to 4. The replacement then goes straight to 2,
    // with no "none" in between, and no 3 may follow from the old one.
    rig.clock.advance(1);
    rig->startTimed(2, std::nullopt);
    rig.clock.advance(1);
    rig.clock.advance(1);
    EXPECT_EQ(rig.calls,
        (QStringList { "countdown 5", "countdown 4", "countdown 2", "countdown 1", "countdown none" }));
}

TEST_F(CaptureControllerEntryTest, TimedStartDuringAnOverlayIsSilentAndCancelStopsTheCountdown)
{
    rig->start(CaptureMode::area, std::nullopt);
    ASSERT_TRUE(rig.settle());
    ASSERT_TRUE(rig->hasSession());
    CaptureLogRecorder log;
    rig->start(CaptureMode::timed, std::nullopt);
    EXPECT_FALSE(rig->isCountingDown());
    // Unlike the starts in the busy test, a timed start over an open overlay is dropped without a
    // log line.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("hotkey ignored")).isEmpty());
    // Ending the overlay clears the session; without this the next startTimed() would be dropped
    // as well.
    rig.overlay.last()->end(OverlayOutcome::cancel(rig.overlay.last()->purpose()));

    rig.calls.clear();
    rig->startTimed(3, std::nullopt);
    rig->cancelCountdown();
    rig.clock.advance(5);
    EXPECT_EQ(rig.calls, (QStringList { "countdown 3", "countdown none" }));
    // The recorder keeps ended sessions, so the one counted here is the cancelled overlay from
    // above. The stopped countdown added none, though the clock ran past its three seconds.
    EXPECT_EQ(rig.overlay.sessions.size(), 1u);
}

TEST_F(CaptureControllerEntryTest, MissingScreenAccessAsksTheHookThenTheExplainer)
{
    // The first function answers for screen access, the second for permission to scroll by itself.
    // Only the first is refused here.
    ScreenPermission::setProbe({ [] { return false; }, [] { return true; } });
    struct Case {
        const char* name;
        std::function<bool()> hook;
        bool explainer;
    };
    const Case cases[] = {
        { "no hook", nullptr, true },
        { "hook declines", [] { return false; }, true },
        { "hook handles it", [] { return true; }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.calls.clear();
        Kiv::shared().onMissingScreenPermission = c.hook;
        rig->start(CaptureMode::area, std::nullopt);
        rig->startTimed(3, std::nullopt);
        // The region request must call back even when it is turned down, and before selectRegion()
        // returns, since nothing settles the rig before the check.
        bool answered = false;
        rig->selectRegion(OCRCaptureMode::area, [&](std::optional<RegionGrab> grab) {
            answered = true;
            EXPECT_FALSE(grab);
        });
        EXPECT_TRUE(answered);
        // The three entry points (start, timed start and region request) each ask on their own, so
        // an unhandled row shows the explainer three times. A hook that returns true takes over
        // and suppresses it.
        EXPECT_EQ(rig.calls.count(QStringLiteral("explainer")), c.explainer ? 3 : 0);
        EXPECT_TRUE(rig.overlay.sessions.empty());
        EXPECT_FALSE(rig->isBusy());
    }
}

TEST_F(CaptureControllerEntryTest, StoredAreaTextIsReadStrictly)
{
    struct Case {
        const char* text;
        std::optional<QRectF> rect;
    };
    // Spaces around the braces are accepted, but both sides must be finite and at least 1 point
    // long, so 0.5 and 0.99 fail while 1 by 1 passes. A negative width is refused, not flipped.
    const Case cases[] = {
        { "{{100, 50}, {300, 200}}", QRectF(100, 50, 300, 200) },
        { " { {-20.5,3} , {1, 1} } ", QRectF(-20.5, 3, 1, 1) },
        { "{{0, 0}, {0.5, 300}}", std::nullopt }, // under 1 point wide
        { "{{0, 0}, {300, 0.99}}", std::nullopt },
        { "{{0, 0}, {-300, 200}}", std::nullopt },
        { "{{0, 0}, {inf, 200}}", std::nullopt },
        { "{{nan, 0}, {300, 200}}", std::nullopt },
        { "100, 50, 300, 200", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UserDefaults::standard().setString(CaptureController::lastAreaKey, QString::fromLatin1(c.text));
        EXPECT_EQ(CaptureController::storedArea(CaptureController::lastAreaKey), c.rect);
    }
    UserDefaults::standard().remove(CaptureController::lastAreaKey);
    EXPECT_EQ(rig->lastArea(), std::nullopt);
    // The written form is the one storedArea() reads. Numbers keep their short form, so whole
    // values have no decimals and a tiny one uses an exponent.
    EXPECT_EQ(RectText::format(QRectF(100, 50, 300, 200)), "{{100, 50}, {300, 200}}");
    EXPECT_EQ(RectText::format(QRectF(0.5, -2.25, 1e-7, 3)), "{{0.5, -2.25}, {1e-07, 3}}");
}

TEST_F(CaptureControllerEntryTest, StoredRectanglesAreClippedToTheirScreenAndSnappedToPixels)
{
    struct Case {
        const char* name;
        QRectF rect;
        int target;
        QRectF local;
    };
    // Edges are made local to the screen, clipped, then rounded to whole pixels. On the 2x screen,
    // which starts at x 1000, a left edge of 1100.3 is 100.3 points or 200.6 pixels, which rounds
    // to 201, or 100.5 points. The last row runs to x 2000 and y 800 but is cut at the screen's
    // local 800 by 600, leaving 100 by 100.
    const Case cases[] = {
        { "inside, 1x", QRectF(100, 50, 300, 200), 0, QRectF(100, 50, 300, 200) },
        { "half off the left screen's top", QRectF(10, -100, 200, 300), 0, QRectF(10, 0, 200, 200) },
        { "on the 2x screen", QRectF(1100.3, 10.2, 100, 50), 1, QRectF(100.5, 10, 100, 50) },
        { "2x half pixels", QRectF(1000.25, 0.75, 10, 10), 1, QRectF(0.5, 1, 10, 10) },
        { "1x edges round half away from zero", QRectF(0.5, 0.5, 10, 10), 0, QRectF(1, 1, 10, 10) },
        { "past the right edge", QRectF(1700, 500, 300, 300), 1, QRectF(700, 500, 100, 100) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ScreenTarget> target = ScreenTarget::forRect(rig.targets, c.rect);
        // A rectangle that touches no screen gives no target, so this must hold before the
        // dereferences below.
        ASSERT_TRUE(target);
        EXPECT_EQ(target->displayID, rig.target(c.target).displayID);
        EXPECT_EQ(CaptureController::mapOntoTarget(c.rect, *target), c.local);
    }
}

TEST_F(CaptureControllerEntryTest, RepeatLastAreaGrabsTheStoredAreaOrFallsBackToTheOverlay)
{
    // Nothing stored, a sub-point area, and an area on no screen open the ordinary overlay.
    for (const char* stored : { "", "{{0, 0}, {0.5, 300}}", "{{5000, 5000}, {100, 100}}" }) {
        SCOPED_TRACE(stored);
        ControllerRig local;
        // The empty row stores nothing and relies on SetUp() having removed the key, so it has to
        // come before the rows that write one.
        if (*stored)
            UserDefaults::standard().setString(CaptureController::lastAreaKey, QString::fromLatin1(stored));
        local->start(CaptureMode::repeatLast, std::nullopt);
        ASSERT_TRUE(local.settle());
        ASSERT_EQ(local.overlay.sessions.size(), 1u);
        EXPECT_EQ(local.overlay.last()->request.purpose, OverlayPurpose::image(CaptureMode::area));
        EXPECT_TRUE(local.shots.isEmpty());
    }

    // Half off its screen: clipped, snapped, grabbed live without an overlay.
    UserDefaults::standard().setString(
        CaptureController::lastAreaKey, QStringLiteral("{{1700.2, 500}, {300, 300}}"));
    // The left edge 1700.2 is 700.2 points into the 2x screen, or 1400.4 pixels, which snaps to
    // 1400 and so to 1700 in global points. Clipping leaves 100 by 100 points, hence an image of
    // 200 by 200 pixels.
    rig->start(CaptureMode::repeatLast, ThenAction::save);
    EXPECT_TRUE(rig->isPreparing());
    ASSERT_TRUE(rig.settle());
    EXPECT_TRUE(rig.overlay.sessions.empty());
    ASSERT_EQ(rig.shots.size(), 1);
    const ShotPtr shot = rig.shots.first();
    EXPECT_EQ(shot->sourceRect, QRectF(1700, 500, 100, 100));
    EXPECT_EQ(shot->scale, 2.0);
    EXPECT_EQ(shot->image.size(), QSize(200, 200));
    // The colour identifies the display the pixels came from, which the size alone would not
    // prove.
    EXPECT_EQ(shot->image.pixel(5, 5), EngineScreenSourceDouble::colorOf(2).rgb());
    EXPECT_EQ(rig.calls.last(), "captureFinished save");
}

TEST_F(CaptureControllerEntryTest, RepeatLastTextAreaFallsBackToTheImageArea)
{
    // Only the image area is stored; SetUp() removed the text area, so the repeat has to fall back
    // to this one.
    UserDefaults::standard().setString(
        CaptureController::lastAreaKey, QStringLiteral("{{10, 20}, {30, 40}}"));
    std::optional<RegionGrab> received;
    int answers = 0;
    rig->selectRegion(OCRCaptureMode::repeatLast, [&](std::optional<RegionGrab> grab) {
        // Counting the calls catches a callback that runs twice, which the stored result alone
        // would hide.
        ++answers;
        received = std::move(grab);
    });
    ASSERT_TRUE(rig.settle());
    ASSERT_EQ(answers, 1);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->rect, QRectF(10, 20, 30, 40));
    EXPECT_EQ(received->mode, OCRCaptureMode::repeatLast);
    EXPECT_EQ(received->images.size(), 1);
    EXPECT_FALSE(received->keepImage);
    EXPECT_EQ(received->context.appName, "Front");
}

TEST_F(CaptureControllerEntryTest, TextShortcutAgainOverATextOverlayRepeatsTheLastTextArea)
{
    UserDefaults::standard().setString(
        CaptureController::lastOCRAreaKey, QStringLiteral("{{1100, 100}, {50, 20}}"));
    QList<std::optional<RegionGrab>> first;
    QList<std::optional<RegionGrab>> second;
    rig->selectRegion(OCRCaptureMode::area, [&](std::optional<RegionGrab> grab) { first.append(grab); });
    ASSERT_TRUE(rig.settle());
    ASSERT_TRUE(rig->hasSession());
    // The same shortcut over an open text overlay works as "repeat": it ends that overlay with a
    // repeatOCR outcome, and the area goes to the request that opened it.
    rig->selectRegion(OCRCaptureMode::area, [&](std::optional<RegionGrab> grab) { second.append(grab); });
    // The second request is answered at once with nothing; the first gets the last text area.
    ASSERT_EQ(second.size(), 1);
    EXPECT_FALSE(second.first());
    EXPECT_EQ(rig.overlay.last()->outcome->kind.which(), OverlayOutcome::Kind::Case::repeatOCR);
    // The grab of the stored area is still pending after the overlay ends, so the first callback
    // is answered only after this second settle.
    ASSERT_TRUE(rig.settle());
    ASSERT_EQ(first.size(), 1);
    ASSERT_TRUE(first.first());
    EXPECT_EQ(first.first()->rect, QRectF(1100, 100, 50, 20));
    EXPECT_EQ(first.first()->scale, 2.0);
}

TEST_F(CaptureControllerEntryTest, TextRequestOverAnImageOverlayGetsNothingAndTheOverlayStays)
{
    rig->start(CaptureMode::area, std::nullopt);
    ASSERT_TRUE(rig.settle());
    int answers = 0;
    rig->selectRegion(OCRCaptureMode::area, [&](std::optional<RegionGrab> grab) {
        ++answers;
        EXPECT_FALSE(grab);
    });
    // The refusal arrives without a settle, and the image overlay must survive it with its session
    // still open.
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(rig->hasSession());
    EXPECT_FALSE(rig.overlay.last()->ended);
}

TEST_F(CaptureControllerEntryTest, TextModesOpenTheirOverlays)
{
    struct Case {
        OCRCaptureMode mode;
        OverlayPurpose purpose;
        bool windowMode;
    };
    // Window mode has no purpose of its own: it opens as a text area with windowMode set. The
    // other modes keep their own purpose and leave the flag off.
    const Case cases[] = {
        { OCRCaptureMode::area, OverlayPurpose::ocr(OCRCaptureMode::area), false },
        { OCRCaptureMode::window, OverlayPurpose::ocr(OCRCaptureMode::area), true },
        { OCRCaptureMode::table, OverlayPurpose::ocr(OCRCaptureMode::table), false },
        { OCRCaptureMode::scrolling, OverlayPurpose::ocr(OCRCaptureMode::scrolling), false },
    };
    // A scrolling text grab never asks about scrolling, even when it could not scroll.
    ScreenPermission::setProbe({ [] { return true; }, [] { return false; } });
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ControllerRig local;
        // Set again once the rig is built, so that no probe put in place during construction is in
        // force for the request below.
        ScreenPermission::setProbe({ [] { return true; }, [] { return false; } });
        local->selectRegion(c.mode, [](std::optional<RegionGrab>) {});
        ASSERT_TRUE(local.settle());
        ASSERT_EQ(local.overlay.sessions.size(), 1u);
        EXPECT_EQ(local.overlay.last()->request.purpose, c.purpose);
        EXPECT_EQ(local.overlay.last()->request.windowMode, c.windowMode);
        EXPECT_TRUE(local.overlay.last()->request.advanced);
        EXPECT_FALSE(local.calls.contains(QStringLiteral("prompt")));
    }
}

TEST_F(CaptureControllerEntryTest, ScrollingCaptureAsksOnlyWhenItCannotScroll)
{
    struct Case {
        const char* name;
        bool canPost;
        AutoScrollPrompt::Answer answer;
        bool prompted;
        bool goesOn;
        bool deactivates;
    };
    // The "allowed" row has cancel as its prepared answer, so if the prompt were shown by mistake
    // the capture would stop and the row would fail.
    const Case cases[] = {
        { "allowed", true, AutoScrollPrompt::Answer::cancel, false, true, false },
        { "by hand", false, AutoScrollPrompt::Answer::scrollByHand, true, true, false },
        { "open settings", false, AutoScrollPrompt::Answer::openSettings, true, false, false },
        { "cancel", false, AutoScrollPrompt::Answer::cancel, true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig local;
        const bool canPost = c.canPost;
        ScreenPermission::setProbe({ [] { return true; }, [canPost] { return canPost; } });
        local.promptAnswer = c.answer;
        local->start(CaptureMode::scrolling, std::nullopt);
        local.settle();
        EXPECT_EQ(local.calls.contains(QStringLiteral("prompt")), c.prompted);
        // The row must stop here on a wrong count, because last() is read next for the rows that
        // go on.
        ASSERT_EQ(local.overlay.sessions.size(), c.goesOn ? 1u : 0u);
        if (c.goesOn) {
            EXPECT_EQ(local.overlay.last()->request.purpose, OverlayPurpose::image(CaptureMode::scrolling));
        }
        // Only cancel hands the focus back; opening the settings starts the permission watch
        // instead.
        EXPECT_EQ(local.calls.contains(QStringLiteral("deactivate")), c.deactivates);
        EXPECT_EQ(
            local->isWatchingPermission(), c.answer == AutoScrollPrompt::Answer::openSettings && c.prompted);
    }
}

TEST_F(CaptureControllerEntryTest, PermissionWatchToastsWhenGrantedAndGivesUpAfterThreeMinutes)
{
    bool granted = false;
    // Captured by reference, so the test can grant the permission while the controller is already
    // watching.
    ScreenPermission::setProbe({ [] { return true; }, [&granted] { return granted; } });
    rig.promptAnswer = AutoScrollPrompt::Answer::openSettings;
    rig->start(CaptureMode::scrolling, std::nullopt);
    ASSERT_TRUE(rig->isWatchingPermission());
    // Ten ticks without permission leave the watch running; the grant is then noticed on the next
    // one-second tick.
    rig.clock.advance(10);
    granted = true;
    rig.clock.advance(1);
    EXPECT_FALSE(rig->isWatchingPermission());
    EXPECT_EQ(rig.calls.filter(QStringLiteral("toast")),
        QStringList { "toast Auto scrolling is on | Start the scrolling capture again. | other" });

    // Never granted: silent after 180 ticks; a second "Open Settings" restarts the count.
    granted = false;
    rig.calls.clear();
    rig->start(CaptureMode::scrolling, std::nullopt);
    rig.clock.advance(100);
    // Starting again after 100 ticks resets the count. The watch therefore lasts another 179
    // ticks, 279 from the first start, and ends on the 180th after the restart.
    rig->start(CaptureMode::scrolling, std::nullopt);
    rig.clock.advance(179);
    EXPECT_TRUE(rig->isWatchingPermission());
    rig.clock.advance(1);
    EXPECT_FALSE(rig->isWatchingPermission());
    EXPECT_TRUE(rig.calls.filter(QStringLiteral("toast")).isEmpty());
}

TEST_F(CaptureControllerEntryTest, DeveloperScrollRectangleNeedsFourFiniteNumbers)
{
    struct Case {
        const char* text;
        std::optional<QRectF> rect;
    };
    // Empty pieces between commas are dropped, so " 10,,20 ,300,400, " still gives four numbers.
    // Exactly four are needed, and 4e999 is refused because it is too large for a finite double.
    const Case cases[] = {
        { "10, 20, 300, 400", QRectF(10, 20, 300, 400) },
        { " 10,,20 ,300,400, ", QRectF(10, 20, 300, 400) },
        { "10, 20, 300", std::nullopt },
        { "10, 20, 300, 400, 5", std::nullopt },
        { "10, 20, 300, inf", std::nullopt },
        { "nan, 20, 300, 400", std::nullopt },
        { "10, 20, 300, 4e999", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CaptureController::parseDebugScrollRect(QString::fromLatin1(c.text)), c.rect);
    }
    // The value 0.0625 is exact in binary, so 62.5 ms is a true half; it rounds away from zero in
    // both directions, to 63 and -63.
    EXPECT_EQ(CaptureController::millisecondsBetween(0, 0.0625), 63);
    EXPECT_EQ(CaptureController::millisecondsBetween(0.0625, 0), -63);
}

TEST_F(CaptureControllerEntryTest, OverlayTimingLineOnlyForARecentPressRounded)
{
    struct Case {
        double pressAgo;
        const char* line; // null: no line
    };
    // The age is rounded to whole milliseconds, so 42.4 gives 42 and 62.5 gives 63. The limit
    // itself is excluded: 4.9 seconds is logged, 5.0 is not.
    const Case cases[] = {
        { 0.0424, "open overlay 42 ms after hotkey" },
        { 0.0625, "open overlay 63 ms after hotkey" },
        { 4.9, "open overlay 4900 ms after hotkey" },
        { 5.0, nullptr },
        { 300, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressAgo);
        ControllerRig local;
        // The press is placed relative to the rig's own uptime, so the age does not depend on how
        // fast the test runs.
        local.pressUptime = local.uptime - c.pressAgo;
        CaptureLogRecorder log;
        local->start(CaptureMode::area, std::nullopt);
        // Read before any settle: the line is written during start() itself, not when the overlay
        // finally opens.
        const QStringList lines = log.lines().filter(QStringLiteral("open overlay"));
        if (!c.line) {
            EXPECT_TRUE(lines.isEmpty());
        } else {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines.first().startsWith(QString::fromLatin1(c.line))) << lines.first().toStdString();
        }
        // Lets the capture begun by start() finish before the rig is destroyed at the end of the
        // row.
        local.settle();
    }
}

} // namespace
