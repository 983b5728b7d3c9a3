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

class ClickCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

void clickAt(const QPoint& logical)
{
    const QPoint at = (QPointF(logical) * qApp->devicePixelRatio()).toPoint();
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QStringLiteral("1") });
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
    ASSERT_TRUE(pin.geometry().contains(centre));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));

    clickAt(centre);
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(below.presses, 0) << "an open pin takes the click";

    pin.setLocked(true);
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_TRUE(pin.isVisible());
    clickAt(centre);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return below.presses == 1; }));
}

} // namespace
