// A pin on a real X server: while it is open it takes the clicks on it; once locked the clicks go
// through it to the window beneath.
#include "KivFloat/PinWindow/PinWindow.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Counts the presses delivered to this widget. The test reads the count to learn which window the
// X server gave a click to.
class ClickCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

void clickAt(const QPoint& logical)
{
    // Qt geometry is in logical units while xdotool moves in device pixels: at a ratio of 2,
    // logical (549, 449) becomes (1098, 898).
    const QPoint at = (QPointF(logical) * qApp->devicePixelRatio()).toPoint();
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QStringLiteral("1") });
    // The click has been sent once xdotool has exited. The result is not checked, so after 5 s the
    // test goes on and its own expectations decide.
    TestSupport::waitUntil(
        [&] { return xdotool.state() == QProcess::NotRunning; }, std::chrono::milliseconds(5000));
}

TEST(PinWindowX11Test, LockedPinLetsClicksThroughToTheWindowBelow)
{
    ClickCounter below;
    below.setWindowTitle(QStringLiteral("Below"));
    below.setGeometry(300, 250, 500, 400);
    below.show();
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return below.windowHandle() && below.windowHandle()->isExposed(); }));
    // Let the window manager place it.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    // Read only after the pause, because the window manager may have moved the window from the
    // place it asked for, and both the pin and the clicks are aimed at this point.
    const QPoint centre = below.geometry().center();

    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    PinWindow::Environment environment;
    environment.pointer = [centre] { return QPointF(centre); };
    environment.animate = false;
    PinWindow pin(image, 1, 1, environment);
    pin.showIn(QRectF(QGuiApplication::primaryScreen()->availableGeometry()));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return pin.windowHandle() && pin.windowHandle()->isExposed(); }));
    // If the pin did not cover the point, the first click would miss it and neither expectation
    // below would say anything about pins.
    ASSERT_TRUE(pin.geometry().contains(centre));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));

    clickAt(centre);
    // The check is that nothing arrives, so a press wrongly passed on needs time to show up before
    // the count is read.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(below.presses, 0) << "an open pin takes the click";

    pin.setLocked(true);
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    // A hidden pin would let the click through as well, so the test means something only while the
    // locked pin is still showing.
    ASSERT_TRUE(pin.isVisible());
    clickAt(centre);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return below.presses == 1; }));
}

// A pin opens without taking the keyboard from the window the user works in; clicked, it takes it,
// and Escape held as people hold it closes that pin and no other.
TEST(PinWindowX11Test, APinTakesTheKeyboardOnlyWhenClickedAndEscapeThenClosesIt)
{
    QWidget working;
    working.setWindowTitle(QStringLiteral("Working"));
    working.setGeometry(100, 100, 400, 300);
    working.show();
    working.activateWindow();
    // The working window must really hold the keyboard first, or the later check that the pins
    // left it there would prove nothing.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return QGuiApplication::focusWindow() == working.windowHandle(); }));

    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The position is copied into the pointer function, since the parameter ends with this call
    // while the returned pin may still hold the function.
    const auto openPin = [&](QPoint at) {
        PinWindow::Environment environment;
        environment.pointer = [at] { return QPointF(at); };
        environment.animate = false;
        auto pin = std::make_unique<PinWindow>(image, 1, 1, environment);
        pin->showIn(QRectF(QGuiApplication::primaryScreen()->availableGeometry()));
        TestSupport::waitUntil([&] { return pin->windowHandle() && pin->windowHandle()->isExposed(); });
        return pin;
    };
    auto first = openPin({ 900, 300 });
    auto second = openPin({ 900, 700 });
    // Both pins add to one counter, so a final count of 1 with the first pin still visible means
    // that the second alone was closed.
    int closed = 0;
    first->onClose = [&](PinWindow*) { ++closed; };
    second->onClose = [&](PinWindow*) { ++closed; };
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(QGuiApplication::focusWindow(), working.windowHandle()) << "showing a pin takes no keyboard";

    clickAt(second->geometry().center());
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return QGuiApplication::focusWindow() == second->windowHandle(); }));
    // One xdotool run presses Escape, waits 0.15 s and releases it, so the key is not left down
    // for whatever runs next.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                  { QStringLiteral("keydown"), QStringLiteral("Escape"), QStringLiteral("sleep"),
                      QStringLiteral("0.15"), QStringLiteral("keyup"), QStringLiteral("Escape") }),
        0);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !second->isVisible(); }));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(first->isVisible());
}

} // namespace
