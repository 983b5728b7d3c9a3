// Windows of ours leaving the screen on a real X server: a grab right after the overlay closed waits
// for the windows it uncovered to draw that area again, and no longer than they need; a grab that
// hides a window waits for the window manager to take its frame away; each says what it waited for.
#include "Platform/X11Connection.h"
#include "Platform/X11OwnWindows.h"
#include "Platform/X11RepaintWatch.h"
#include "Platform/X11ScreenSource.h"
#include "Platform/X11WindowList.h"
#include "TestDesktop.h"
#include "TestSupport.h"

#include <QEvent>
#include <QObject>
#include <QPainter>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

class PlainWindow : public QWidget {
public:
    PlainWindow(QColor colour, Qt::WindowFlags flags)
        : QWidget(nullptr, flags)
        , colour(colour)
    { }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }

private:
    QColor colour;
};

// A program that is slow to draw what it is shown again: a grab that does not wait for it reads
// what covered it.
class SlowExposure : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose)
            QThread::msleep(40);
        return false;
    }
};

bool managedAndViewable(const QWidget& window)
{
    const QList<X11WindowList::DesktopWindow> windows = X11WindowList::windows();
    return std::any_of(windows.begin(), windows.end(),
        [&](const X11WindowList::DesktopWindow& w) { return w.window == window.winId() && w.viewable; });
}

QRgb pixelAt(const QPoint& point)
{
    const QImage image = X11ScreenSource::grab(QRect(point, QSize(1, 1)));
    return image.isNull() ? 0 : image.pixel(0, 0) & 0xffffff;
}

// A window of another program that never draws: the server paints its background whenever it is
// uncovered, and nobody is asked to draw it (no program selected its exposures).
class BackgroundOnlyWindow {
public:
    BackgroundOnlyWindow(const QRect& geometry, uint32_t background)
    {
        c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        // A managed window, among the ones the window manager lists.
        const uint32_t values[] = { background };
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(geometry.x()),
            static_cast<int16_t>(geometry.y()), static_cast<uint16_t>(geometry.width()),
            static_cast<uint16_t>(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
            XCB_CW_BACK_PIXEL, values);
        xcb_map_window(c, window);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    ~BackgroundOnlyWindow()
    {
        xcb_destroy_window(c, window);
        xcb_disconnect(c);
    }
    quint64 id() const { return window; }

private:
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
};

bool listedAndViewable(quint64 window)
{
    const QList<X11WindowList::DesktopWindow> windows = X11WindowList::windows();
    return std::any_of(windows.begin(), windows.end(),
        [&](const X11WindowList::DesktopWindow& w) { return w.window == window && w.viewable; });
}

// The grab used to wait its whole allowance for a window nobody draws (time ran out, 0 drawings),
// on every capture while Home was open over it.
TEST(X11OwnWindowsX11Test, NoProgramIsWaitedForThatIsNeverAskedToDraw)
{
    ASSERT_TRUE(X11ScreenSource::isAvailable());
    BackgroundOnlyWindow silent(QRect(900, 300, 400, 300), 0x0000ff);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return listedAndViewable(silent.id()); }));
    EXPECT_FALSE(X11RepaintWatch::answersExposures(silent.id()));
    const std::optional<QRect> frame = X11WindowList::frameOf(silent.id());
    ASSERT_TRUE(frame);
    const QRect inside = frame->adjusted(40, 60, -40, -40);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pixelAt(inside.center()) == 0x0000ff; }));

    PlainWindow overlay(
        Qt::green, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    overlay.setGeometry(inside);
    overlay.show();
    EXPECT_TRUE(X11RepaintWatch::answersExposures(overlay.winId()));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pixelAt(inside.center()) == 0x00ff00; }));
    X11OwnWindows::takeOffOverlay({ overlay.winId() }, [&] { overlay.hide(); });
    QString waited;
    std::atomic<bool> done = false;
    std::thread grab([&] {
        waited = X11OwnWindows::waitForRepaint();
        done = true;
    });
    TestSupport::waitUntil([&] { return done.load(); }, 3s);
    grab.join();
    EXPECT_TRUE(waited.startsWith(QLatin1String("our overlay closed, 0 windows behind")))
        << waited.toStdString();
    EXPECT_TRUE(waited.endsWith(QLatin1String("all drawn"))) << waited.toStdString();
    EXPECT_EQ(pixelAt(inside.center()), 0x0000ffu);

    // A program asked to draw that draws nothing (hung, busy) holds a grab only as long as a
    // drawing program takes to begin, not the whole allowance.
    const std::unique_ptr<X11RepaintWatch> watch = X11RepaintWatch::start();
    ASSERT_TRUE(watch);
    watch->uncovered(QRegion(inside), false, {});
    const X11RepaintWatch::Outcome outcome = watch->wait(5s, 3ms, 60ms);
    EXPECT_TRUE(outcome.unanswered) << outcome.describe().toStdString();
    EXPECT_FALSE(outcome.complete);
    EXPECT_LT(outcome.waitedMs, 2000.0) << outcome.describe().toStdString();
}

TEST(X11OwnWindowsX11Test, AGrabAfterTheOverlayClosedWaitsForWhatItUncovered)
{
    ASSERT_TRUE(X11ScreenSource::isAvailable());
    PlainWindow behind(Qt::red, Qt::Window);
    behind.setWindowTitle(QStringLiteral("Behind"));
    behind.setGeometry(300, 300, 400, 300);
    behind.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return managedAndViewable(behind); }));
    const QPoint inBehind = behind.mapToGlobal(behind.rect().center());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pixelAt(inBehind) == 0xff0000; }));
    SlowExposure slow;
    behind.windowHandle()->installEventFilter(&slow);

    struct Row {
        const char* name;
        QRect overlay;
        QPoint probe; // a pixel the overlay covered, and what must be there after the wait
        QRgb colour;
        const char* waitedFor;
    };
    const QRect root(QPoint(0, 0), X11ScreenSource::rootSize());
    const Row rows[] = {
        { "over a window that draws again slowly", root, inBehind, 0xff0000,
            "our overlay closed, 1 windows behind" },
        // Only the desktop's background, which the server draws: nothing to wait for.
        { "over the bare desktop", QRect(20, 20, 120, 80), {}, 0, "our overlay closed, 0 windows behind" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlainWindow overlay(
            Qt::green, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        overlay.setGeometry(row.overlay);
        overlay.show();
        const QPoint inOverlay = row.overlay.center();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return pixelAt(inOverlay) == 0x00ff00; }));

        X11OwnWindows::takeOffOverlay({ overlay.winId() }, [&] { overlay.hide(); });
        // The grab runs off the main thread, which draws the windows of this process meanwhile.
        QString waited;
        QRgb seen = 0;
        std::atomic<bool> done = false;
        std::thread grab([&] {
            waited = X11OwnWindows::waitForRepaint();
            if (row.colour != 0)
                seen = pixelAt(row.probe);
            done = true;
        });
        TestSupport::waitUntil([&] { return done.load(); }, 3s);
        grab.join();
        EXPECT_TRUE(waited.startsWith(QLatin1String(row.waitedFor))) << waited.toStdString();
        EXPECT_TRUE(waited.endsWith(QLatin1String("all drawn"))) << waited.toStdString();
        if (row.colour != 0) {
            EXPECT_EQ(seen, row.colour);
        }
        // Nothing left over for the next grab.
        EXPECT_EQ(X11OwnWindows::waitForRepaint(), QString());
    }
}

// A window manager's frame around a window of ours, held by another client as the manager holds
// it: a background of its own, and a delay before it goes once the window has.
class SlowFrame {
public:
    SlowFrame(const QRect& geometry, uint32_t background)
    {
        c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        frame = xcb_generate_id(c);
        // Outside the real manager's care, as its own frames are.
        const uint32_t values[] = { background, 1 };
        xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, screen->root, static_cast<int16_t>(geometry.x()),
            static_cast<int16_t>(geometry.y()), static_cast<uint16_t>(geometry.width()),
            static_cast<uint16_t>(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
            XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, frame);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    ~SlowFrame()
    {
        if (leaving.joinable())
            leaving.join();
        xcb_destroy_window(c, frame);
        xcb_disconnect(c);
    }

    void adopt(WId window, const QPoint& at)
    {
        xcb_reparent_window(c, static_cast<xcb_window_t>(window), frame, static_cast<int16_t>(at.x()),
            static_cast<int16_t>(at.y()));
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    void leaveNow()
    {
        xcb_unmap_window(c, frame);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    // Takes the frame off the screen `after` from now, as the manager does once it has seen the
    // window go.
    void leaveAfter(std::chrono::milliseconds after)
    {
        leaving = std::thread([this, after] {
            std::this_thread::sleep_for(after);
            xcb_unmap_window(c, frame);
            xcb_flush(c);
        });
    }

private:
    xcb_connection_t* c = nullptr;
    xcb_window_t frame = 0;
    std::thread leaving;
};

TEST(X11OwnWindowsX11Test, AGrabWaitsForTheWindowManagerToTakeAHiddenWindowsFrameAway)
{
    // Without it a toast hidden for the grab was in the shot: its frame still showed its last
    // picture when the screen was read.
    ASSERT_TRUE(X11ScreenSource::isAvailable());
    TestDesktop::Background background;
    const QRect frameArea(60, 60, 200, 120);
    const QPoint probe = frameArea.center();
    SlowFrame frame(frameArea, 0x0000ff);
    PlainWindow toast(Qt::green, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    toast.setGeometry(QRect(frameArea.topLeft(), frameArea.size()));
    toast.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toast.windowHandle()->isExposed(); }));
    frame.adopt(toast.winId(), QPoint(0, 0));
    toast.update();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pixelAt(probe) == 0x00ff00; }));
    X11OwnWindows::setExcludedFromCapture(toast.windowHandle(), true);

    ASSERT_TRUE(X11OwnWindows::hide(false));
    frame.leaveAfter(60ms);
    QString waited;
    QRgb seen = 0;
    std::atomic<bool> done = false;
    std::thread grab([&] {
        waited = X11OwnWindows::waitForRepaint();
        seen = pixelAt(probe);
        done = true;
    });
    TestSupport::waitUntil([&] { return done.load(); }, 3s);
    grab.join();
    EXPECT_EQ(seen, TestDesktop::patternAt(probe.x(), probe.y()) & 0xffffff) << "the frame was in the shot";
    EXPECT_TRUE(waited.contains(QLatin1String("1 window manager frames to leave"))) << waited.toStdString();
    EXPECT_TRUE(waited.endsWith(QLatin1String("all drawn"))) << waited.toStdString();
    X11OwnWindows::restore();
}

// A window without a background, above the others: the server fills nothing in it when what
// covered it leaves.
class UnfilledWindow {
public:
    explicit UnfilledWindow(const QRect& geometry)
    {
        c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        const uint32_t values[] = { XCB_BACK_PIXMAP_NONE, 1 };
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(geometry.x()),
            static_cast<int16_t>(geometry.y()), static_cast<uint16_t>(geometry.width()),
            static_cast<uint16_t>(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
            XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, window);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    ~UnfilledWindow()
    {
        xcb_destroy_window(c, window);
        xcb_disconnect(c);
    }

private:
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
};

// A compositing manager as the watch sees it: a client that draws on the root window.
class FakeCompositor {
public:
    FakeCompositor()
    {
        c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root = screen->root;
        gc = xcb_generate_id(c);
        const uint32_t values[] = { screen->white_pixel, 1 };
        // Over the windows on the root, as a compositing manager's picture is.
        xcb_create_gc(c, gc, root, XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE, values);
    }
    ~FakeCompositor()
    {
        xcb_free_gc(c, gc);
        xcb_disconnect(c);
    }
    void draw(const QRect& area)
    {
        const xcb_rectangle_t rectangle { static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
            static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height()) };
        xcb_poly_fill_rectangle(c, root, gc, 1, &rectangle);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

private:
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_gcontext_t gc = 0;
};

// On a composited screen the grab waited a quiet time after every picture, also for nothing to
// draw; and a picture drawn while a hidden window's frame was still up ended the wait when the
// window manager had taken the frame away before the watch looked, so the empty frame was shot.
TEST(X11OwnWindowsX11Test, ACompositedScreenIsWaitedForUntilItsFirstPictureWithoutTheFrame)
{
    ASSERT_TRUE(X11ScreenSource::isAvailable());
    const QRect frameArea(60, 260, 200, 120);
    // Far longer than any drawing here takes: a wait that ends before it did not wait for it.
    constexpr auto longQuiet = 2s;

    struct Row {
        const char* name;
        QRegion expected;
        bool composited;
    };
    const Row rows[] = {
        { "nothing to draw again, no compositing", {}, false },
        { "nothing to draw again, composited", {}, true },
        { "a composited picture", QRegion(frameArea), true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeCompositor compositor;
        const std::unique_ptr<X11RepaintWatch> watch = X11RepaintWatch::start();
        ASSERT_TRUE(watch);
        watch->uncovered(row.expected, row.composited, {});
        std::thread draws;
        if (!row.expected.isEmpty())
            draws = std::thread([&] { compositor.draw(frameArea); });
        const X11RepaintWatch::Outcome outcome = watch->wait(5s, longQuiet, 5s);
        if (draws.joinable())
            draws.join();
        EXPECT_TRUE(outcome.complete) << outcome.describe().toStdString();
        EXPECT_LT(outcome.waitedMs, 1000.0) << outcome.describe().toStdString();
    }

    // The frame goes before the watch looks at it; the compositing manager has drawn the empty
    // frame, and draws the screen without it only later. Under the frame a window that the server
    // never fills, as nothing is filled when a window leaves a composited screen.
    FakeCompositor compositor;
    UnfilledWindow under(frameArea.adjusted(-20, -20, 20, 20));
    SlowFrame frame(frameArea, 0x0000ff);
    PlainWindow toast(Qt::green, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    toast.setGeometry(frameArea);
    toast.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toast.windowHandle()->isExposed(); }));
    frame.adopt(toast.winId(), QPoint(0, 0));
    const std::unique_ptr<X11RepaintWatch> watch = X11RepaintWatch::start();
    ASSERT_TRUE(watch);
    watch->leaving({ toast.winId() });
    toast.hide();
    X11Connection::sync();
    compositor.draw(frameArea); // the empty frame
    frame.leaveNow();
    watch->uncovered(QRegion(frameArea), true, { toast.winId() });
    std::atomic<bool> drawnWithout = false;
    std::thread later([&] {
        std::this_thread::sleep_for(30ms);
        drawnWithout = true;
        compositor.draw(frameArea);
    });
    const X11RepaintWatch::Outcome outcome = watch->wait(5s, longQuiet, 5s);
    const bool endedAfterThePicture = drawnWithout.load();
    later.join();
    EXPECT_TRUE(endedAfterThePicture)
        << "the wait ended on the picture with the frame: " << outcome.describe().toStdString();
    EXPECT_TRUE(outcome.complete) << outcome.describe().toStdString();
    EXPECT_EQ(outcome.frames, 1) << outcome.describe().toStdString();
    EXPECT_LT(outcome.waitedMs, 1000.0) << outcome.describe().toStdString();
}

} // namespace
