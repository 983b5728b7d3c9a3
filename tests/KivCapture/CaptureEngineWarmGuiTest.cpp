// The engine's content cache and warm state against a scripted screen source and a clock of the
// test's own: what each warm-up, refresh and screen change fetches, grabs and keeps.
#include "KivCapture/CaptureEngine.h"

#include "TestSupport.h"
#include "tests/KivCapture/support/EngineScreenSourceDouble.h"

#include "KivKit/Screen/ScreenPermission.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Double = EngineScreenSourceDouble;

// applicationPid() is static and needs no application object, so it can be read here during static
// initialisation, before a QGuiApplication exists.
const qint64 ownPID = QCoreApplication::applicationPid();

// The offscreen platform's one screen, as the engine's warm-up finds it.
quint32 firstDisplayID()
{
    // value(0) on an empty list gives a default-constructed target instead of reading out of
    // bounds, so a missing screen shows up as a failed expectation.
    return ScreenTarget::all().value(0).displayID;
}

ShareableContent contentWith(QList<ContentApplication> applications, QList<ContentWindow> windows = {})
{
    ShareableContent content;
    // The id is the real screen's, so that this display can be matched with a ScreenTarget. The
    // 800 x 600 frame is fixed and need not be the screen's size.
    content.displays = { Double::display(firstDisplayID(), QRectF(0, 0, 800, 600)) };
    content.applications = std::move(applications);
    content.windows = std::move(windows);
    return content;
}

// Each test gets a fresh engine over a scripted source. The engine is declared last so that the
// fixture lets go of it first, before the clock and the permission flag that the lambdas reach
// through this.
class CaptureEngineWarmGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The probe reads granted on each call, so a test can withdraw the permission after SetUp
        // has run.
        ScreenPermission::setProbe({ [this] { return granted; }, [] { return true; } });
        // Our own application is listed without a window, and the one window, 10, belongs to
        // process 4242. The cache should thus end up with one own entry and one window.
        source->setContent(contentWith({ Double::application(ownPID, "Vantle") },
            { Double::window(10, QRectF(0, 0, 300, 200), 4242, QStringLiteral("Other")) }));
        engine = CaptureEngine::create(source, [this] { return now.load(); });
    }
    void TearDown() override { ScreenPermission::resetProbe(); }

    // Lets background work that should not happen have its chance to.
    static void settle()
    {
        // The condition never holds, so the wait lasts the full 150 ms. Expectations that
        // something did not happen come after it; checked at once, they could pass before the
        // background work had started.
        TestSupport::waitUntil([] { return false; }, 150ms);
    }

    bool granted = true;
    // Atomic because the engine may read the clock from background work while the test's thread
    // moves it.
    std::atomic<double> now { 100 };
    std::shared_ptr<Double> source = std::make_shared<Double>();
    std::shared_ptr<CaptureEngine> engine;
};

TEST_F(CaptureEngineWarmGuiTest, FirstWarmUpGrabsTheFirstScreenOnceLaterOnesOnlyRefresh)
{
    ASSERT_FALSE(QGuiApplication::screens().isEmpty());
    engine->warm(false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return source->captureCount() == 1; }));
    // The first request of the first capture call: the warm-up grab, whose image is thrown away.
    const CaptureRequest request = source->captureCalls()[0][0];
    EXPECT_TRUE(request.throwAway);
    EXPECT_EQ(request.filter.displayID, firstDisplayID());
    const QSize screen = QGuiApplication::screens().first()->geometry().size();
    EXPECT_EQ(QSize(request.configuration.width, request.configuration.height), screen);
    EXPECT_EQ(request.filter.excludedApplications, QList<qint64>({ ownPID }));
    const CaptureEngine::CacheState state = engine->cacheState();
    EXPECT_TRUE(state.warmedCapture);
    EXPECT_EQ(state.lastContentAt, std::optional<double>(100));
    EXPECT_EQ(state.ownApps, QList<qint64>({ ownPID }));
    EXPECT_EQ(state.windows.size(), 1);

    source->clearRecords();
    engine->warm(false);
    // The wait is for the fetch, which proves that the second warm-up ran. Only then does settling
    // give an unwanted grab its chance.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return source->fetchCount() == 1; }));
    settle();
    EXPECT_EQ(source->captureCount(), 0);

    // Passing true asks for the grab again although warmedCapture is already set.
    engine->warm(true);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return source->captureCount() == 1; }));
}

TEST_F(CaptureEngineWarmGuiTest, WarmUpWithoutPermissionDoesNothing)
{
    granted = false;
    engine->warm(true);
    // A threshold of 0 on an engine without content would otherwise call for a refresh, so the
    // missing permission is all that holds it back.
    engine->rewarmIfStale(0);
    settle();
    EXPECT_EQ(source->fetchCount(), 0);
    EXPECT_FALSE(engine->cacheState().warmedCapture);
}

TEST_F(CaptureEngineWarmGuiTest, WarmUpFillsOwnEntriesFromAllWindowsWhenTheScreenListsNone)
{
    // The application has no window on screen: only the all-windows content lists it.
    source->setContent(contentWith({ Double::application(4242, "Other") }));
    // Two entries share our process id, to show that own entries are kept one by one and not
    // merged by id.
    source->setAllWindowsContent(
        contentWith({ Double::application(ownPID, "Vantle"), Double::application(ownPID, "Vantle helper") }));
    engine->warm(false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return source->captureCount() == 1; }));
    // The order matters: the first fetch (true) gets the on-screen content, and only because that
    // lacks our process does a second one (false) ask for all windows.
    EXPECT_EQ(source->fetchArguments(), QList<bool>({ true, false }));
    EXPECT_EQ(engine->cacheState().ownApps, QList<qint64>({ ownPID, ownPID }));

    // Known entries are never fetched again, and a content without them keeps them.
    source->clearRecords();
    engine->loadOwnApps();
    EXPECT_EQ(source->fetchCount(), 0);
    engine->applyContent(contentWith({ Double::application(4242, "Other") }));
    EXPECT_EQ(engine->cacheState().ownApps.size(), 2);
}

TEST_F(CaptureEngineWarmGuiTest, RewarmRefreshesOnlyAStaleCache)
{
    struct Row {
        const char* name;
        std::optional<double> appliedAgo;
        double threshold;
        bool expectRefresh;
    };
    // The threshold itself counts as stale. Content applied at 980 is 20 old at 1000 and gets
    // refreshed, while content applied at 995 is 5 old and stays.
    const Row rows[] = {
        { "fresh", 5, 20, false },
        { "stale", 25, 20, true },
        { "exactly the threshold", 20, 20, true },
        { "no content", std::nullopt, 20, true },
        { "threshold 0", 0, 0, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new engine for each row, so that no content time is carried over; the "no content" row
        // depends on that.
        engine = CaptureEngine::create(source, [this] { return now.load(); });
        if (row.appliedAgo) {
            // The clock is set back for the moment of applying, which stamps the content with the
            // older time: 1000 - 25 = 975 for the stale row.
            now = 1000 - *row.appliedAgo;
            engine->applyContent(contentWith({}));
        }
        now = 1000;
        source->clearRecords();
        engine->rewarmIfStale(row.threshold);
        if (row.expectRefresh) {
            EXPECT_TRUE(TestSupport::waitUntil([&] { return engine->cacheState().lastContentAt == 1000.0; }));
        } else {
            settle();
            EXPECT_EQ(source->fetchCount(), 0);
        }
        EXPECT_EQ(source->captureCount(), 0);
    }
}

TEST_F(CaptureEngineWarmGuiTest, RefreshServesTheCacheOnlyWhileYoungerThanMaxAge)
{
    engine->applyContent(contentWith({}));
    struct Row {
        double age;
        bool fetched;
    };
    // The age limit is exclusive. With a limit of 2, content aged 1.5 is served from the cache and
    // content aged exactly 2.0 is fetched anew. Both ages are exact in binary, so the boundary is
    // not blurred by rounding.
    for (const Row row : { Row { 1.5, false }, Row { 2.0, true } }) {
        SCOPED_TRACE(row.age);
        engine->applyContent(contentWith({}));
        const double appliedAt = now;
        now = appliedAt + row.age;
        source->clearRecords();
        ASSERT_TRUE(engine->refresh(2).has_value());
        EXPECT_EQ(source->fetchCount(), row.fetched ? 1 : 0);
        // A fetch stamps the cache with the present time; serving from the cache must leave the
        // old stamp, or content would never grow stale.
        EXPECT_EQ(*engine->cacheState().lastContentAt, row.fetched ? now.load() : appliedAt);
    }

    // A failing fetch is reported and leaves the cache as it was.
    now = now + 10;
    // The content is now 10 old against a limit of 2, so refresh has to try the failing fetch and
    // cannot answer from the cache.
    const auto before = engine->cacheState().lastContentAt;
    source->setFetchFails(true);
    EXPECT_FALSE(engine->refresh(2).has_value());
    EXPECT_EQ(engine->cacheState().lastContentAt, before);
}

TEST_F(CaptureEngineWarmGuiTest, ApplyingAContentReplacesDisplaysAndWindowsTogether)
{
    // Window 21 is our own and must be left out of the window list. It does not make an own entry
    // either: those come from the applications, and only 4242 is listed there.
    ShareableContent content = contentWith({ Double::application(4242, "Other") },
        { Double::window(20, QRectF(0, 0, 300, 200), 4242),
            Double::window(21, QRectF(0, 0, 300, 200), ownPID) });
    // Two displays that report the same id: the first stays.
    content.displays = { Double::display(7, QRectF(0, 0, 800, 600)),
        Double::display(7, QRectF(800, 0, 10, 10)), Double::display(8, QRectF(0, 600, 800, 600)) };
    engine->applyContent(content);
    const CaptureEngine::CacheState state = engine->cacheState();
    EXPECT_EQ(state.displayIDs, QList<quint32>({ 7, 8 }));
    ASSERT_EQ(state.windows.size(), 1);
    EXPECT_EQ(state.windows[0].id, 20u);
    EXPECT_TRUE(state.ownApps.isEmpty());
}

TEST_F(CaptureEngineWarmGuiTest, AScreenChangeDropsOnlyTheContentAndRefreshesWithoutAGrab)
{
    engine->warm(false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return source->captureCount() == 1; }));
    int handled = 0;
    engine->setScreenChangeHandler([&] { ++handled; });
    source->clearRecords();
    source->setFetchFails(true); // so that the background refresh cannot bring the content back

    engine->invalidate();

    // Only the content's time is cleared. The displays and windows stay readable until a fetch
    // replaces them, and the handler has already run by the time invalidate returns.
    const CaptureEngine::CacheState state = engine->cacheState();
    EXPECT_FALSE(state.lastContentAt.has_value());
    EXPECT_FALSE(state.displayIDs.isEmpty());
    EXPECT_EQ(state.windows.size(), 1);
    EXPECT_TRUE(state.warmedCapture);
    EXPECT_EQ(handled, 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return source->fetchCount() == 1; }));
    settle();
    EXPECT_EQ(source->captureCount(), 0);

    // The next refresh fetches whatever its age limit.
    source->setFetchFails(false);
    source->clearRecords();
    // Any dated content would be young enough for this limit, so the fetch shows that a missing
    // time counts as too old.
    engine->refresh(1e9);
    EXPECT_EQ(source->fetchCount(), 1);
}

TEST_F(CaptureEngineWarmGuiTest, WindowListArrivesOnTheMainQueue)
{
    std::optional<QList<WindowInfo>> delivered;
    bool onMain = false;
    const auto receive = [&](QList<WindowInfo> windows) {
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        delivered = windows;
    };

    engine->listWindows(receive);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return delivered.has_value(); }));
    EXPECT_TRUE(onMain);
    ASSERT_EQ(delivered->size(), 1);
    EXPECT_EQ(delivered->first().title, std::optional<QString>(QStringLiteral("Other")));

    // A failing fetch delivers the list cached before.
    now = now + 5;
    source->setFetchFails(true);
    delivered.reset();
    engine->listWindows(receive);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return delivered.has_value(); }));
    EXPECT_EQ(delivered->size(), 1);

    // An engine that is gone by the time the list is read delivers an empty list.
    source->setFetchFails(false);
    std::atomic<bool> released { false };
    // The hook holds the fetch open until released is set, so that the engine is surely gone
    // before the fetch can return.
    source->setFetchHook([&] {
        while (!released.load())
            QThread::msleep(1);
    });
    delivered.reset();
    // Taken before the reset, to check later that the pending work did not keep the engine alive.
    const std::weak_ptr<CaptureEngine> weak = engine;
    engine->listWindows(receive);
    engine.reset();
    released = true;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return delivered.has_value(); }));
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(delivered->isEmpty());
    // The hook refers to the local released, and the source outlives this function, so it must be
    // removed here.
    source->setFetchHook({});
}

TEST_F(CaptureEngineWarmGuiTest, AsynchronousGrabsCompleteOnTheMainQueue)
{
    // Fills the cache straight from the source, so that window 10 is known before it is grabbed
    // below.
    engine->applyContent(source->fetchContent(true).value());
    const QList<ScreenTarget> targets = ScreenTarget::all();
    ASSERT_FALSE(targets.isEmpty());
    std::optional<FrozenImages> frozen;
    engine->freeze(targets, true, {}, [&](FrozenImages images) { frozen = images; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return frozen.has_value(); }));
    EXPECT_TRUE(frozen->contains(targets[0].displayID));

    // The outer optional tells whether the callback has run, the inner one whether the grab gave
    // an image. A failed grab therefore ends the wait and fails the expectation instead of timing
    // out.
    std::optional<std::optional<QImage>> region;
    engine->grabRegion(
        targets[0], QRectF(0, 0, 10, 10), [&](std::optional<QImage> image) { region = image; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return region.has_value(); }));
    EXPECT_TRUE(region->has_value());

    std::optional<WindowGrabResult> window;
    engine->grabWindow(10, false, kColorSpaceSRGB, 1, [&](WindowGrabResult result) { window = result; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.has_value(); }));
    EXPECT_TRUE(window->grab.has_value());
}

} // namespace
