// A scrolling capture session from start to completion over a page without a screen: what it shows
// and says, and that it hands over its image once.
#include "KivCapture/ScrollCapture/ScrollCaptureSession.h"

#include "TestSupport.h"
#include "tests/KivCapture/support/ControllerTestRig.h"
#include "tests/KivCapture/support/FakeScrollPage.h"
#include "tests/KivCapture/support/ScrollPages.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct SessionRig {
    SessionRig()
    {
        // The flags and the limit are read when the session asks, so a test can still change them
        // after building the rig.
        services.canPostEvents = [this] { return canPost; };
        services.isSandboxed = [this] { return sandboxed; };
        services.limitSetting = [this] { return limitSetting; };
        services.showWindows = [this](ScrollCaptureSession&) { calls << QStringLiteral("windows shown"); };
        services.closeWindows = [this](ScrollCaptureSession&) { calls << QStringLiteral("windows closed"); };
        services.showToast
            = [this](const QString& title, const std::optional<QString>&, KivMood, double duration,
                  const std::optional<QString>& actionTitle, std::function<void()> action) {
                  // Noted as title, duration and button text, so a toast without a button ends in
                  // an empty third part.
                  calls << QStringLiteral("toast %1 | %2 s | %3")
                               .arg(title)
                               .arg(duration)
                               .arg(actionTitle.value_or(QString()));
                  // Kept so that a test can press the toast's button; it stays empty when the
                  // toast brings no action.
                  toastAction = std::move(action);
              };
        services.toast = [this](const QString& title, const std::optional<QString>& subtitle, KivMood mood) {
            // Plain toasts are noted as title, subtitle and mood, and a mood other than error
            // reads as "saved".
            calls << QStringLiteral("toast %1 | %2 | %3")
                         .arg(title, subtitle.value_or(QString()),
                             mood == KivMood::error ? QStringLiteral("error") : QStringLiteral("saved"));
        };
        services.openAccessibilitySettings = [this] { calls << QStringLiteral("settings"); };
        services.warpPointer = [this](const QPointF& at) {
            calls << QStringLiteral("pointer %1, %2").arg(at.x()).arg(at.y());
        };
        // The page is looked up on each call and is null in a new rig, so a test must set it
        // before the session starts.
        services.desktop = [this](CaptureEngine*, const ScreenTarget&, const QRectF&, const QPointF&) {
            return FakeScrollPage::desktopHolding(page);
        };
        // The thread is detached and nothing joins it, so a test has to wait for a sign that the
        // task is over before it ends.
        services.runTask = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
    }

    // A session over the region (10, 20, 300, 400) of a screen at (1000, 0) with 2 pixels per point.
    std::shared_ptr<ScrollCaptureSession> make(bool reverse = false)
    {
        // The region handed to the session is relative to this screen; on the desktop it starts at
        // (1010, 20).
        const ScreenTarget target = ScreenTarget::make(nullptr, 2, QRectF(1000, 0, 800, 600), 2, 600);
        return std::make_shared<ScrollCaptureSession>(
            target, QRectF(10, 20, 300, 400), reverse, false, QColor(Qt::blue),
            [this](std::optional<QImage> image) {
                // An empty list means the session has not completed, while an entry without an
                // image means it completed with nothing to give. Appending instead of overwriting
                // lets tests catch a second completion.
                results.push_back(std::move(image));
                calls << QStringLiteral("completion");
            },
            services);
    }

    bool waitForCompletion() const
    {
        return TestSupport::waitUntil([this] { return !results.empty(); }, std::chrono::milliseconds(10000));
    }

    ScrollCaptureSession::Services services;
    bool canPost = true;
    bool sandboxed = false;
    qint64 limitSetting = 20000;
    std::shared_ptr<FakeScrollPage> page;
    QStringList calls;
    std::function<void()> toastAction;
    std::vector<std::optional<QImage>> results;
};

// A page under the 600 × 800 pixel region.
std::shared_ptr<FakeScrollPage> pageOf(int height, quint32 seed)
{
    // The view matches the rig's region, 300 × 400 points at 2 pixels per point. A page 800 high
    // therefore cannot scroll at all, and one 4000 high can move by 3200.
    return std::make_shared<FakeScrollPage>(
        ScrollPages::textPage(QSize(600, height), seed), QSize(600, 800), false);
}

} // namespace

// The task is held back instead of run, so what start does by itself can be checked before any
// scrolling. The task is then run to see the session through to its end.
TEST(ScrollCaptureSessionTest, StartSetsTheLimitAndSaysHowThePageWillMove)
{
    struct Row {
        const char* name;
        bool canPost;
        bool sandboxed;
        qint64 setting;
        int limit;
        QStringList starts;
    };
    // The limit is kept between 1000 and 200000: a setting of 500 is raised, 300000 is lowered and
    // 20000 stays. The pointer goes to the middle of the region on the desktop: 1000 + 10 + 150 =
    // 1160 and 0 + 20 + 200 = 220.
    for (const Row& row : {
             Row { "automatic", true, false, 500, 1000, { "windows shown", "pointer 1160, 220" } },
             Row { "by hand", false, false, 300000, 200000,
                 { "windows shown",
                     "toast Scroll the page yourself — or allow input to other windows for auto scrolling | "
                     "6 s | "
                     "Allow" } },
             Row { "by hand in a sandbox", false, true, 20000, 20000, { "windows shown" } },
         }) {
        SCOPED_TRACE(row.name);
        SessionRig rig;
        rig.canPost = row.canPost;
        rig.sandboxed = row.sandboxed;
        rig.limitSetting = row.setting;
        std::function<void()> task;
        // Has to be replaced before make, which passes the services on to the session.
        rig.services.runTask = [&task](std::function<void()> work) { task = std::move(work); };
        rig.page = pageOf(800, 50);
        rig.page->escapeDown = true;
        const std::shared_ptr<ScrollCaptureSession> session = rig.make();
        CaptureLogRecorder log;
        session->start();

        EXPECT_EQ(rig.calls, row.starts);
        EXPECT_EQ(session->model->limitPx(), row.limit);
        // Without permission to post events the user has to scroll, so manual is the opposite of
        // canPost.
        EXPECT_EQ(session->model->manual(), !row.canPost);
        EXPECT_EQ(log.lines().filter(QStringLiteral("scroll start")),
            QStringList { QStringLiteral("scroll start: auto %1 rect {{10, 20}, {300, 400}} scale 2.000000 "
                                         "horizontal false reverse false")
                              .arg(row.canPost ? "true" : "false") });
        // Only the row by hand outside a sandbox offers the button; in a sandbox no toast is
        // shown.
        if (rig.toastAction) {
            rig.toastAction();
            EXPECT_TRUE(rig.calls.contains(QStringLiteral("settings")));
        }
        // Escape is held from the start: the capture ends with the first frame.
        ASSERT_TRUE(task);
        // Runs on the test's own thread, so the capture loop is done when this returns; the
        // completion is still waited for.
        task();
        ASSERT_TRUE(rig.waitForCompletion());
        ASSERT_EQ(rig.results.size(), 1u);
        ASSERT_TRUE(rig.results.front());
        EXPECT_EQ(rig.results.front()->size(), QSize(600, 800));
        // The windows are closed exactly once, also when the capture ends with its first frame.
        EXPECT_EQ(rig.calls.filter(QRegularExpression(QStringLiteral("^windows"))),
            (QStringList { "windows shown", "windows closed" }));
    }
}

// Each row brings about one ending and expects exactly one toast for it, with advice that fits the
// direction of the capture.
TEST(ScrollCaptureSessionTest, EndingsAreToldInTheDirectionOfTheCapture)
{
    struct Row {
        const char* name;
        bool reverse;
        bool ignoresWheel;
        bool atEnd;
        qint64 limit;
        QStringList toasts;
    };
    const QString manualDown = QStringLiteral(
        "toast The page did not move — scroll it yourself, press Esc when done | If you are at the bottom "
        "(e.g. a "
        "chat), scroll up to where you want to start, or use Scrolling capture upwards. | error");
    const QString manualUp
        = QStringLiteral("toast The page did not move — scroll it yourself, press Esc when done | If you are "
                         "at the top already, "
                         "scroll down to where you want to start and capture again. | error");
    const QString endDown = QStringLiteral("toast Already at the end of the page | Scroll up to where you "
                                           "want to start, or use Scrolling capture "
                                           "upwards for chats. | error");
    const QString endUp = QStringLiteral("toast Already at the end of the page | Scroll down to where you "
                                         "want to start, or use the normal Scrolling "
                                         "capture. | error");
    const QString limit
        = QStringLiteral("toast Reached scrolling height limit | Returned stitched capture up to "
                         "the safe memory limit. | saved");
    for (const Row& row : {
             Row { "page ignores the wheel", false, true, false, 20000, { manualDown } },
             Row { "upward page ignores the wheel", true, true, false, 20000, { manualUp } },
             Row { "already at the end", false, false, true, 20000, { endDown } },
             Row { "upward, already at the top", true, false, true, 20000, { endUp } },
             Row { "height limit", false, false, false, 1000, { limit } },
         }) {
        SCOPED_TRACE(row.name);
        SessionRig rig;
        rig.limitSetting = row.limit;
        // The page can move by 3200 pixels. "Already at the end" starts at 3200 going down and at
        // 0 going up, so neither has anywhere left to go. The height limit row starts at 0 and
        // meets its limit of 1000 long before the page ends.
        rig.page = pageOf(4000, 51);
        rig.page->ignoresWheel = row.ignoresWheel;
        // Upward captures start at the bottom; "at the end" is the far end in the capture's direction.
        rig.page->offset = row.reverse != row.atEnd ? rig.page->maxOffset() : 0;
        // Ends the rows in which the page ignores the wheel, since a capture handed over to the
        // user goes on until Escape. The delay leaves time for the automatic attempts to give up
        // first.
        rig.page->onTime = [](FakeScrollPage& page, double now) { page.escapeDown = now > 8000; };
        const std::shared_ptr<ScrollCaptureSession> session = rig.make(row.reverse);
        session->start();
        ASSERT_TRUE(rig.waitForCompletion());
        EXPECT_EQ(rig.calls.filter(QStringLiteral("toast")), row.toasts);
        ASSERT_EQ(rig.results.size(), 1u);
        // Each of these endings still delivers an image, even when the page never moved.
        EXPECT_TRUE(rig.results.front());
        // The completion comes after the toast and the closing of the windows, so whoever receives
        // the image finds the capture's windows gone.
        EXPECT_EQ(rig.calls.last(), QStringLiteral("completion"));
        EXPECT_EQ(rig.calls.filter(QStringLiteral("windows closed")).size(), 1);
    }
}

TEST(ScrollCaptureSessionTest, SessionLetGoBeforeItsEndNeverCompletes)
{
    SessionRig rig;
    // By hand, the task does not stop at the end of the page, so it is still running when the
    // session is let go.
    rig.canPost = false;
    rig.page = pageOf(1600, 52);
    // The user never presses Esc; each pass takes a moment.
    rig.page->onTime
        = [](FakeScrollPage&, double) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    std::shared_ptr<ScrollCaptureSession> session = rig.make();
    session->start();
    // A weak pointer watches the flag without keeping it alive; it expires once the session and
    // the task have both released it.
    const std::weak_ptr<StopFlag> stop = session->stopFlag;
    // Drops the test's only strong reference. The windows must be closed by the time this returns,
    // as the next check does not wait.
    session.reset();
    EXPECT_TRUE(rig.calls.contains(QStringLiteral("windows closed")));
    // The task sees the stop and lets go of everything it held.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return stop.expired(); }));
    // Runs whatever the task may have queued for the main thread, so a late completion would show
    // up in results before the check.
    TestSupport::drainMainQueue();
    EXPECT_TRUE(rig.results.empty());
}
