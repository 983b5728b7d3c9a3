// The engine's grabs against a scripted screen source: when they fetch, what they ask the source
// for (sizes, source rectangles, filters), their retry, and what they make of the answers.
#include "KivCapture/CaptureEngine.h"

#include "tests/KivCapture/support/EngineScreenSourceDouble.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using Double = EngineScreenSourceDouble;

// The engine under test is called through its blocking grabs and gets its content and images from
// the double, which records each request. The application carrying this process id in the scripted
// content is the one the engine has to treat as its own, so the exclusion filters are compared
// with it.
const qint64 ownPID = QCoreApplication::applicationPid();

// Collects the lines of the capture log while it lives.
class CaptureLog {
public:
    // Sets the pointer before installing the handler, so the first message already finds its
    // collector. Only one instance may live at a time, because the static pointer holds just one.
    CaptureLog()
    {
        current = this;
        previous = qInstallMessageHandler(&CaptureLog::handle);
    }
    // Undoes the constructor in reverse: the former handler is back in place before the pointer is
    // cleared.
    ~CaptureLog()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    // Hands out a copy made under the lock, so a test can go through it while another thread still
    // logs.
    QStringList lines() const
    {
        QMutexLocker lock(&mutex);
        return collected;
    }

private:
    // Qt calls this for every message of the process. Those of other categories are dropped, not
    // passed on to the previous handler, so they don't show up while a collector lives.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (current && context.category && QByteArray(context.category) == "app.vantle.capture") {
            QMutexLocker lock(&current->mutex);
            current->collected.append(message);
        }
    }
    static inline CaptureLog* current = nullptr;
    QtMessageHandler previous = nullptr;
    // Mutable so that the const lines() can lock it.
    mutable QMutex mutex;
    QStringList collected;
};

// At the default scale of 1, points and pixels are the same; tests about rounding pass 2.
ScreenTarget target(quint32 id, const QRectF& frame, double scale = 1)
{
    return ScreenTarget::make(nullptr, id, frame, scale, 1080);
}

// The displays differ in size and lie side by side, so a mix-up of the two shows in the requested
// width and height. Window 501 belongs to another program and window 777 to this process.
ShareableContent twoDisplays()
{
    ShareableContent content;
    content.displays
        = { Double::display(1, QRectF(0, 0, 1920, 1080)), Double::display(2, QRectF(1920, 0, 1280, 1024)) };
    content.applications = { Double::application(4242, "Other"), Double::application(ownPID, "Vantle") };
    content.windows = { Double::window(501, QRectF(100, 100, 800, 600), 4242, QStringLiteral("Doc")),
        Double::window(777, QRectF(50, 50, 400, 300), ownPID, QStringLiteral("Editor")) };
    return content;
}

class CaptureEngineGrabsTest : public ::testing::Test {
protected:
    // Also called by a test for each of its rows, to start over with a new engine on the same
    // source. The source keeps its records, so such a row has to clear them as well.
    void SetUp() override
    {
        source->setContent(twoDisplays());
        // The engine reads its time from the fixture's field, so a test ages the cache by adding
        // to it.
        engine = CaptureEngine::create(source, [this] { return now; });
    }

    // The cache as it is after a warm-up: both displays and the own entries known.
    void warmCache()
    {
        // Hands the content to the engine directly, without a fetch; clearing the records
        // afterwards makes later counts start at zero.
        engine->applyContent(twoDisplays());
        source->clearRecords();
    }

    std::shared_ptr<Double> source = std::make_shared<Double>();
    double now = 5000;
    std::shared_ptr<CaptureEngine> engine;
    // Display n sits at index n − 1, which the lookup by id in the freeze test relies on.
    const QList<ScreenTarget> both { target(1, QRectF(0, 0, 1920, 1080)),
        target(2, QRectF(1920, 0, 1280, 1024)) };
};

TEST_F(CaptureEngineGrabsTest, FreezeFetchesFirstOnlyWhenTheCacheLacksWhatItNeeds)
{
    struct Row {
        const char* name;
        bool warm;
        bool excludeOwn;
        QSet<quint32> keep;
        QList<quint32> targets;
        // The blocking fetch's line, or empty for no fetch.
        QString fetchLine;
    };
    // Each row isolates one reason to fetch. The row with unknown own entries has no targets, so a
    // missing display can't be the cause; the row with a missing display doesn't exclude own
    // windows, so unknown own entries can't be.
    const Row rows[] = {
        { "warm cache", true, true, {}, { 1, 2 }, "" },
        { "own entries unknown", false, true, {}, {}, "kept window missing: false" },
        { "own entries unknown but not excluded, no targets", false, false, {}, {}, "" },
        { "display missing", false, false, {}, { 1 }, "kept window missing: false" },
        { "kept window missing", true, true, { 999 }, { 1 }, "kept window missing: true" },
        { "kept window known", true, true, { 777 }, { 1 }, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Source and engine are new for each row, so the cache is empty unless the row warms it.
        source = std::make_shared<Double>();
        source->setContent(twoDisplays());
        engine = CaptureEngine::create(source, [this] { return now; });
        if (row.warm)
            warmCache();
        QList<ScreenTarget> targets;
        for (quint32 id : row.targets)
            targets.append(both[int(id) - 1]);

        // Starts collecting after the warm-up, so that the lines are those of the freeze alone.
        CaptureLog log;
        const FrozenImages images = engine->freezeNow(targets, row.excludeOwn, row.keep);
        const QStringList lines = log.lines();

        EXPECT_EQ(images.size(), row.targets.size());
        // Each display has its own colour in the double, so this shows that every image is filed
        // under the right id.
        for (quint32 id : row.targets)
            EXPECT_EQ(images.value(id).pixel(0, 0), Double::colorOf(id).rgb());
        // The grab is logged in each case; a blocking fetch adds its line before it.
        ASSERT_EQ(lines.size(), row.fetchLine.isEmpty() ? 1 : 2);
        EXPECT_EQ(source->fetchCount(), row.fetchLine.isEmpty() ? 0 : 1);
        if (!row.fetchLine.isEmpty()) {
            // The measured time in the middle varies, so only the text on both sides of it is
            // checked.
            EXPECT_TRUE(lines[0].startsWith("freeze: blocking window-list fetch ")) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].endsWith(" ms (" + row.fetchLine + ")")) << lines[0].toStdString();
        }
        EXPECT_TRUE(lines.last().startsWith("freeze: grab ")) << lines.last().toStdString();
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" ms for %1 display(s)").arg(row.targets.size())))
            << lines.last().toStdString();
    }
}

TEST_F(CaptureEngineGrabsTest, FreezeAsksForEveryDisplayAtOnceWithTheRightFilters)
{
    warmCache();
    // Excluding own windows but keeping one of them visible.
    engine->freezeNow(both, true, { 777 });
    // A full-screen capture that shows the application's windows.
    engine->freezeNow(both, false, { 777 });

    const auto calls = source->captureCalls();
    // Two freezes give two calls, each holding the requests for both displays: the displays are
    // grabbed together, not one after the other.
    ASSERT_EQ(calls.size(), 2u);
    for (size_t call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        ASSERT_EQ(calls[call].size(), 2u);
        // What the two freezes have in common is checked on the second display; their different
        // filters are checked on the first one below.
        const CaptureRequest& second = calls[call][1];
        EXPECT_EQ(second.filter.kind, CaptureFilter::Kind::display);
        EXPECT_EQ(second.filter.displayID, 2u);
        EXPECT_EQ(second.configuration.width, 1280);
        EXPECT_EQ(second.configuration.height, 1024);
        EXPECT_FALSE(second.configuration.showsCursor);
        EXPECT_EQ(second.configuration.captureResolution, 1);
        EXPECT_EQ(second.configuration.colorSpaceName, kColorSpaceSRGB);
        EXPECT_FALSE(second.configuration.sourceRect.has_value());
        EXPECT_FALSE(second.throwAway);
    }
    // Window 777 belongs to the excluded application, so it stays visible only by being named as
    // an exception.
    EXPECT_EQ(calls[0][0].filter.excludedApplications, QList<qint64>({ ownPID }));
    EXPECT_EQ(calls[0][0].filter.exceptingWindows, QList<quint32>({ 777 }));
    // With no application excluded there is nothing to except from, so the kept window doesn't
    // appear in the filter.
    EXPECT_TRUE(calls[1][0].filter.excludedApplications.isEmpty());
    EXPECT_TRUE(calls[1][0].filter.exceptingWindows.isEmpty());
}

TEST_F(CaptureEngineGrabsTest, WholeDisplaySizesRoundHalvesAwayFromZero)
{
    warmCache();
    const ScreenTarget odd = target(1, QRectF(0, 0, 100.25, 50.75), 2); // 200.5 × 101.5 pixels
    engine->freezeNow({ odd }, false, {});
    const auto calls = source->captureCalls();
    ASSERT_EQ(calls.size(), 1u);
    // 200.5 becomes 201 and 101.5 becomes 102. The width is the telling one: rounding halves to
    // even would give 200, while the height would be 102 either way.
    EXPECT_EQ(calls[0][0].configuration.width, 201);
    EXPECT_EQ(calls[0][0].configuration.height, 102);
}

TEST_F(CaptureEngineGrabsTest, FreezeRetriesMissingDisplaysOnceAfterAFreshFetch)
{
    struct Row {
        const char* name;
        int failures; // of display 2's grabs; −1 always
        bool cancelled;
        bool expectImage;
        int expectFetches;
        size_t expectCalls;
    };
    // A display that keeps failing still gets two calls and no more, so the retry can't loop. A
    // cancelled freeze saves both the extra fetch and the second grab.
    const Row rows[] = {
        { "second grab succeeds", 1, false, true, 1, 2 },
        { "display keeps failing", -1, false, false, 1, 2 },
        { "cancelled freeze skips the retry", 1, true, false, 0, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        warmCache();
        // Scripted after the warm-up and anew for each row, because all rows share one source.
        source->failDisplay(2, row.failures);
        // The flag is set before the freeze begins, yet the first grab still runs and gives
        // display 1; the flag only keeps the retry from starting.
        const auto cancelled = std::make_shared<std::atomic<bool>>(row.cancelled);

        const FrozenImages images = engine->freezeNow(both, true, {}, cancelled);

        EXPECT_TRUE(images.contains(1));
        EXPECT_EQ(images.contains(2), row.expectImage);
        EXPECT_EQ(source->fetchCount(), row.expectFetches);
        const auto calls = source->captureCalls();
        ASSERT_EQ(calls.size(), row.expectCalls);
        // The retry asks for display 2 alone; the image already held for display 1 is not grabbed
        // again.
        if (row.expectCalls == 2) {
            ASSERT_EQ(calls[1].size(), 1u);
            EXPECT_EQ(calls[1][0].filter.displayID, 2u);
        }
    }
}

TEST_F(CaptureEngineGrabsTest, ADisplayMissingFromEveryContentGetsNoGrab)
{
    warmCache();
    // Display 9 is in neither the cached nor the fetched content, so no fetch can make it known.
    const ScreenTarget gone = target(9, QRectF(0, 0, 800, 600));
    const FrozenImages images = engine->freezeNow({ both[0], gone }, true, {});
    // The unknown display is simply absent from the result and doesn't spoil the image of the
    // other one.
    EXPECT_EQ(images.keys(), QList<quint32>({ 1 }));
    // The blocking fetch and the retry's fetch.
    EXPECT_EQ(source->fetchCount(), 2);
    for (const auto& call : source->captureCalls()) {
        for (const CaptureRequest& request : call)
            EXPECT_NE(request.filter.displayID, 9u);
    }

    // A failed retry fetch returns what the first grab gave.
    source->clearRecords();
    // From here on every fetch fails, and display 1 is still grabbed from the content in the
    // cache.
    source->setFetchFails(true);
    EXPECT_EQ(engine->freezeNow({ both[0], gone }, true, {}).keys(), QList<quint32>({ 1 }));
}

TEST_F(CaptureEngineGrabsTest, FreezeWithoutTargetsDoesNothingButLog)
{
    warmCache();
    CaptureLog log;
    // Own windows are excluded here, but the warm cache knows the own entries, so even that gives
    // no reason to fetch.
    EXPECT_TRUE(engine->freezeNow({}, true, {}).isEmpty());
    EXPECT_EQ(source->fetchCount(), 0);
    EXPECT_EQ(source->captureCount(), 0);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].endsWith(" ms for 0 display(s)"));
}

TEST_F(CaptureEngineGrabsTest, GrabDisplayIsAFreezeOfOneTarget)
{
    warmCache();
    const std::optional<QImage> image = engine->grabDisplayNow(both[1], false);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(1280, 1024));
    source->failDisplay(2);
    // The retry fails too, and the missing entry of the freeze turns into an empty optional.
    EXPECT_FALSE(engine->grabDisplayNow(both[1], false).has_value());
}

TEST_F(CaptureEngineGrabsTest, GrabRegionClipsAndAlignsToWholePixels)
{
    struct Row {
        const char* name;
        QRectF rect;
        std::optional<QRectF> source;
        QSize pixels;
    };
    // Edges are turned into pixels, rounded, and turned back into points. In the first row the
    // left edge 10.3 is 20.6 pixels, rounded to 21, which is 10.5 points; the right edge 110.3 is
    // 220.6, rounded to 221, so the width is 200 pixels. In the second row the right edge 110.7 is
    // 221.4, also 221; rounding the width itself would have given 201.
    const Row rows[] = {
        { "fractional points on a 2x screen", QRectF(10.3, 10.3, 100, 50), QRectF(10.5, 10.5, 100, 50),
            QSize(200, 100) },
        // The edges are rounded, not the size: 100.4 points wide from 10.3 is 200 pixels.
        { "edges rounded, not sizes", QRectF(10.3, 10.2, 100.4, 50.1), QRectF(10.5, 10, 100, 50.5),
            QSize(200, 101) },
        { "past the right and bottom edges", QRectF(1900, 1000, 100, 200), QRectF(1900, 1000, 20, 80),
            QSize(40, 160) },
        { "past the left edge", QRectF(-30, 0, 50, 10), QRectF(0, 0, 20, 10), QSize(40, 20) },
        { "entirely off the screen", QRectF(2000, 0, 100, 100), std::nullopt, QSize() },
        { "less than half a pixel", QRectF(5, 5, 0.2, 10), std::nullopt, QSize() },
    };
    const ScreenTarget screen = target(1, QRectF(0, 0, 1920, 1080), 2);
    warmCache();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        source->clearRecords();
        const std::optional<QImage> image = engine->grabRegionNow(screen, row.rect);
        EXPECT_EQ(source->fetchCount(), 0);
        // Nothing is left after clipping or rounding. In the last row the edges 5 and 5.2 are 10
        // and 10.4 pixels, both rounded to 10, so the width is zero and the source isn't asked at
        // all.
        if (!row.source) {
            EXPECT_FALSE(image.has_value());
            EXPECT_EQ(source->captureCount(), 0);
            continue;
        }
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->size(), row.pixels);
        const auto calls = source->captureCalls();
        ASSERT_EQ(calls.size(), 1u);
        const CaptureConfiguration& config = calls[0][0].configuration;
        ASSERT_TRUE(config.sourceRect.has_value());
        // The source rectangle is in points while the requested size is in pixels, here twice as
        // many.
        EXPECT_EQ(*config.sourceRect, *row.source);
        EXPECT_EQ(QSize(config.width, config.height), row.pixels);
        // Own windows are always left out of live regions, and none is kept.
        EXPECT_EQ(calls[0][0].filter.excludedApplications, QList<qint64>({ ownPID }));
        EXPECT_TRUE(calls[0][0].filter.exceptingWindows.isEmpty());
    }
}

TEST_F(CaptureEngineGrabsTest, GrabRegionFetchesWhenItMustAndRetriesAFailedGrabOnce)
{
    const ScreenTarget screen = target(1, QRectF(0, 0, 1920, 1080));
    const QRectF rect(10, 10, 20, 20);

    // Nothing cached: one fetch first.
    EXPECT_TRUE(engine->grabRegionNow(screen, rect).has_value());
    EXPECT_EQ(source->fetchCount(), 1);

    // A failing grab: one more fetch and one more grab.
    source->clearRecords();
    // The second argument is the number of grabs that fail: one failure is made good by the retry.
    source->failDisplay(1, 1);
    EXPECT_TRUE(engine->grabRegionNow(screen, rect).has_value());
    EXPECT_EQ(source->fetchCount(), 1);
    EXPECT_EQ(source->captureCount(), 2);

    source->clearRecords();
    // Two failures use up the first grab and the retry; there is no third attempt.
    source->failDisplay(1, 2);
    EXPECT_FALSE(engine->grabRegionNow(screen, rect).has_value());
    EXPECT_EQ(source->captureCount(), 2);

    // A display that no content lists.
    source->clearRecords();
    // A region gives up after one fetch that doesn't list the display, whereas a freeze fetches a
    // second time for its retry.
    EXPECT_FALSE(engine->grabRegionNow(target(9, QRectF(0, 0, 100, 100)), rect).has_value());
    EXPECT_EQ(source->fetchCount(), 1);
    EXPECT_EQ(source->captureCount(), 0);
}

// A window image as a shadowed grab gives it: the window (opaque) centred in a transparent margin.
QImage shadowed(const QSize& canvas, int windowWidth, int windowHeight)
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Halving the spare space centres the window: 1598 × 1200 on a canvas of 2080 × 1680 starts at
    // (241, 240).
    painter.fillRect(QRect(QPoint((canvas.width() - windowWidth) / 2, (canvas.height() - windowHeight) / 2),
                         QSize(windowWidth, windowHeight)),
        Qt::blue);
    return image;
}

TEST_F(CaptureEngineGrabsTest, GrabWindowWithShadowKeepsTheTrimOnlyWhenItHoldsTheWholeWindow)
{
    ShareableContent content = twoDisplays();
    // At this scale the window measures 1600 × 1200 pixels, the size the trimmed image is measured
    // against.
    content.windows[0].pointPixelScale = 2; // 800 × 600 points at 2x
    source->setContent(content);
    engine->applyContent(content);

    struct Row {
        const char* name;
        int trimmedWidth;
        bool expectShadow;
    };
    // The two rows sit on either side of the tolerance: 1598 of 1600 pixels still counts as the
    // whole window, 1597 doesn't.
    const Row rows[] = { { "whole window", 1598, true }, { "narrower than the window", 1597, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        source->clearRecords();
        source->setWindowImage([&](const CaptureRequest& request) {
            // The double answers both kinds of grab: plain red without a shadow, a blue window in
            // a transparent margin with one. The colour then tells which grab the result came
            // from.
            if (request.configuration.ignoreShadowsSingleWindow.value_or(true)) {
                QImage plain(request.configuration.width, request.configuration.height, QImage::Format_RGB32);
                plain.fill(Qt::red);
                return plain;
            }
            return shadowed(
                QSize(request.configuration.width, request.configuration.height), row.trimmedWidth, 1200);
        });

        // The last argument is the fallback scale. The result has scale 2, taken from the window,
        // so the fallback of 1 plays no part.
        const WindowGrabResult result = engine->grabWindowNow(501, true, kColorSpaceSRGB, 1);

        ASSERT_TRUE(result.grab.has_value());
        EXPECT_FALSE(result.failure.has_value());
        EXPECT_EQ(result.grab->hasShadow, row.expectShadow) << result.grab->image.width();
        EXPECT_EQ(result.grab->scale, 2);
        EXPECT_EQ(result.grab->frame, QRectF(100, 100, 800, 600));
        const auto calls = source->captureCalls();
        // A trim that cuts into the window is thrown away and the window is grabbed a second time
        // without its shadow.
        ASSERT_EQ(calls.size(), row.expectShadow ? 1u : 2u);
        const CaptureRequest& first = calls[0][0];
        EXPECT_EQ(first.filter.kind, CaptureFilter::Kind::window);
        EXPECT_EQ(first.filter.windowID, 501u);
        // The request leaves room for the shadow: 1600 + 480 by 1200 + 480, that is 240 pixels or
        // 120 points on each side.
        EXPECT_EQ(QSize(first.configuration.width, first.configuration.height), QSize(2080, 1680));
        EXPECT_EQ(first.configuration.ignoreShadowsSingleWindow, std::optional<bool>(false));
        EXPECT_TRUE(first.configuration.clearBackground);
        EXPECT_EQ(first.configuration.shouldBeOpaque, std::optional<bool>(false));
        if (row.expectShadow) {
            // The transparent margin is trimmed off, leaving just the opaque part of the canvas.
            EXPECT_EQ(result.grab->image.size(), QSize(1598, 1200));
        } else {
            const CaptureRequest& second = calls[1][0];
            EXPECT_EQ(QSize(second.configuration.width, second.configuration.height), QSize(1600, 1200));
            EXPECT_EQ(second.configuration.ignoreShadowsSingleWindow, std::optional<bool>(true));
            // Red proves that the image is the one from the second grab and not the rejected trim.
            EXPECT_EQ(result.grab->image.pixelColor(0, 0), QColor(Qt::red));
        }
    }
    // The cache was young enough for every grab.
    EXPECT_EQ(source->fetchCount(), 0);
}

TEST_F(CaptureEngineGrabsTest, GrabWindowFindsWindowsInAFreshContentOrReportsThemGone)
{
    engine->applyContent(twoDisplays());

    // The application's own windows can be grabbed too; a point-pixel scale of 0 takes the fallback.
    const WindowGrabResult own = engine->grabWindowNow(777, false, kColorSpaceSRGB, 3);
    ASSERT_TRUE(own.grab.has_value());
    // The window's own scale of 1 wins over the fallback of 3.
    EXPECT_EQ(own.grab->scale, 1);
    ShareableContent content = twoDisplays();
    content.windows[1].pointPixelScale = 0;
    content.windows.append(Double::window(888, QRectF(0, 0, 100, 50), 4242));
    content.windows.last().pointPixelScale = 0;
    // Changes only what the next fetch returns; the engine's cache still holds the old content, so
    // window 888 is unknown to it.
    source->setContent(content);

    // Not in the cached content: a fresh fetch finds it.
    source->clearRecords();
    const WindowGrabResult late = engine->grabWindowNow(888, false, kColorSpaceSRGB, 3);
    ASSERT_TRUE(late.grab.has_value());
    // The window gives no scale, so the fallback applies: 100 × 50 points become 300 × 150 pixels.
    EXPECT_EQ(late.grab->scale, 3);
    EXPECT_EQ(late.grab->image.size(), QSize(300, 150));
    EXPECT_EQ(source->fetchCount(), 1);

    // A window that closed: not in the cache, not in a fresh content.
    source->clearRecords();
    const WindowGrabResult gone = engine->grabWindowNow(4040, false, kColorSpaceSRGB, 1);
    EXPECT_FALSE(gone.grab.has_value());
    // The fetch succeeded and didn't list the window, so the engine can say for certain that it is
    // gone.
    EXPECT_EQ(gone.failure, std::optional<CaptureFailure>(CaptureFailure::noWindow));
    EXPECT_EQ(source->fetchCount(), 1);

    // An old cache is fetched anew; a failing fetch is a failure without a reason of the engine's.
    now += 2;
    source->clearRecords();
    source->setFetchFails(true);
    const WindowGrabResult failed = engine->grabWindowNow(501, false, kColorSpaceSRGB, 1);
    EXPECT_FALSE(failed.grab.has_value());
    // No reason is given, because a failed fetch doesn't show whether the window still exists.
    EXPECT_FALSE(failed.failure.has_value());
    EXPECT_EQ(source->fetchCount(), 1);
}

} // namespace
