// Scrolling captures through the controller: a scrolling region from the overlay starts a capture
// of that region, and its stitched image becomes a shot or a text grab.
#include "KivCapture/CaptureController.h"

#include "KivKit/UI/Theme.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"
#include "tests/KivCapture/support/ControllerTestRig.h"
#include "tests/KivCapture/support/ScrollPages.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Like a region picked in the overlay: a cancel outcome supplies the purpose and the remaining
// fields, then kind and region are replaced. The screen travels with the region, and the outcome's
// own target is left as it was.
OverlayOutcome regionOutcome(const OverlayPurpose& purpose, const ScreenTarget& target, const QRectF& rect)
{
    OverlayOutcome outcome = OverlayOutcome::cancel(purpose);
    outcome.kind = OverlayOutcome::Kind::region();
    outcome.regions = { { target, rect } };
    return outcome;
}

} // namespace

// Each row runs the whole way from request to result: the overlay ends with a region, a scrolling
// capture of it starts, and the stitched image must equal the complete page. Direction and purpose
// differ; the page to be rebuilt does not depend on where the scrolling starts.
TEST(CaptureControllerScrollingTest, ScrollingRegionBecomesAShotOrATextGrabOfTheWholePage)
{
    struct Row {
        const char* name;
        OverlayPurpose purpose;
        bool reverse;
        bool horizontal;
        bool text;
    };
    for (const Row& row : {
             Row { "downward", OverlayPurpose::image(CaptureMode::scrolling), false, false, false },
             Row { "upward", OverlayPurpose::image(CaptureMode::scrollingReverse), true, false, false },
             Row { "sideways", OverlayPurpose::image(CaptureMode::scrollingHorizontal), false, true, false },
             Row { "text", OverlayPurpose::ocr(OCRCaptureMode::scrolling), false, false, true },
         }) {
        SCOPED_TRACE(row.name);
        UserDefaults::standard().remove(CaptureController::lastAreaKey);
        UserDefaults::standard().remove(CaptureController::lastOCRAreaKey);
        ControllerRig rig;
        QStringList busy;
        // Records the changes and not just the last state, so that a short idle moment between
        // overlay and scrolling would show up in the list.
        rig->onBusyChanged = [&busy](bool value) { busy << (value ? "busy" : "idle"); };
        std::optional<RegionGrab> grabbed;
        int handled = 0;
        CaptureController::RegionHandler handler = [&](std::optional<RegionGrab> grab) {
            grabbed = std::move(grab);
            ++handled;
        };
        // Display 2 has 2 pixels per point: the region of 100 × 150 points shows 200 × 300 pixels.
        const QRectF rect = row.horizontal ? QRectF(10, 20, 150, 100) : QRectF(10, 20, 100, 150);
        const QSize view = (rect.size() * 2).toSize();
        // The page is three views long in the scrolling direction: 200 × 900 pixels for a view of
        // 200 × 300, or 900 × 200 for one of 300 × 200.
        const QImage page = ScrollPages::textPage(
            row.horizontal ? QSize(view.width() * 3, view.height()) : QSize(view.width(), view.height() * 3),
            40);
        rig.scrollPage = std::make_shared<FakeScrollPage>(page, view, row.horizontal);
        // An upward capture has to begin at the far end of the page, or there would be nothing
        // left to scroll to.
        rig.scrollPage->offset = row.reverse ? rig.scrollPage->maxOffset() : 0;

        if (row.text)
            rig->selectRegion(OCRCaptureMode::scrolling, handler);
        else
            rig->start(row.purpose.captureMode().value(), ThenAction::copy);
        ASSERT_TRUE(rig.settle());
        const auto overlay = rig.overlay.last();
        ASSERT_TRUE(overlay);
        overlay->end(regionOutcome(overlay->purpose(), rig.frozenTarget(1), rect));

        // Read straight after end(), without settling: the scrolling capture is already set up by
        // then.
        const std::shared_ptr<ScrollCaptureSession> scroll = rig->currentScroll();
        ASSERT_TRUE(scroll);
        EXPECT_TRUE(rig->isBusy());
        EXPECT_EQ(scroll->target.displayID, 2u);
        // The outcome brought a frozen image along, but a still picture cannot scroll, so the
        // session must have dropped it.
        EXPECT_FALSE(scroll->target.frozen) << "the region is grabbed live";
        EXPECT_EQ(scroll->rect, rect);
        EXPECT_EQ(scroll->reverse, row.reverse);
        EXPECT_EQ(scroll->horizontal, row.horizontal);
        EXPECT_EQ(scroll->accent, row.text ? Theme::nsLime() : Theme::nsBlue());
        // The pointer goes to the middle of the region, in desktop points.
        EXPECT_TRUE(rig.calls.contains(row.horizontal ? "pointer to 1085, 70" : "pointer to 1060, 95"));

        ASSERT_TRUE(rig.settleScrolling());
        EXPECT_FALSE(rig->isBusy());
        // Exactly one change each way: the controller stays busy while the overlay hands over to
        // the scrolling capture.
        EXPECT_EQ(busy, (QStringList { "busy", "idle" }));
        EXPECT_EQ(rig.calls.filter(QStringLiteral("scroll windows")),
            (QStringList { "scroll windows shown", "scroll windows closed" }));
        // Nothing is remembered as a last area.
        EXPECT_FALSE(UserDefaults::standard().stringValue(CaptureController::lastAreaKey));
        EXPECT_FALSE(UserDefaults::standard().stringValue(CaptureController::lastOCRAreaKey));

        // Position and size stay those of the region on the desktop, although the image is three
        // times as long.
        const QRectF source(1010, 20, rect.width(), rect.height());
        if (row.text) {
            EXPECT_EQ(handled, 1);
            ASSERT_TRUE(grabbed);
            EXPECT_EQ(grabbed->mode, OCRCaptureMode::scrolling);
            EXPECT_EQ(grabbed->scale, 2.0);
            EXPECT_EQ(grabbed->rect, source);
            EXPECT_FALSE(grabbed->keepImage);
            EXPECT_FALSE(grabbed->pasteDirectly);
            ASSERT_EQ(grabbed->images.size(), 1);
            // An empty string means that no difference was found.
            EXPECT_EQ(ScrollPages::firstDifference(grabbed->images.first(), page), "");
            // A text grab ends by giving the focus back.
            EXPECT_TRUE(rig.calls.contains(QStringLiteral("deactivate")));
            continue;
        }
        ASSERT_EQ(rig.shots.size(), 1);
        EXPECT_TRUE(rig.calls.contains(QStringLiteral("captureFinished copy")));
        const ShotPtr shot = rig.shots.first();
        EXPECT_EQ(shot->scale, 2.0);
        EXPECT_EQ(shot->sourceRect, source);
        EXPECT_EQ(shot->context.appName, "Front");
        EXPECT_EQ(ScrollPages::firstDifference(shot->image, page), "");
    }
}

// A failed capture makes no shot and shows one toast. For a text request the handler must be
// called all the same, with no grab, and the focus given back.
TEST(CaptureControllerScrollingTest, NothingGrabbedIsAFailure)
{
    // No page behind the region: not even the first frame can be grabbed.
    ControllerRig rig;
    rig->start(CaptureMode::scrolling, std::nullopt);
    ASSERT_TRUE(rig.settle());
    rig.overlay.last()->end(
        regionOutcome(OverlayPurpose::image(CaptureMode::scrolling), rig.target(0), QRectF(0, 0, 300, 200)));
    ASSERT_TRUE(rig.settleScrolling());
    EXPECT_TRUE(rig.shots.isEmpty());
    EXPECT_EQ(rig.calls.filter(QStringLiteral("toast")).size(), 1);
    EXPECT_TRUE(
        rig.calls.filter(QStringLiteral("toast")).first().startsWith(QStringLiteral("toast Capture failed")));

    int handled = 0;
    // Starts with a value, so that the empty optional checked below must have come from the
    // handler.
    std::optional<RegionGrab> grabbed = RegionGrab {};
    // Drops the calls of the image capture, so that the "deactivate" checked below belongs to the
    // text request.
    rig.calls.clear();
    rig->selectRegion(OCRCaptureMode::scrolling, [&](std::optional<RegionGrab> grab) {
        grabbed = std::move(grab);
        ++handled;
    });
    ASSERT_TRUE(rig.settle());
    rig.overlay.last()->end(
        regionOutcome(OverlayPurpose::ocr(OCRCaptureMode::scrolling), rig.target(0), QRectF(0, 0, 300, 200)));
    ASSERT_TRUE(rig.settleScrolling());
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(grabbed);
    EXPECT_TRUE(rig.calls.contains(QStringLiteral("deactivate")));
}

// While a scrolling capture runs, an area capture, a text request and a timed capture are all
// turned away, and the running one still finishes with its image.
TEST(CaptureControllerScrollingTest, RunningCaptureKeepsOtherCapturesOutUntilStopped)
{
    ControllerRig rig;
    // The user scrolls by hand and has not pressed Esc yet.
    rig.scrollAuto = false;
    // The region lies on the screen with one pixel per point, so its 300 × 200 points match the
    // view of 300 × 200 pixels.
    rig.scrollPage = std::make_shared<FakeScrollPage>(
        ScrollPages::textPage(QSize(300, 900), 41), QSize(300, 200), false);
    // Each pass takes a moment, as a real grab does.
    rig.scrollPage->onTime
        = [](FakeScrollPage&, double) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    rig->start(CaptureMode::scrolling, std::nullopt);
    ASSERT_TRUE(rig.settle());
    rig.overlay.last()->end(
        regionOutcome(OverlayPurpose::image(CaptureMode::scrolling), rig.target(0), QRectF(0, 0, 300, 200)));
    // Must hold before the refusals are tested, since they depend on a capture that is still
    // running.
    ASSERT_TRUE(rig->isScrolling());
    // Without synthetic scrolling the pointer stays, and a toast says how to go on.
    EXPECT_TRUE(rig.calls.filter(QStringLiteral("pointer to")).isEmpty());
    EXPECT_TRUE(rig.calls.contains(QStringLiteral("toast Scroll the page yourself — or allow input to other "
                                                  "windows for auto scrolling |  | error | 6 s | Allow")));

    CaptureLogRecorder log;
    const size_t overlays = rig.overlay.sessions.size();
    rig->start(CaptureMode::area, std::nullopt);
    int refused = 0;
    // Adds 1 for an answer without a grab and 0 for one with it. A refused text request still has
    // to be answered, so the count must reach 1.
    rig->selectRegion(OCRCaptureMode::area, [&refused](std::optional<RegionGrab> grab) { refused += !grab; });
    rig->startTimed(3, std::nullopt);
    EXPECT_EQ(rig.overlay.sessions.size(), overlays);
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(rig->isCountingDown());
    // The whole list is compared, so the three refused requests together leave this one line,
    // which names scrolling as the reason.
    EXPECT_EQ(log.lines().filter(QStringLiteral("hotkey ignored")),
        QStringList { "hotkey ignored, busy: session false countdown false scroll true preparing false" });

    // The HUD's Stop ends it with what was stitched: here the region as it was.
    rig->currentScroll()->model->stop();
    ASSERT_TRUE(rig.settleScrolling());
    ASSERT_EQ(rig.shots.size(), 1);
    // Nobody scrolled, so the result is the top of the page, its first 200 rows. The page is built
    // again with the same arguments to compare against.
    EXPECT_EQ(ScrollPages::firstDifference(
                  rig.shots.first()->image, ScrollPages::textPage(QSize(300, 900), 41).copy(0, 0, 300, 200)),
        "");
}
