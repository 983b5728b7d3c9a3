// The engine over the real desktop source against an X server: the screens it finds, the freeze of
// every monitor, live regions and window grabs return exactly what the screen shows, and the
// application's windows that must never be captured stay out.
#include "KivCapture/CaptureEngine.h"
#include "KivCapture/DesktopScreenSource.h"

#include "TestDesktop.h"
#include "TestSupport.h"

#include "Platform/X11OwnWindows.h"
#include "Platform/X11WindowList.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using TestDesktop::firstDifference;
using TestDesktop::pattern;

class CaptureEngineX11Test : public ::testing::Test {
protected:
    static void pause(std::chrono::milliseconds time)
    {
        TestSupport::waitUntil([] { return false; }, time);
    }

    TestDesktop::Background background;
    std::shared_ptr<CaptureEngine> engine = CaptureEngine::create(std::make_shared<DesktopScreenSource>());
};

// A plain window of the application's own, in one colour.
class OwnWindow : public QWidget {
public:
    OwnWindow(const QRect& geometry, const QColor& colour)
    {
        setWindowTitle(QStringLiteral("Own window"));
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, colour);
        setPalette(palette);
        setGeometry(geometry);
        show();
    }
    bool exposed()
    {
        return TestSupport::waitUntil([&] { return windowHandle() && windowHandle()->isExposed(); });
    }
};

TEST_F(CaptureEngineX11Test, FreezeGivesEachOfTwoMonitorsOfDifferentSizesItsOwnPixels)
{
    // Two monitors of different sizes side by side on whatever screen the server has; the right one
    // is 56 pixels shorter.
    const QSize root = background.rootSize();
    const QRect left(0, 0, root.width() * 5 / 8, root.height());
    const QRect right(left.width(), 0, root.width() - left.width(), root.height() - 56);
    int screenChanges = 0;
    engine->setScreenChangeHandler([&] { ++screenChanges; });
    TestDesktop::Monitors monitors({ left, right });
    ASSERT_TRUE(monitors.ready());
    // Qt's screen notifications reach the engine, which drops its content.
    EXPECT_GT(screenChanges, 0);

    const QList<ScreenTarget> targets = ScreenTarget::all();
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(primaryScreenHeight(), root.height());
    EXPECT_EQ(targets[0].cgFrame, QRectF(left));
    EXPECT_EQ(targets[1].cgFrame, QRectF(right));
    // The shorter monitor's bottom edge is 56 points above the primary's in bottom-left coordinates.
    EXPECT_EQ(targets[0].frame, QRectF(left));
    EXPECT_EQ(targets[1].frame, QRectF(right.x(), 56, right.width(), right.height()));
    EXPECT_EQ(flipCoordinates(targets[1].frame), targets[1].cgFrame);
    EXPECT_NE(targets[0].displayID, targets[1].displayID);
    EXPECT_EQ(ScreenTarget::forRect(targets, QRectF(right.x() - 120, 500, 300, 100))->displayID,
        targets[1].displayID);

    const FrozenImages images = engine->freezeNow(targets, true, {});
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(firstDifference(images.value(targets[0].displayID), pattern(left)), "");
    EXPECT_EQ(firstDifference(images.value(targets[1].displayID), pattern(right)), "");

    // A live region of the right monitor, in points from its top-left corner.
    const std::optional<QImage> region = engine->grabRegionNow(targets[1], QRectF(100, 50, 300, 200));
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(firstDifference(*region, pattern(QRect(right.x() + 100, 50, 300, 200))), "");
    // Past the monitor's bottom-right corner only what is on it.
    const std::optional<QImage> edge
        = engine->grabRegionNow(targets[1], QRectF(right.width() - 80, right.height() - 24, 200, 200));
    ASSERT_TRUE(edge.has_value());
    EXPECT_EQ(
        firstDifference(*edge, pattern(QRect(right.right() + 1 - 80, right.height() - 24, 80, 24))), "");
}

TEST_F(CaptureEngineX11Test, WindowGrabHasTheWindowWithItsDecoration)
{
    OwnWindow window(QRect(300, 200, 400, 300), QColor(20, 160, 90));
    ASSERT_TRUE(window.exposed());
    pause(300ms);
    const quint32 id = static_cast<quint32>(window.winId());
    const std::optional<QRect> frame = X11WindowList::frameOf(id);
    ASSERT_TRUE(frame.has_value());
    // The window manager's decoration makes the frame larger than the client.
    ASSERT_GT(frame->height(), 300);

    const WindowGrabResult plain = engine->grabWindowNow(id, false, kColorSpaceSRGB, 1);
    ASSERT_TRUE(plain.grab.has_value());
    EXPECT_FALSE(plain.grab->hasShadow);
    EXPECT_FALSE(plain.grab->image.hasAlphaChannel());
    EXPECT_EQ(plain.grab->frame, QRectF(*frame));
    EXPECT_EQ(plain.grab->image.size(), frame->size());
    const QPoint client = window.mapToGlobal(QPoint(0, 0)) - frame->topLeft();
    EXPECT_EQ(plain.grab->image.pixelColor(client + QPoint(200, 150)), QColor(20, 160, 90));
    EXPECT_EQ(plain.grab->image.pixelColor(client + QPoint(0, 0)), QColor(20, 160, 90));

    const WindowGrabResult shadowed = engine->grabWindowNow(id, true, kColorSpaceSRGB, 1);
    ASSERT_TRUE(shadowed.grab.has_value());
    EXPECT_TRUE(shadowed.grab->hasShadow);
    const QImage& image = shadowed.grab->image;
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_GT(image.width(), frame->width());
    EXPECT_GT(image.height(), frame->height());
    // Trimmed to the shadow: fully transparent only at the far corners, the window opaque inside.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    const QPoint centre(image.width() / 2, image.height() / 2);
    EXPECT_EQ(image.pixelColor(centre).alpha(), 255);
    EXPECT_EQ(image.pixelColor(centre).rgb(), QColor(20, 160, 90).rgb());
    // The shadow falls below the window: the margin under it is deeper than the one over it.
    int top = 0;
    while (top < image.height() && qAlpha(image.pixel(centre.x(), top)) < 255)
        ++top;
    int bottom = image.height() - 1;
    while (bottom > 0 && qAlpha(image.pixel(centre.x(), bottom)) < 255)
        --bottom;
    EXPECT_EQ(bottom - top + 1, frame->height());
    EXPECT_GT(image.height() - 1 - bottom, top);

    const WindowGrabResult gone = engine->grabWindowNow(0x7ffffff0, false, kColorSpaceSRGB, 1);
    EXPECT_EQ(gone.failure, std::optional<CaptureFailure>(CaptureFailure::noWindow));
}

// The window list never offers our own windows, so the user who points at another program's
// window through an editor of ours chose that program's window: the shot holds it, not the editor
// that covers it (an ordinary window of ours, which a freeze keeps).
TEST_F(CaptureEngineX11Test, WindowGrabLeavesOutOurWindowsLyingOverTheChosenOne)
{
    TestDesktop::PeerWindow peer(QStringLiteral("Peer under an editor"), QRect(250, 200, 560, 360));
    ASSERT_TRUE(peer.ready());
    const quint32 id = static_cast<quint32>(peer.id());
    const WindowGrabResult alone = engine->grabWindowNow(id, false, kColorSpaceSRGB, 1);
    ASSERT_TRUE(alone.grab.has_value());

    OwnWindow editor(QRect(360, 300, 300, 180), QColor(200, 30, 160));
    ASSERT_TRUE(editor.exposed());
    pause(300ms);
    const QList<ScreenTarget> targets = ScreenTarget::all();
    ASSERT_FALSE(targets.isEmpty());
    const std::optional<QImage> screen = engine->grabDisplayNow(targets[0], false);
    ASSERT_TRUE(screen.has_value());
    ASSERT_EQ(screen->pixelColor(editor.geometry().center()), QColor(200, 30, 160)) << "the editor is on top";

    const WindowGrabResult covered = engine->grabWindowNow(id, false, kColorSpaceSRGB, 1);
    ASSERT_TRUE(covered.grab.has_value());
    ASSERT_EQ(covered.grab->image.size(), alone.grab->image.size());
    // Under the editor's inside (the peer's own title bar may change colour with the focus).
    const QRect under
        = editor.geometry().adjusted(10, 10, -10, -10).translated(-covered.grab->frame.topLeft().toPoint());
    EXPECT_EQ(firstDifference(covered.grab->image.copy(under), alone.grab->image.copy(under)), "");
    // The editor comes back.
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return X11OwnWindows::hiddenCount() == 0 && editor.isVisible(); }));
}

TEST_F(CaptureEngineX11Test, WindowsThatMustNeverBeCapturedAreHiddenForTheMomentOfTheFreeze)
{
    OwnWindow hidden(QRect(200, 150, 400, 300), Qt::red);
    OwnWindow kept(QRect(900, 150, 300, 200), Qt::blue);
    ASSERT_TRUE(hidden.exposed());
    ASSERT_TRUE(kept.exposed());
    X11OwnWindows::setExcludedFromCapture(hidden.windowHandle(), true);
    pause(300ms);
    const QList<ScreenTarget> targets = ScreenTarget::all();
    ASSERT_EQ(targets.size(), 1);

    const QSet<quint32> keep { static_cast<quint32>(kept.winId()) };
    const FrozenImages images = engine->freezeNow(targets, true, keep);
    ASSERT_TRUE(images.contains(targets[0].displayID));
    const QImage& image = images.value(targets[0].displayID);
    // Where the marked window was, the desktop shows.
    const QRect inside = hidden.geometry().adjusted(10, 10, -10, -10);
    EXPECT_EQ(firstDifference(image.copy(inside), pattern(inside)), "");
    // The kept window stays in the image.
    EXPECT_EQ(image.pixelColor(kept.geometry().center()), QColor(Qt::blue));

    // The window comes back afterwards, and a region grab hides it the same way.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return X11OwnWindows::hiddenCount() == 0 && hidden.isVisible(); }));
    ASSERT_TRUE(hidden.exposed());
    pause(200ms);
    const std::optional<QImage> region = engine->grabRegionNow(targets[0], QRectF(inside));
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(firstDifference(*region, pattern(inside)), "");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return hidden.isVisible(); }));

    // Unmarked, it is part of the screen like any window.
    X11OwnWindows::setExcludedFromCapture(hidden.windowHandle(), false);
    ASSERT_TRUE(hidden.exposed());
    pause(200ms);
    const std::optional<QImage> shown = engine->grabDisplayNow(targets[0], false);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->pixelColor(hidden.geometry().center()), QColor(Qt::red));
}

// While the selection overlay is up, a window the freeze hid must not come back over it: a hold keeps
// it off the screen until the last hold ends, however the holds and the grab's end interleave.
TEST_F(CaptureEngineX11Test, HiddenWindowsComeBackOnlyWhenTheLastHoldEnds)
{
    OwnWindow hidden(QRect(200, 150, 400, 300), Qt::red);
    ASSERT_TRUE(hidden.exposed());
    X11OwnWindows::setExcludedFromCapture(hidden.windowHandle(), true);
    pause(200ms);
    const QList<ScreenTarget> targets = ScreenTarget::all();
    ASSERT_FALSE(targets.isEmpty());

    auto outer = std::make_unique<X11OwnWindows::HiddenHold>();
    const FrozenImages images = engine->freezeNow(targets, true, {});
    ASSERT_TRUE(images.contains(targets[0].displayID));
    // The grab has ended (its restore has run) but the window stays off.
    ASSERT_TRUE(TestSupport::waitUntil([] { return !X11OwnWindows::isGrabbing(); }));
    pause(100ms);
    EXPECT_FALSE(hidden.isVisible());
    {
        X11OwnWindows::HiddenHold inner;
        outer.reset();
        pause(100ms);
        EXPECT_FALSE(hidden.isVisible()) << "a hold is still on";
    }
    EXPECT_TRUE(TestSupport::waitUntil([&] { return hidden.isVisible(); }));
    EXPECT_FALSE(X11OwnWindows::isHoldingHidden());

    // Without a hold the window comes back as soon as the grab is done.
    engine->freezeNow(targets, true, {});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return hidden.isVisible() && !X11OwnWindows::isGrabbing(); }));
    X11OwnWindows::setExcludedFromCapture(hidden.windowHandle(), false);
}

TEST_F(CaptureEngineX11Test, WarmUpFillsTheCacheSoThatAFreezeNeedsNoFetch)
{
    engine->warm(false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !engine->cacheState().ownApps.isEmpty(); }));
    const CaptureEngine::CacheState state = engine->cacheState();
    EXPECT_TRUE(state.warmedCapture);
    EXPECT_EQ(state.displayIDs.size(), 1);
    EXPECT_EQ(state.ownApps, QList<qint64>({ QCoreApplication::applicationPid() }));

    const QList<ScreenTarget> targets = ScreenTarget::all();
    std::optional<FrozenImages> frozen;
    engine->freeze(targets, true, {}, [&](FrozenImages images) { frozen = images; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return frozen.has_value(); }));
    EXPECT_EQ(firstDifference(
                  frozen->value(targets[0].displayID), pattern(QRect(QPoint(0, 0), background.rootSize()))),
        "");
}

} // namespace
