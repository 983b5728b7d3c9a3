// The overlay leaving the screen on a real X server: a grab right after it waits for the windows it
// uncovered to draw that area again, and no longer than they need, and says what it waited for.
#include "Platform/X11OwnWindows.h"
#include "Platform/X11ScreenSource.h"
#include "Platform/X11WindowList.h"
#include "TestSupport.h"

#include <QEvent>
#include <QObject>
#include <QPainter>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

} // namespace
