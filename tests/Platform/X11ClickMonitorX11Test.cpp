// Left presses in any window reach the monitor as raw input, other buttons do not, and a stopped
// monitor hears nothing more.
#include "Platform/X11ClickMonitor.h"

#include "TestDesktop.h"
#include "TestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(X11ClickMonitor, TellsLeftPressesAnywhereAndStopsWhenDestroyed)
{
    // A window of another kind under the pointer: the press goes to it, and the monitor still hears.
    QWidget target;
    target.setGeometry(200, 200, 300, 200);
    target.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return target.isVisible(); }));

    int presses = 0;
    std::unique_ptr<X11ClickMonitor> monitor = X11ClickMonitor::start([&] { ++presses; });
    ASSERT_TRUE(monitor) << "Xvfb offers XInput 2.2";

    ASSERT_TRUE(TestDesktop::xdotool({ "mousemove", "300", "300", "click", "1" }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return presses == 1; }));

    ASSERT_TRUE(TestDesktop::xdotool({ "click", "3" }));
    ASSERT_TRUE(TestDesktop::xdotool({ "click", "2" }));
    ASSERT_TRUE(TestDesktop::xdotool({ "mousemove", "20", "20", "click", "1" }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return presses >= 2; }));
    TestSupport::drainMainQueue();
    EXPECT_EQ(presses, 2) << "right and middle presses are not clicks";

    monitor.reset();
    ASSERT_TRUE(TestDesktop::xdotool({ "click", "1" }));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(presses, 2);
}
