// Opening the overlay over frozen screens and acting on each kind of outcome it ends with.
#include "tests/KivCapture/support/ControllerTestRig.h"

#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Shot/ShotNames.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Case = OverlayOutcome::Kind::Case;

// Compares colour alone: alpha is dropped from the first image and forced to opaque in the second,
// so a crop with another alpha channel still matches. Images of different sizes are unequal, which
// also keeps the loops inside both.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // QImage::pixel() gives an ARGB value whatever the format of the image, so the two
            // images may be stored differently and still compare equal.
            if (qRgb(qRed(a.pixel(x, y)), qGreen(a.pixel(x, y)), qBlue(a.pixel(x, y)))
                != (b.pixel(x, y) | 0xFF000000u))
                return false;
        }
    }
    return true;
}

// Fixture for tests that open an overlay through the controller, end it by hand with a built
// outcome and then look at what the rig recorded: shots, calls, grabs and requests to the screen
// source. A test gets its own rig, but defaults and settings are shared by the whole process, so
// SetUp() brings back the ones these tests depend on.
class CaptureControllerOutcomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A stored area would outlive the test that wrote it and break the checks that nothing was
        // stored.
        UserDefaults::standard().remove(CaptureController::lastAreaKey);
        UserDefaults::standard().remove(CaptureController::lastOCRAreaKey);
        // The advanced style is the one that freezes the screens before the overlay opens; the
        // classic test switches it off, so it has to be set again here.
        AppSettings::shared().setSelectionStyle(SelectionStyle::advanced);
        AppSettings::shared().setCaptureWindowShadow(true);
        AppSettings::shared().setAfterCapture(AfterCapture::editor);
    }

    // Opens an overlay for the request and ends it with the outcome the test builds from its purpose.
    std::shared_ptr<OverlayDouble::Session> open(const std::function<void()>& request)
    {
        // The request starts the freeze, and settling lets it finish, so the returned session
        // already has its frozen images. The check is an EXPECT because gtest's ASSERT macros need
        // a function that returns void.
        request();
        EXPECT_TRUE(rig.settle());
        return rig.overlay.last();
    }

    // Builds on a cancel outcome, so the purpose and the other fields are filled in, and then
    // replaces the kind and the regions. A screen outcome has no regions here, so its test must
    // set the target itself.
    static OverlayOutcome outcome(
        const OverlayPurpose& purpose, OverlayOutcome::Kind kind, QList<OverlayOutcome::Region> regions = {})
    {
        OverlayOutcome result = OverlayOutcome::cancel(purpose);
        result.kind = kind;
        result.regions = regions;
        // The screen of the first region becomes the target. The check is needed because first()
        // must not be called on an empty list.
        if (!regions.isEmpty())
            result.target = regions.first().first;
        return result;
    }

    ControllerRig rig;
    // One entry for each answer of the handler, with an empty optional for a request that ended
    // without a grab. The size therefore tells how often the controller answered, and the entry
    // tells with what.
    QList<std::optional<RegionGrab>> grabs;
    CaptureController::RegionHandler handler = [this](std::optional<RegionGrab> grab) { grabs.append(grab); };
};

// Both screens must be frozen before the overlay opens. The first has one pixel per point, 1000 ×
// 600; the second is 800 × 600 points at two pixels per point, so its image is 1600 × 1200.
TEST_F(CaptureControllerOutcomeTest, FreezeInTimeOpensTheOverlayOverFrozenImages)
{
    const auto session = open([&] { rig->start(CaptureMode::area, ThenAction::copy); });
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->request.advanced);
    EXPECT_TRUE(session->frozenAtOpen);
    // These are ASSERTs because the lines below index the list and dereference the optional
    // images.
    ASSERT_EQ(session->request.targets.size(), 2);
    ASSERT_TRUE(session->request.targets[0].frozen);
    ASSERT_TRUE(session->request.targets[1].frozen);
    EXPECT_EQ(session->request.targets[0].frozen->size(), QSize(1000, 600));
    EXPECT_EQ(session->request.targets[1].frozen->size(), QSize(1600, 1200));
    EXPECT_TRUE(rig->hasSession());
    EXPECT_FALSE(rig->isPreparing());
}

// The held source keeps the freeze from finishing, and the rig's clock is moved by hand: at 0.49 s
// there is still no overlay, at 0.5 s it opens without images. Once the source is released, the
// images reach the session that is already open.
TEST_F(CaptureControllerOutcomeTest, SlowFreezeOpensAfterHalfASecondAndFillsTheOverlayLater)
{
    rig.source->hold();
    rig->start(CaptureMode::area, std::nullopt);
    EXPECT_TRUE(rig->isPreparing());
    rig.clock.advance(0.49);
    EXPECT_TRUE(rig.overlay.sessions.empty());
    rig.clock.advance(0.01);
    ASSERT_EQ(rig.overlay.sessions.size(), 1u);
    const auto session = rig.overlay.last();
    EXPECT_FALSE(rig->isPreparing());
    EXPECT_FALSE(session->frozenAtOpen);
    EXPECT_FALSE(session->request.targets[0].frozen);
    rig.source->release();
    // The images come in asynchronously, so the test has to wait for both. They are compared as a
    // set of display numbers because their order is not part of the rule.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return session->lateImages.size() == 2; }));
    EXPECT_EQ(
        QSet<quint32>(session->lateImages.begin(), session->lateImages.end()), (QSet<quint32> { 1, 2 }));
}

// The overlay opens by timeout while the source is still held, and is cancelled before any image
// exists. Images that arrive afterwards belong to an ended session and must not be handed to it.
TEST_F(CaptureControllerOutcomeTest, EndingTheOverlayBeforeTheFreezeDropsItsImages)
{
    rig.source->hold();
    rig->start(CaptureMode::area, std::nullopt);
    rig.clock.advance(0.5);
    const auto session = rig.overlay.last();
    session->end(OverlayOutcome::cancel(session->purpose()));
    EXPECT_FALSE(rig->isBusy());
    rig.source->release();
    const int captures = rig.source->captureCount();
    // The result is left unchecked on purpose: the call just gives late work up to 500 ms to show
    // up. Draining the main queue then runs deliveries already queued, without which the empty
    // list below would prove little.
    TestSupport::waitUntil(
        [&] { return rig.source->captureCount() > captures; }, std::chrono::milliseconds(500));
    TestSupport::drainMainQueue();
    EXPECT_TRUE(session->lateImages.isEmpty());
}

// When the freeze brings no images, the screen permission decides. Without it the overlay ends,
// the explainer is shown and the request is answered; with it the overlay stays open over the live
// screens.
TEST_F(CaptureControllerOutcomeTest, AFreezeWithoutImagesCancelsOnlyWithoutScreenAccess)
{
    struct Row {
        bool granted;
        bool cancelled;
    };
    for (const Row row : { Row { false, true }, Row { true, false } }) {
        SCOPED_TRACE(row.granted);
        // A rig for each row keeps the calls and sessions of one row out of the checks of the
        // next.
        ControllerRig local;
        local.source->setDisplaysFail(true);
        QList<std::optional<RegionGrab>> answers;
        local->selectRegion(
            OCRCaptureMode::area, [&](std::optional<RegionGrab> grab) { answers.append(grab); });
        // Access is lost while the screens are being frozen.
        const bool granted = row.granted;
        // The probe is replaced after the request has started, so the loss is met during the
        // freeze and not by a check at the start. The lambda holds a copy of the flag because the
        // probe may be called after this statement is done.
        ScreenPermission::setProbe({ [granted] { return granted; }, [] { return true; } });
        ASSERT_TRUE(local.settle());
        // A session exists in both rows: the cancelled one was opened too, and is told apart by
        // its ended flag.
        ASSERT_EQ(local.overlay.sessions.size(), 1u);
        EXPECT_EQ(local.overlay.last()->ended, row.cancelled);
        EXPECT_EQ(local.calls.contains(QStringLiteral("explainer")), row.cancelled);
        // In the granted row the overlay is still waiting for the user, so the handler must not
        // have been called yet.
        EXPECT_EQ(answers.size(), row.cancelled ? 1 : 0);
        EXPECT_EQ(local->hasSession(), !row.cancelled);
    }
}

TEST_F(CaptureControllerOutcomeTest, ClassicStyleOpensOverTheLiveScreensAndHidesTheWelcomeWindow)
{
    AppSettings::shared().setSelectionStyle(SelectionStyle::classic);
    // Taken before the start, so that an unchanged count shows that the classic overlay took no
    // picture of the screens.
    const int captures = rig.source->captureCount();
    rig->start(CaptureMode::area, std::nullopt);
    // No freeze and no wait: the overlay is there at once.
    ASSERT_EQ(rig.overlay.sessions.size(), 1u);
    EXPECT_FALSE(rig.overlay.last()->request.advanced);
    EXPECT_EQ(rig.source->captureCount(), captures);
    EXPECT_EQ(rig.calls, QStringList { "welcome hidden" });
    rig.overlay.last()->end(outcome(rig.overlay.last()->purpose(), OverlayOutcome::Kind::timed()));
    // The welcome window has to be back before anything else the timed outcome sets off, which is
    // why the first two calls are compared in order.
    EXPECT_EQ(rig.calls.first(2), (QStringList { "welcome hidden", "welcome restored" }));
    // The timed outcome left a countdown running, and the controller has to be free before it can
    // take the next request.
    rig->cancelCountdown();

    // A text grab freezes whatever the style.
    const auto session = open([&] { rig->selectRegion(OCRCaptureMode::area, handler); });
    EXPECT_TRUE(session->request.advanced);
    EXPECT_TRUE(session->frozenAtOpen);
}

// The region is relative to its screen, while the stored area and the shot use desktop points: the
// second screen starts at x = 1000, so (10, 20) becomes (1010, 20). An image capture uses the
// first region, so two regions still give one shot.
TEST_F(CaptureControllerOutcomeTest, ImageRegionBecomesAShotFromTheFrozenCropAndIsRemembered)
{
    struct Row {
        CaptureMode mode;
        const char* stored; // null: nothing stored
    };
    for (const Row row : { Row { CaptureMode::area, "{{1010, 20}, {30, 40}}" },
             Row { CaptureMode::append, "{{1010, 20}, {30, 40}}" },
             Row { CaptureMode::scrolling, nullptr } }) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        // Cleared for each row, or a scrolling row that stores nothing would find the area left by
        // the row before.
        UserDefaults::standard().remove(CaptureController::lastAreaKey);
        ControllerRig local;
        local->start(row.mode, std::nullopt);
        ASSERT_TRUE(local.settle());
        const auto session = local.overlay.last();
        const ScreenTarget target = local.frozenTarget(1);
        const ScreenTarget other = local.frozenTarget(0);
        // The recorder has to exist before the outcome is delivered, because the scrolling start
        // is logged while it is handled.
        CaptureLogRecorder log;
        session->end(outcome(session->purpose(), OverlayOutcome::Kind::region(),
            { { target, QRectF(10, 20, 30, 40) }, { other, QRectF(0, 0, 50, 50) } }));
        ASSERT_TRUE(local.settle());
        const std::optional<QString> stored
            = UserDefaults::standard().stringValue(CaptureController::lastAreaKey);
        if (!row.stored) {
            // A scrolling region stores nothing: it starts a scrolling capture of the region.
            EXPECT_FALSE(stored);
            EXPECT_TRUE(log.lines().filter(QStringLiteral("scroll start")).size() == 1);
            // Lets the scrolling capture run to its end before the row's rig is destroyed.
            EXPECT_TRUE(local.settleScrolling());
            continue;
        }
        EXPECT_EQ(stored, QString::fromLatin1(row.stored));
        ASSERT_EQ(local.shots.size(), 1);
        const ShotPtr shot = local.shots.first();
        EXPECT_EQ(shot->scale, 2.0);
        EXPECT_EQ(shot->sourceRect, QRectF(1010, 20, 30, 40));
        EXPECT_FALSE(shot->hasAlpha);
        EXPECT_EQ(shot->context.appName, "Front");
        // The crop is in pixels, two for each point: the region (10, 20, 30, 40) is (20, 40, 60,
        // 80) in the frozen image of 1600 × 1200.
        EXPECT_TRUE(samePixels(shot->image, ControllerRig::pattern(1600, 1200).copy(20, 40, 60, 80)));
    }
}

// The name comes from the window with the largest visible part of the selection, not from the
// frontmost one. The same rule is checked on the three ways to grab an area: a shot, a text grab
// and the repeat of the last area.
TEST_F(CaptureControllerOutcomeTest, AnAreaIsNamedAfterTheWindowThatShowsMostOfIt)
{
    // In front, a chat window over the top of the selection; behind it, the page the user selects.
    WindowInfo chat;
    chat.id = 5;
    chat.frame = QRectF(1000, 0, 300, 100);
    chat.owner = QStringLiteral("Chat");
    chat.title = QStringLiteral("Messages");
    WindowInfo browser;
    browser.id = 6;
    browser.frame = QRectF(1000, 0, 800, 600);
    browser.owner = QStringLiteral("Firefox");
    browser.bundleID = QStringLiteral("Navigator");
    browser.title = QStringLiteral("Page — Firefox");
    // The list runs from front to back. The browser also lies under the chat, but what the chat
    // covers does not count for it.
    rig.windows = { chat, browser };
    rig.frontmostPID = 99;
    rig.titleLookup = [](qint64, std::function<void(std::optional<QString>)> completion) {
        completion(QStringLiteral("Focused title"));
    };
    // 200 × 200 points from (1010, 20): 200 × 80 of them show the chat, 200 × 120 the page.
    const QRectF selection(10, 20, 200, 200);
    const auto expectPage = [](const ShotContext& context) {
        EXPECT_EQ(context.appName, "Firefox");
        EXPECT_EQ(context.bundleID, "Navigator");
        EXPECT_EQ(context.windowTitle, "Page — Firefox");
    };

    auto session = open([&] { rig->start(CaptureMode::area, std::nullopt); });
    session->end(
        outcome(session->purpose(), OverlayOutcome::Kind::region(), { { rig.frozenTarget(1), selection } }));
    ASSERT_TRUE(rig.settle());
    ASSERT_EQ(rig.shots.size(), 1);
    {
        SCOPED_TRACE("area shot");
        expectPage(rig.shots.last()->context);
    }

    session = open([&] { rig->selectRegion(OCRCaptureMode::area, handler); });
    session->end(
        outcome(session->purpose(), OverlayOutcome::Kind::region(), { { rig.frozenTarget(1), selection } }));
    // No settling is needed here, because the frozen crop is answered while the outcome is being
    // delivered.
    ASSERT_EQ(grabs.size(), 1);
    ASSERT_TRUE(grabs.last());
    {
        SCOPED_TRACE("text grab of an area");
        expectPage(grabs.last()->context);
    }

    // The last area again, grabbed live without the overlay.
    rig->start(CaptureMode::repeatLast, std::nullopt);
    ASSERT_TRUE(rig.settle());
    ASSERT_EQ(rig.shots.size(), 2);
    {
        SCOPED_TRACE("the last area again");
        expectPage(rig.shots.last()->context);
    }

    // Without the desktop's list nothing is known of the area: the focused window stays.
    rig.windows.clear();
    session = open([&] { rig->start(CaptureMode::area, std::nullopt); });
    session->end(
        outcome(session->purpose(), OverlayOutcome::Kind::region(), { { rig.frozenTarget(1), selection } }));
    ASSERT_TRUE(rig.settle());
    ASSERT_EQ(rig.shots.size(), 3);
    EXPECT_EQ(rig.shots.last()->context.appName, "Front");
    EXPECT_EQ(rig.shots.last()->context.windowTitle, "Focused title");
}

// The template is no finer than a second, so quick captures would get the same name without a
// number. Three in one second have the ordinals 1, 2 and 3; a shot that starts a new second begins
// at 1 again.
TEST_F(CaptureControllerOutcomeTest, ShotsOfOneSecondGetNamesOfTheirOwn)
{
    AppSettings::shared().setNameTemplate(QStringLiteral("Shot {yyyy}-{MM}-{dd} {HH}.{mm}.{ss}"));
    for (int i = 0; i < 3; ++i) {
        const auto session = open([&] { rig->start(CaptureMode::area, ThenAction::save); });
        OverlayOutcome screen = outcome(session->purpose(), OverlayOutcome::Kind::screen());
        // A frozen target lets the shot be made at once, which keeps the three captures close
        // together.
        screen.target = rig.frozenTarget(0);
        session->end(screen);
    }
    ASSERT_EQ(rig.shots.size(), 3);
    QSet<QString> names;
    for (qsizetype i = 0; i < rig.shots.size(); ++i) {
        const ShotPtr& shot = rig.shots[i];
        names.insert(ShotNames::templateName(*shot));
        if (i == 0)
            continue;
        // Captures a moment apart usually share their second; those that do are numbered in order.
        const ShotPtr& previous = rig.shots[i - 1];
        // The test cannot choose the second a capture falls in, so the expected ordinal is worked
        // out from the real dates.
        const bool sameSecond = previous->date.toSecsSinceEpoch() == shot->date.toSecsSinceEpoch();
        EXPECT_EQ(ShotNames::ordinal(*shot), sameSecond ? ShotNames::ordinal(*previous) + 1 : 1);
    }
    // A set drops duplicates, so three entries mean three different names.
    EXPECT_EQ(names.size(), 3) << "two shots of one second share a title";
}

// A text request takes all regions, also from different screens, and keeps their order. Scale and
// rectangle of the grab describe the first region, and the area is stored under the text key, not
// the one for images.
TEST_F(CaptureControllerOutcomeTest, TextRegionsAreAllCroppedInOrder)
{
    const auto session = open([&] { rig->selectRegion(OCRCaptureMode::table, handler); });
    OverlayOutcome result = outcome(session->purpose(), OverlayOutcome::Kind::region(),
        { { rig.frozenTarget(0), QRectF(5, 6, 10, 10) }, { rig.frozenTarget(1), QRectF(0, 0, 4, 4) },
            { rig.frozenTarget(0), QRectF(100, 100, 20, 10) } });
    result.keepImage = true;
    result.pasteDirectly = true;
    session->end(result);
    // All crops come from frozen images: answered before end() returns.
    ASSERT_EQ(grabs.size(), 1);
    ASSERT_TRUE(grabs.first());
    const RegionGrab& grab = *grabs.first();
    ASSERT_EQ(grab.images.size(), 3);
    EXPECT_EQ(grab.images[0].size(), QSize(10, 10));
    // The second region lies on the screen with two pixels per point, so 4 × 4 points become 8 × 8
    // pixels, while the grab's scale remains that of the first.
    EXPECT_EQ(grab.images[1].size(), QSize(8, 8));
    EXPECT_TRUE(samePixels(grab.images[2], ControllerRig::pattern(1000, 600).copy(100, 100, 20, 10)));
    EXPECT_EQ(grab.scale, 1.0);
    EXPECT_EQ(grab.rect, QRectF(5, 6, 10, 10));
    EXPECT_EQ(grab.mode, OCRCaptureMode::table);
    EXPECT_TRUE(grab.keepImage);
    EXPECT_TRUE(grab.pasteDirectly);
    EXPECT_EQ(UserDefaults::standard().stringValue(CaptureController::lastOCRAreaKey), "{{5, 6}, {10, 10}}");
    EXPECT_FALSE(UserDefaults::standard().stringValue(CaptureController::lastAreaKey));
}

// Mixes one usable frozen crop with two regions that need a live grab. Live images arrive later
// than crops, so the answer has to wait for them and still list the images in the order of the
// regions.
TEST_F(CaptureControllerOutcomeTest, RegionsWithoutACropAreGrabbedLiveInOrder)
{
    const auto session = open([&] { rig->selectRegion(OCRCaptureMode::area, handler); });
    ScreenTarget live = rig.target(1); // no frozen image for this screen
    session->end(outcome(session->purpose(), OverlayOutcome::Kind::region(),
        { { rig.frozenTarget(0), QRectF(10.3, 10, 0.45, 20) }, // the crop rounds to no pixel: grabbed live
            { live, QRectF(0, 0, 10, 10) }, { rig.frozenTarget(0), QRectF(0, 0, 5, 5) } }));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return grabs.size() == 1; }));
    ASSERT_TRUE(grabs.first());
    const QList<QImage>& images = grabs.first()->images;
    ASSERT_EQ(images.size(), 3);
    // The live picture of a display is one plain colour and the frozen one a pattern, so the
    // colour shows which of the two the region came from.
    EXPECT_EQ(images[1].pixel(2, 2), EngineScreenSourceDouble::colorOf(2).rgb());
    EXPECT_EQ(images[1].size(), QSize(20, 20));
    EXPECT_TRUE(samePixels(images[2], ControllerRig::pattern(1000, 600).copy(0, 0, 5, 5)));
    // The narrow region still gives an image, one pixel wide and of full height.
    EXPECT_EQ(images[0].size(), QSize(1, 20));
}

TEST_F(CaptureControllerOutcomeTest, ScreenTimedImageAreaAndRepeatOutcomes)
{
    // Whole screen from its frozen image.
    auto session = open([&] { rig->start(CaptureMode::area, ThenAction::save); });
    OverlayOutcome screen = outcome(session->purpose(), OverlayOutcome::Kind::screen());
    screen.target = rig.frozenTarget(1);
    session->end(screen);
    // Checked without settling: with a frozen image the shot is there when end() returns.
    ASSERT_EQ(rig.shots.size(), 1);
    EXPECT_EQ(rig.shots.last()->sourceRect, QRectF(1000, 0, 800, 600));
    EXPECT_EQ(rig.shots.last()->scale, 2.0);
    EXPECT_EQ(rig.calls.last(), "captureFinished save");

    // Without a frozen image the screen is grabbed live; without a target nothing happens.
    session = open([&] { rig->start(CaptureMode::area, std::nullopt); });
    // The outcome of the first session is used again, now with a target that has no frozen image.
    screen.target = rig.target(0);
    screen.then = ThenAction::copy; // the outcome's follow-up wins
    session->end(screen);
    // A live grab takes time, and the controller counts as preparing until it is done.
    EXPECT_TRUE(rig->isPreparing());
    ASSERT_TRUE(rig.settle());
    ASSERT_EQ(rig.shots.size(), 2);
    EXPECT_EQ(rig.shots.last()->image.pixel(0, 0), EngineScreenSourceDouble::colorOf(1).rgb());
    EXPECT_EQ(rig.calls.last(), "captureFinished copy");
    session = open([&] { rig->start(CaptureMode::area, std::nullopt); });
    session->end(outcome(session->purpose(), OverlayOutcome::Kind::screen()));
    EXPECT_EQ(rig.shots.size(), 2);
    EXPECT_FALSE(rig->isBusy());

    // The timer pill of a text overlay answers the text request and starts a countdown.
    AppSettings::shared().setTimerSeconds(2);
    session = open([&] { rig->selectRegion(OCRCaptureMode::area, handler); });
    session->end(outcome(session->purpose(), OverlayOutcome::Kind::timed()));
    EXPECT_EQ(grabs.size(), 1);
    EXPECT_TRUE(rig->isCountingDown());
    EXPECT_EQ(rig.calls.last(), "countdown 2");
    rig->cancelCountdown();

    // The image-area pill turns a text grab into an area capture.
    session = open([&] { rig->selectRegion(OCRCaptureMode::area, handler); });
    session->end(outcome(session->purpose(), OverlayOutcome::Kind::imageArea()));
    // The text request is answered, without a grab, before the area overlay opens. Its handler is
    // then finished with, and cancelling the new overlay adds no answer.
    EXPECT_EQ(grabs.size(), 2);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.overlay.last()->request.purpose, OverlayPurpose::image(CaptureMode::area));
    rig.overlay.last()->end(OverlayOutcome::cancel(rig.overlay.last()->purpose()));
    EXPECT_FALSE(grabs.last());
}

// Covers the context of the shot and the shadow. The window's owner replaces the app name, while
// its empty bundle and title leave the values of the frontmost app in place.
TEST_F(CaptureControllerOutcomeTest, PickedWindowIsGrabbedWithItsOwnContext)
{
    WindowInfo window;
    window.id = 77;
    window.frame = QRectF(100, 100, 400, 300);
    window.owner = QStringLiteral("Editor");
    window.title = QString(); // empty: the looked-up title stays

    rig.frontmostPID = 99;
    rig.titleLookup = [](qint64, std::function<void(std::optional<QString>)> completion) {
        completion(QStringLiteral("Focused title"));
    };
    struct Row {
        bool shadowSetting;
        bool invert;
        bool shadowRequested;
    };
    // Inverting flips the setting: on and not inverted gives a shadow, on and inverted gives none,
    // off and inverted gives one.
    for (const Row row :
        { Row { true, false, true }, Row { true, true, false }, Row { false, true, true } }) {
        SCOPED_TRACE(row.invert);
        AppSettings::shared().setCaptureWindowShadow(row.shadowSetting);
        const auto session = open([&] { rig->start(CaptureMode::window, std::nullopt); });
        EXPECT_TRUE(session->request.windowMode);
        OverlayOutcome picked = outcome(session->purpose(), OverlayOutcome::Kind::window(window));
        picked.invertShadow = row.invert;
        session->end(picked);
        ASSERT_TRUE(rig.settle());
        const ShotPtr shot = rig.shots.last();
        EXPECT_EQ(shot->context.appName, "Editor");
        EXPECT_EQ(shot->context.bundleID, "front");
        EXPECT_EQ(shot->context.windowTitle, "Focused title");
        // The source rectangle stays the window's frame in each row, even when the shadow makes
        // the image larger.
        EXPECT_EQ(shot->sourceRect, QRectF(100, 100, 400, 300));
        EXPECT_EQ(shot->hasAlpha, row.shadowRequested);
        const CaptureRequest request = rig.source->captureCalls().back().front();
        EXPECT_EQ(request.filter.windowID, 77u);
        // Without a shadow the width is the window's own, 400 points at one pixel each; with it
        // the request grows to 640.
        EXPECT_EQ(request.configuration.width, row.shadowRequested ? 640 : 400);
    }

    // A text grab of a window never has a shadow and answers with the window's image.
    const auto session = open([&] { rig->selectRegion(OCRCaptureMode::window, handler); });
    OverlayOutcome picked = outcome(session->purpose(), OverlayOutcome::Kind::window(window));
    // The setting is still off from the last row, so inverting would ask for a shadow in a shot.
    // The width of 400 below shows that a text grab ignores it.
    picked.invertShadow = true;
    session->end(picked);
    ASSERT_TRUE(rig.settle());
    ASSERT_EQ(grabs.size(), 1);
    ASSERT_TRUE(grabs.first());
    EXPECT_EQ(grabs.first()->mode, OCRCaptureMode::window);
    EXPECT_EQ(grabs.first()->rect, QRectF(100, 100, 400, 300));
    EXPECT_EQ(rig.source->captureCalls().back().front().configuration.width, 400);
}

// The window lies at (5000, 5000), off the one display of 1000 × 600, and its own scale is 0, so
// neither gives a usable scale. The fallback is 2: 100 points become 200 pixels, in sRGB.
TEST_F(CaptureControllerOutcomeTest, WindowOnNoScreenUsesTheFallbackScale)
{
    ShareableContent content;
    content.displays = { EngineScreenSourceDouble::display(1, QRectF(0, 0, 1000, 600)) };
    ContentWindow far = EngineScreenSourceDouble::window(88, QRectF(5000, 5000, 100, 50), 4242);
    far.pointPixelScale = 0;
    content.windows = { far };
    rig.source->setContent(content);
    // With a shadow the width would be more than the scaled window, and the scale could not be
    // read from it.
    AppSettings::shared().setCaptureWindowShadow(false);
    WindowInfo window;
    window.id = 88;
    window.frame = QRectF(5000, 5000, 100, 50);
    const auto session = open([&] { rig->start(CaptureMode::window, std::nullopt); });
    session->end(outcome(session->purpose(), OverlayOutcome::Kind::window(window)));
    ASSERT_TRUE(rig.settle());
    const CaptureRequest request = rig.source->captureCalls().back().front();
    EXPECT_EQ(request.configuration.width, 200);
    EXPECT_EQ(request.configuration.colorSpaceName, kColorSpaceSRGB);
}

TEST_F(CaptureControllerOutcomeTest, CancelGivesTheFocusBackUnlessAWindowOfOursHadIt)
{
    struct Row {
        bool keyWindow;
        bool active;
        bool deactivates;
    };
    // Focus is given back in one case: the app is active and none of its windows was key. An app
    // that is not active has no focus to give.
    for (const Row row :
        { Row { false, true, true }, Row { true, true, false }, Row { false, false, false } }) {
        SCOPED_TRACE(testing::Message() << row.keyWindow << row.active);
        // The rig is shared by the rows, so a "deactivate" of the first row would otherwise be
        // found in the later ones.
        rig.calls.clear();
        grabs.clear();
        rig.keyWindow = row.keyWindow;
        rig.active = row.active;
        const auto session = open([&] { rig->selectRegion(OCRCaptureMode::area, handler); });
        session->end(OverlayOutcome::cancel(session->purpose()));
        EXPECT_EQ(rig.calls.contains(QStringLiteral("deactivate")), row.deactivates);
        ASSERT_EQ(grabs.size(), 1);
        EXPECT_FALSE(grabs.first());
        EXPECT_FALSE(rig->isBusy());
    }
}

// With no screens to cover, the session is created and has ended by the time selectRegion()
// returns, hence no settling. The handler must still be answered, once and without a grab, or its
// caller would wait for ever.
TEST_F(CaptureControllerOutcomeTest, AnOverlayWithoutScreensEndsAtOnce)
{
    rig.targets.clear();
    rig->selectRegion(OCRCaptureMode::area, handler);
    ASSERT_EQ(rig.overlay.sessions.size(), 1u);
    EXPECT_TRUE(rig.overlay.last()->ended);
    EXPECT_FALSE(rig->isBusy());
    ASSERT_EQ(grabs.size(), 1);
    EXPECT_FALSE(grabs.first());
}

} // namespace
