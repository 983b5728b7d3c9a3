// The scrolling capture's task against a page without a screen: how it scrolls, when it stops or
// hands over to the user, and that what it stitches is the page.
#include "KivCapture/ScrollCapture/ScrollCaptureLoop.h"

#include "tests/KivCapture/support/ControllerTestRig.h"
#include "tests/KivCapture/support/FakeScrollPage.h"
#include "tests/KivCapture/support/ScrollPages.h"

#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using ScrollPages::firstDifference;

struct LoopRun {
    QList<int> limits;
    QList<ScrollCaptureLoop::Progress> progress;
    QStringList reports; // "manual", "at end", "cut short"
    std::optional<QImage> image;
    bool reachedLimit = false;
    int finishes = 0;
    bool stopped = false;
};

ScrollCaptureLoop::Setup setupFor(QSizeF region, double scale = 1, bool autoScroll = true)
{
    ScrollCaptureLoop::Setup setup;
    setup.region = region;
    setup.scale = scale;
    setup.autoScroll = autoScroll;
    return setup;
}

LoopRun runLoop(FakeScrollPage& page, const ScrollCaptureLoop::Setup& setup,
    std::shared_ptr<StopFlag> stop = std::make_shared<StopFlag>())
{
    LoopRun run;
    ScrollCaptureLoop::Reports reports;
    reports.limit = [&run](int limit) { run.limits << limit; };
    reports.progress = [&run](const ScrollCaptureLoop::Progress& progress) { run.progress << progress; };
    reports.switchedToManual = [&run] { run.reports << QStringLiteral("manual"); };
    reports.alreadyAtEnd = [&run] { run.reports << QStringLiteral("at end"); };
    reports.cutShort = [&run] { run.reports << QStringLiteral("cut short"); };
    reports.finished = [&run](std::optional<QImage> image, bool reachedLimit) {
        run.image = std::move(image);
        run.reachedLimit = reachedLimit;
        ++run.finishes;
    };
    ScrollCaptureLoop(setup, page.desktop(), reports, stop).run();
    run.stopped = stop->isSet();
    return run;
}

QStringList wheels(const QStringList& events)
{
    return events.filter(QRegularExpression(QStringLiteral("^wheel")));
}

// The page with the sticky part drawn over its first rows (columns): what a capture of the whole
// page shows.
QImage withSticky(const QImage& page, const QImage& sticky)
{
    QImage image = page.copy();
    if (!sticky.isNull())
        QPainter(&image).drawImage(0, 0, sticky);
    return image;
}

// Escape goes down once `at` milliseconds have passed.
std::function<void(FakeScrollPage&, double)> escapeAt(double at)
{
    return [at](FakeScrollPage& page, double now) { page.escapeDown = now >= at; };
}

} // namespace

TEST(ScrollCaptureLoopTest, EveryDirectionStitchesThePageExactly)
{
    struct Row {
        const char* name;
        bool horizontal;
        bool reverse;
    };
    for (const Row row : { Row { "downward", false, false }, Row { "upward", false, true },
             Row { "sideways", true, false } }) {
        SCOPED_TRACE(row.name);
        const QSize pageSize = row.horizontal ? QSize(2600, 420) : QSize(560, 2600);
        const QSize view = row.horizontal ? QSize(600, 420) : QSize(560, 500);
        const QImage page = ScrollPages::textPage(pageSize, 21);
        // A sticky header, or a fixed column at the left of a sideways page.
        const QImage sticky = row.horizontal ? ScrollPages::bar(QSize(56, 420), qRgb(40, 80, 120), 22)
                                             : ScrollPages::bar(QSize(560, 44), qRgb(40, 80, 120), 22);
        FakeScrollPage fake(page, view, row.horizontal, sticky);
        // An upward capture starts at the bottom of the page.
        fake.offset = row.reverse ? fake.maxOffset() : 0;
        fake.glideMs = 250; // the page glides for a while after each turn of the wheel

        ScrollCaptureLoop::Setup setup = setupFor(view);
        setup.horizontal = row.horizontal;
        setup.reverse = row.reverse;
        const LoopRun run = runLoop(fake, setup);

        ASSERT_EQ(run.finishes, 1);
        ASSERT_TRUE(run.image);
        EXPECT_EQ(firstDifference(*run.image, withSticky(page, sticky)), "");
        EXPECT_FALSE(run.reachedLimit);
        EXPECT_TRUE(run.stopped) << "ended at the end of the page";
        EXPECT_TRUE(run.reports.isEmpty());
        EXPECT_EQ(run.limits, QList<int> { 20000 });
        const QString forward = row.horizontal ? QStringLiteral("wheel h ") : QStringLiteral("wheel ");
        const QStringList turns = wheels(fake.events);
        ASSERT_GE(turns.size(), 3);
        // One click to learn how far a click moves, then steps of 0.6 of the region in whole clicks.
        const int clicks = static_cast<int>(0.6 * (row.horizontal ? view.width() : view.height())) / 60;
        EXPECT_EQ(turns.first(2),
            (QStringList { forward + (row.reverse ? "1" : "-1"),
                forward + QString::number(row.reverse ? clicks : -clicks) }));
        EXPECT_EQ(run.progress.last().heightPx, 2600);
    }
}

TEST(ScrollCaptureLoopTest, StepsAreWholeClicksOfTheMeasuredDistance)
{
    struct Row {
        const char* name;
        QSizeF region; // points
        double scale;
        bool horizontal;
        int pixelsPerClick;
        int clicks; // per step once a click was measured
    };
    for (const Row row : {
             // 540 points at 2 pixels per point: 1080 pixels, 24 clicks of 45.
             Row { "tall region at 2x", QSizeF(400, 900), 2, false, 45, 24 },
             // Sideways: 0.6 of the width, 600 points.
             Row { "sideways", QSizeF(1000, 300), 1, true, 60, 10 },
             // Never less than 40 points: 80 pixels at 2 pixels per point.
             Row { "low region at 2x", QSizeF(200, 50), 2, false, 10, 8 },
             // A click moving more than a step still moves one click.
             Row { "coarse wheel", QSizeF(300, 200), 1, false, 150, 1 },
         }) {
        SCOPED_TRACE(row.name);
        const QSize view = (row.region * row.scale).toSize();
        const QSize pageSize = row.horizontal ? QSize(view.width() * 4, view.height())
                                              : QSize(view.width(), view.height() * 4);
        const QImage page = ScrollPages::textPage(pageSize, 23);
        FakeScrollPage fake(page, view, row.horizontal);
        fake.pixelsPerClick = row.pixelsPerClick;
        ScrollCaptureLoop::Setup setup = setupFor(row.region, row.scale);
        setup.horizontal = row.horizontal;
        const LoopRun run = runLoop(fake, setup);

        // The pointer goes over the region before the first turn of the wheel.
        EXPECT_EQ(fake.events.mid(fake.events.indexOf(QStringLiteral("move")), 3),
            (QStringList { "move", "sleep 250", wheels(fake.events).first() }));
        const QString prefix = row.horizontal ? QStringLiteral("wheel h ") : QStringLiteral("wheel ");
        EXPECT_EQ(wheels(fake.events).mid(0, 3),
            (QStringList { prefix + "-1", prefix + QString::number(-row.clicks),
                prefix + QString::number(-row.clicks) }));
        ASSERT_TRUE(run.image);
        EXPECT_EQ(firstDifference(*run.image, page), "");
    }
}

TEST(ScrollCaptureLoopTest, PageThatIgnoresTheWheelIsHandedToTheUser)
{
    const QImage page = ScrollPages::textPage(QSize(500, 2000), 24);
    FakeScrollPage fake(page, QSize(500, 400), false);
    fake.ignoresWheel = true;
    // The user gives up after a while without scrolling.
    fake.onTime = escapeAt(6000);
    const LoopRun run = runLoop(fake, setupFor(QSizeF(500, 400)));

    // Unchanged, unchanged, a probe back that shows no movement, unchanged, unchanged: by hand.
    EXPECT_EQ(
        wheels(fake.events), (QStringList { "wheel -1", "wheel -1", "wheel 1", "wheel -1", "wheel -1" }));
    EXPECT_EQ(run.reports, QStringList { "manual" });
    EXPECT_TRUE(run.progress.last().manual);
    EXPECT_FALSE(run.stopped) << "Escape ends a manual capture without the stop flag";
    ASSERT_TRUE(run.image);
    EXPECT_EQ(firstDifference(*run.image, ScrollPages::rows(page, 0, 400)), "");
}

TEST(ScrollCaptureLoopTest, PageAlreadyAtItsEndGivesTheFirstFrame)
{
    const QImage page = ScrollPages::textPage(QSize(500, 2000), 25);
    FakeScrollPage fake(page, QSize(500, 400), false);
    fake.offset = fake.maxOffset();
    const LoopRun run = runLoop(fake, setupFor(QSizeF(500, 400)));

    // Two steps without movement, a probe back that moves, and a step forward to where it stood.
    EXPECT_EQ(wheels(fake.events), (QStringList { "wheel -1", "wheel -1", "wheel 1", "wheel -1" }));
    EXPECT_EQ(fake.offset, fake.maxOffset());
    EXPECT_EQ(run.reports, QStringList { "at end" });
    EXPECT_TRUE(run.stopped);
    ASSERT_TRUE(run.image);
    EXPECT_EQ(firstDifference(*run.image, ScrollPages::rows(page, 1600, 400)), "");
}

TEST(ScrollCaptureLoopTest, UnplacedStepsHalveUntilTheCaptureStopsOrIsHandedOver)
{
    struct Row {
        const char* name;
        bool movesFirst; // one click moves normally before the page starts jumping
        QStringList reports;
        bool stopped;
        int height;
    };
    for (const Row& row : {
             Row { "nothing placed yet: by hand", false, { "manual" }, false, 900 },
             Row { "rows placed: stop", true, {}, true, 960 },
         }) {
        SCOPED_TRACE(row.name);
        const QImage page = ScrollPages::textPage(QSize(400, 24000), 26);
        FakeScrollPage fake(page, QSize(400, 900), false);
        // A click moves the page by more than the region shows: no frame can be placed.
        fake.pixelsPerClick = row.movesFirst ? 60 : 800;
        const bool movesFirst = row.movesFirst;
        fake.onTime = [movesFirst](FakeScrollPage& self, double now) {
            if (movesFirst && self.offset > 0)
                self.pixelsPerClick = 2000;
            self.escapeDown = now >= 8000;
        };
        CaptureLogRecorder log;
        const LoopRun run = runLoop(fake, setupFor(QSizeF(400, 900)));

        // 540 points, then halved after every frame that cannot be placed, until it is below 24.
        QStringList stepSizes;
        for (const QString& line : log.lines().filter(QStringLiteral("noMatch")))
            stepSizes << line.section(QStringLiteral("stepPts "), 1).section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(stepSizes, (QStringList { "540", "270", "135", "67", "33" }));
        EXPECT_EQ(run.reports, row.reports);
        EXPECT_EQ(run.stopped, row.stopped);
        ASSERT_TRUE(run.image);
        EXPECT_EQ(firstDifference(*run.image, ScrollPages::rows(page, 0, row.height)), "");
    }
}

TEST(ScrollCaptureLoopTest, HeightLimitEndsTheCaptureAtTheLimit)
{
    const QImage page = ScrollPages::textPage(QSize(400, 4000), 27);
    FakeScrollPage fake(page, QSize(400, 500), false);
    ScrollCaptureLoop::Setup setup = setupFor(QSizeF(400, 500));
    setup.limitPx = 1000;
    const LoopRun run = runLoop(fake, setup);
    EXPECT_TRUE(run.reachedLimit);
    EXPECT_FALSE(run.stopped);
    ASSERT_TRUE(run.image);
    EXPECT_EQ(firstDifference(*run.image, ScrollPages::rows(page, 0, 1000)), "");
}

TEST(ScrollCaptureLoopTest, EscapeStopAndFailedGrabsEndWithWhatWasStitched)
{
    struct Row {
        const char* name;
        std::function<void(FakeScrollPage&, double, StopFlag&)> during;
        int failingGrab;
        bool stopped;
    };
    const std::vector<Row> rows {
        { "Escape held", [](FakeScrollPage& page, double now, StopFlag&) { page.escapeDown = now >= 1500; },
            -1, false },
        { "Stop pressed",
            [](FakeScrollPage&, double now, StopFlag& stop) {
                if (now >= 1500)
                    stop.set();
            },
            -1, true },
        { "a later grab fails", [](FakeScrollPage&, double, StopFlag&) {}, 9, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage page = ScrollPages::textPage(QSize(400, 6000), 28);
        FakeScrollPage fake(page, QSize(400, 500), false);
        fake.failingGrab = row.failingGrab;
        auto stop = std::make_shared<StopFlag>();
        fake.onTime = [&row, stop](FakeScrollPage& self, double now) { row.during(self, now, *stop); };
        const LoopRun run = runLoop(fake, setupFor(QSizeF(400, 500)), stop);
        EXPECT_EQ(run.finishes, 1);
        EXPECT_EQ(run.stopped, row.stopped);
        ASSERT_TRUE(run.image);
        ASSERT_GT(run.image->height(), 500);
        EXPECT_LT(run.image->height(), 6000);
        EXPECT_EQ(firstDifference(*run.image, ScrollPages::rows(page, 0, run.image->height())), "");
    }

    // Without a first frame there is nothing to give.
    FakeScrollPage blind(ScrollPages::textPage(QSize(400, 1000), 29), QSize(400, 500), false);
    blind.failingGrab = 0;
    const LoopRun run = runLoop(blind, setupFor(QSizeF(400, 500)));
    EXPECT_EQ(run.finishes, 1);
    EXPECT_FALSE(run.image);
    EXPECT_TRUE(run.limits.isEmpty());
    EXPECT_TRUE(wheels(blind.events).isEmpty());
}

TEST(ScrollCaptureLoopTest, ScrollingByHandCountsFramesThatCannotBePlaced)
{
    struct Move {
        double at; // ms
        int offset;
    };
    struct Row {
        const char* name;
        std::vector<Move> moves;
        double escape;
        int maxUnplaced; // at least this many frames in a row could not be placed at some point
        QStringList reports;
        int height;
    };
    const std::vector<Row> rows {
        { "steady", { { 500, 200 }, { 1000, 450 }, { 1500, 700 }, { 2000, 900 } }, 2500, 0, {}, 1400 },
        // Too far at once: the frames cannot be placed until the user scrolls back.
        { "too fast, then back", { { 500, 200 }, { 1000, 900 }, { 2000, 500 }, { 2500, 800 } }, 3000, 2, {},
            1300 },
        // Too far, and Esc before coming back: the image ends early and says so.
        { "too fast at the end", { { 500, 200 }, { 1000, 900 } }, 2000, 2, { "cut short" }, 700 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage page = ScrollPages::textPage(QSize(400, 3000), 30);
        FakeScrollPage fake(page, QSize(400, 500), false);
        const std::vector<Move> moves = row.moves;
        const double escape = row.escape;
        fake.onTime = [moves, escape](FakeScrollPage& self, double now) {
            for (const Move& move : moves) {
                if (now >= move.at && now - 120 < move.at)
                    self.scrollTo(move.offset);
            }
            self.escapeDown = now >= escape;
        };
        const LoopRun run = runLoop(fake, setupFor(QSizeF(400, 500), 1, false));

        // Nothing is posted without synthetic scrolling.
        EXPECT_TRUE(wheels(fake.events).isEmpty());
        EXPECT_FALSE(fake.events.contains(QStringLiteral("move")));
        int most = 0;
        for (const ScrollCaptureLoop::Progress& progress : run.progress) {
            EXPECT_TRUE(progress.manual);
            most = std::max(most, progress.unplaced);
        }
        EXPECT_GE(most, row.maxUnplaced);
        if (row.maxUnplaced == 0) {
            EXPECT_EQ(most, 0);
        }
        EXPECT_EQ(run.reports, row.reports);
        ASSERT_TRUE(run.image);
        EXPECT_EQ(firstDifference(*run.image, ScrollPages::rows(page, 0, row.height)), "");
    }
}
