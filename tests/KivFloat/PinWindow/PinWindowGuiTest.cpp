/*
 * Checks pinned images from the single window up to the manager that owns several. A PinWindow
 * takes its clock and pointer from an Environment and its frame from showIn, so placement, zoom,
 * badges and fades can be worked out exactly. PinManager opens the windows, numbers them and posts
 * KivFloatPinsDidChange when its list or titles change. Closing takes effect after a fade, so
 * tests must advance the clock before they look for the result.
 */
#include "KivFloat/PinWindow/PinManager.h"
#include "KivFloat/PinWindow/PinView.h"
#include "KivFloat/PinWindow/PinWindow.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "ManualClock.h"
#include "Platform/NotificationCenter.h"
#include "TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// The format has an alpha channel even for opaque colours, so the transparency test can use the
// same helper.
QImage filled(int w, int h, QColor color = Qt::red)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

struct PinFixture : ::testing::Test {
    ManualClock clock;
    // The environments read pointer and frame through functions, so a test can move them after a
    // window or manager has been made.
    QPointF pointer { 700, 400 };
    QRectF frame { 0, 0, 1440, 875 };

    PinWindow::Environment env()
    {
        return { &clock, [this] { return pointer; }, false };
    }
    std::unique_ptr<PinWindow> make(QImage image, double scale = 1)
    {
        // The pin number is fixed at 1, which is why the titles checked on single windows start
        // with "Pin 1".
        return std::make_unique<PinWindow>(std::move(image), 1, scale, env());
    }
    PinManager::Environment managerEnv()
    {
        return { env(), [this] { return frame; }, {} };
    }
    // The language is shared by the process. Putting it back here also covers a test that stops
    // early at a failed assertion.
    void TearDown() override { Lang::shared().setCurrent(AppLanguage::en); }
};

// Finds an action by its text in the language the menu was built in, and returns null when there
// is none.
QAction* actionTitled(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST_F(PinFixture, PlacementShrinksLargeImagesAndKeepsThePinInsideTheFrame)
{
    struct Row {
        const char* name;
        QSize pixels;
        double scale;
        QPointF pointer;
        double zoom;
        QRect frame;
    };
    // The first row: 3000 × 2000 pixels at scale 2 are 1500 × 1000 points, and 70 % of that is
    // 1050 × 700. Centred on (700, 400), its corner is (700 - 525, 400 - 350) = (175, 50). In the
    // third row centring would put the corner at (1330, 820), so it is pushed back to 1440 - 200 =
    // 1240 and 875 - 100 = 775.
    const Row rows[] = {
        { "large retina shot at 70 %", { 3000, 2000 }, 2, { 700, 400 }, 0.7, { 175, 50, 1050, 700 } },
        { "small image centred on the pointer", { 200, 100 }, 1, { 700, 400 }, 1, { 600, 350, 200, 100 } },
        { "pushed in from the bottom-right corner", { 200, 100 }, 1, { 1430, 870 }, 1,
            { 1240, 775, 200, 100 } },
        { "pushed in from the top-left corner", { 200, 100 }, 1, { 5, 5 }, 1, { 0, 0, 200, 100 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pointer = row.pointer;
        auto pin = make(filled(row.pixels.width(), row.pixels.height()), row.scale);
        pin->showIn(frame);
        EXPECT_DOUBLE_EQ(pin->zoom(), row.zoom);
        EXPECT_EQ(pin->geometry(), row.frame);
        // The view has to fill the window, whatever the zoom chosen.
        EXPECT_EQ(pin->view()->geometry(), QRect(QPoint(0, 0), row.frame.size()));
    }
}

TEST_F(PinFixture, ZoomClampsKeepsTheAnchorAndNeverGoesBelow24Points)
{
    auto pin = make(filled(400, 200));
    pin->showIn(frame);
    const QRect start = pin->geometry();
    // The image point under the anchor stays under it.
    const QPointF anchor(start.left() + 100, start.top() + 50);
    // The pin starts at (500, 300), so the anchor is (600, 350), 100 and 50 points into the image.
    // At twice the size that image point lies 200 and 100 in, so the corner must move to (400,
    // 250).
    pin->setZoom(2, anchor);
    EXPECT_EQ(pin->geometry(), QRect(start.left() - 100, start.top() - 50, 800, 400));
    EXPECT_EQ(pin->view()->badgeText(), QStringLiteral("200 %"));
    // Far more steps than are needed to reach the limit; the rest show that the zoom stays exactly
    // there.
    for (int i = 0; i < 100; ++i)
        pin->setZoom(PinWindow::wheelZoom(pin->zoom(), 3, false), anchor);
    EXPECT_DOUBLE_EQ(pin->zoom(), 8);
    EXPECT_EQ(pin->geometry().size(), QSize(3200, 1600));
    EXPECT_EQ(pin->view()->badgeText(), QStringLiteral("800 %"));
    for (int i = 0; i < 100; ++i)
        pin->setZoom(PinWindow::wheelZoom(pin->zoom(), -3, false));
    EXPECT_DOUBLE_EQ(pin->zoom(), 0.1);
    // The zoom stays at 0.1 while the window is made taller than the image needs, so the window's
    // size cannot be used to work out the zoom.
    EXPECT_EQ(pin->geometry().size(), QSize(40, 24)) << "20 points high raised to 24";
    EXPECT_EQ(pin->view()->badgeText(), QStringLiteral("10 %"));

    auto tiny = make(filled(4, 4));
    tiny->showIn(frame);
    tiny->setZoom(0.5);
    // 4 × 0.5 = 2 points, raised to 24 both ways.
    EXPECT_EQ(tiny->geometry().size(), QSize(24, 24));
}

TEST_F(PinFixture, WheelStepsFollowPreciseAndLineDeltas)
{
    // One line multiplies the zoom by exp(0.08), and 50 precise units backwards by exp(-0.3), or
    // 0.006 a unit. Working with a factor lets a step feel the same at any zoom.
    EXPECT_NEAR(PinWindow::wheelZoom(1, 1, false), std::exp(0.08), 1e-12);
    EXPECT_NEAR(PinWindow::wheelZoom(1, -50, true), std::exp(-0.3), 1e-12);
    // Opacity changes by adding: 30 precise units give 0.1, and two lines back take away 0.1.
    EXPECT_NEAR(PinWindow::wheelOpacity(0.5, 30, true), 0.6, 1e-12);
    EXPECT_NEAR(PinWindow::wheelOpacity(0.5, -2, false), 0.4, 1e-12);
}

TEST_F(PinFixture, OpacityClampsAndTheBadgeHidesAfterTheLastChange)
{
    auto pin = make(filled(100, 100));
    pin->showIn(frame);
    pin->setOpacity(0.02);
    EXPECT_DOUBLE_EQ(pin->opacity(), 0.1);
    // Compared loosely because the window system's side keeps opacity in coarser steps than the
    // pin's own value.
    EXPECT_NEAR(pin->windowOpacity(), 0.1, 0.01);
    EXPECT_EQ(pin->view()->badgeText(), QStringLiteral("Opacity 10 %"));
    pin->setOpacity(3);
    EXPECT_DOUBLE_EQ(pin->opacity(), 1);
    clock.advance(1.0);
    pin->setOpacity(0.8);
    // Now 2 s after the first changes but 1 s after the last, so a timer that was not restarted
    // would have hidden the badge already.
    clock.advance(1.0);
    EXPECT_TRUE(pin->view()->badgeShown()) << "1.2 s after the last change, not the first";
    // 1.25 s after the last change, just past the 1.2 s for which the badge stays.
    clock.advance(0.25);
    EXPECT_FALSE(pin->view()->badgeShown());

    Lang::shared().setCurrent(AppLanguage::vi);
    pin->setOpacity(0.6);
    EXPECT_EQ(pin->view()->badgeText(), QStringLiteral("Độ mờ 60 %"));
}

TEST_F(PinFixture, MenuChecksTheCurrentOpacityAndLockMakesThePinClickThrough)
{
    auto pin = make(filled(1440, 900), 1);
    // A frame larger than the image, which the fixture's own 1440 × 875 could not hold at full
    // size.
    pin->showIn(QRectF(0, 0, 4000, 4000));
    // Set before the menu is made, since the check marks are read from the menu as built.
    pin->setOpacity(0.8);
    // The caller owns the menu that makeMenu returns.
    std::unique_ptr<QMenu> menu(pin->makeMenu());
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles,
        QStringList({ "Copy", "Save", "Annotate", "-", "Actual size (100 %)", "Opacity",
            "Lock (click-through)", "-", "Close", "Close all pins" }));
    QMenu* opacity = actionTitled(menu.get(), QStringLiteral("Opacity"))->menu();
    ASSERT_TRUE(opacity);
    QStringList checked;
    for (QAction* action : opacity->actions())
        if (action->isChecked())
            checked << action->text();
    EXPECT_EQ(checked, QStringList { QStringLiteral("80 %") });
    // Triggering the action runs what a click on it would, without opening the menu.
    actionTitled(opacity, QStringLiteral("40 %"))->trigger();
    EXPECT_DOUBLE_EQ(pin->opacity(), 0.4);

    int changes = 0;
    pin->onChange = [&] { ++changes; };
    EXPECT_EQ(pin->title(), QStringLiteral("Pin 1 · 1440×900"));
    actionTitled(menu.get(), QStringLiteral("Lock (click-through)"))->trigger();
    EXPECT_TRUE(pin->isLocked());
    EXPECT_TRUE(pin->windowFlags().testFlag(Qt::WindowTransparentForInput));
    // In Qt, setWindowFlags hides a widget that is showing, so a pin whose flags change must be
    // shown again.
    EXPECT_TRUE(pin->isVisible());
    EXPECT_TRUE(pin->view()->lockShown());
    // Clicks pass through a locked pin, so a close button on it could not be pressed.
    EXPECT_FALSE(pin->view()->closeButtonShown());
    EXPECT_EQ(pin->title(), QStringLiteral("Pin 1 · 1440×900 · locked"));
    pin->setLocked(true);
    EXPECT_EQ(changes, 1) << "the same state again is no change";
    Lang::shared().setCurrent(AppLanguage::vi);
    // The title is put together in the current language when asked for, so the pin needs no update
    // after a switch.
    EXPECT_EQ(pin->title(), QStringLiteral("Ghim 1 · 1440×900 · đã khóa"));
}

TEST_F(PinFixture, ShotsOfAPinKeepTransparencyAndClosingFadesThenReportsOnce)
{
    QImage clear = filled(10, 10, Qt::transparent);
    auto pin = make(clear, 2);
    const ShotPtr shot = pin->makeShot();
    EXPECT_TRUE(shot->hasAlpha);
    EXPECT_EQ(shot->scale, 2);
    EXPECT_FALSE(shot->fileURL);
    EXPECT_NE(shot->id, pin->makeShot()->id);
    // This image has an alpha channel too but is opaque, so hasAlpha must come from the pixels and
    // not from the format.
    EXPECT_FALSE(make(filled(10, 10))->makeShot()->hasAlpha);

    pin->showIn(frame);
    int closed = 0;
    pin->onClose = [&](PinWindow*) { ++closed; };
    pin->closePin();
    // Closing again during the fade must not start a second one or report twice.
    pin->closePin();
    // The fade is still running at 0.1 s, so the pin is visible and unreported. At 0.15 s it is
    // over.
    clock.advance(0.1);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(pin->isVisible());
    clock.advance(0.05);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(pin->isVisible());
}

TEST_F(PinFixture, ManagerNumbersPinsAndAnnouncesEveryChange)
{
    PinManager manager(managerEnv());
    int posts = 0;
    // The observer is registered for this object, which lives as long as the test.
    QObject context;
    NotificationCenter::defaultCenter().observe(
        KivFloatPinsDidChange, &context, [&](const QVariant&) { ++posts; });

    manager.pin(filled(20, 20), 0.5);
    manager.pin(filled(30, 20), 2);
    manager.pin(filled(40, 20), 1);
    EXPECT_EQ(posts, 3);
    QList<PinWindow*> pins = manager.windows();
    ASSERT_EQ(pins.size(), 3);
    EXPECT_EQ(pins[0]->number, 1);
    EXPECT_EQ(pins[0]->scale, 1) << "a scale below 1 is one pixel per point";
    EXPECT_EQ(pins[0]->geometry().size(), QSize(20, 20));
    EXPECT_EQ(pins[2]->number, 3);

    manager.close(pins[1]->pinID);
    // A closed pin is announced when its fade ends, so the clock has to pass it before the fourth
    // post.
    clock.advance(0.2);
    EXPECT_EQ(posts, 4);
    manager.pin(filled(10, 10), 1);
    // Read again because the earlier list still holds the window that was closed.
    pins = manager.windows();
    ASSERT_EQ(pins.size(), 3);
    EXPECT_EQ(pins.last()->number, 4) << "numbers are never given twice";
    const QList<PinManager::Entry> list = manager.list();
    // The order of pinning is kept: pins 1, 3 and 4 are left, so index 1 is pin 3.
    EXPECT_EQ(list[1].title, QStringLiteral("Pin 3 · 40×20"));

    manager.setLocked(pins[0]->pinID, true);
    EXPECT_TRUE(manager.isLocked(pins[0]->pinID));
    // Three pins, one close, the fourth pin and this lock make six.
    EXPECT_EQ(posts, 6);
    manager.setOpacity(pins[0]->pinID, 0.5);
    EXPECT_EQ(posts, 6) << "opacity is not announced";
    EXPECT_EQ(manager.image(pins[1]->pinID)->first.size(), QSize(40, 20));
    // An ID that no pin has gives an empty image and false, and closing it does nothing.
    const QUuid unknown = QUuid::createUuid();
    EXPECT_FALSE(manager.image(unknown));
    EXPECT_FALSE(manager.isLocked(unknown));
    manager.close(unknown);

    posts = 0;
    Lang::shared().setCurrent(AppLanguage::vi);
    // The titles in the list depend on the language, so a switch is announced once for the list
    // and not once per pin.
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(manager.list()[1].title, QStringLiteral("Ghim 3 · 40×20"));

    // Locked pins close too, one announcement per pin after its fade.
    posts = 0;
    manager.closeAll();
    // Nothing is posted yet because the three fades have only begun.
    EXPECT_EQ(posts, 0);
    clock.advance(0.12);
    EXPECT_EQ(posts, 3);
    EXPECT_TRUE(manager.windows().isEmpty());
}

TEST_F(PinFixture, PinningFromAnotherThreadOpensThePinOnTheMainThread)
{
    PinManager manager(managerEnv());
    const QImage image = filled(50, 40);
    std::thread worker([&] { manager.pin(image, 1); });
    worker.join();
    // The worker has finished, but its request waits for this thread's event loop, which has not
    // run yet. waitUntil lets it run.
    EXPECT_TRUE(manager.windows().isEmpty());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return manager.windows().size() == 1; }));
    // Qt widgets must live on the main thread, so the window must not belong to the worker.
    EXPECT_EQ(manager.windows().first()->thread(), QThread::currentThread());
    // Centred on the pointer: 700 - 25 = 675 and 400 - 20 = 380.
    EXPECT_EQ(manager.windows().first()->geometry(), QRect(675, 380, 50, 40));
}
