// Synthetic wheel and key input, and re-activation, delivered by a real X server and window
// manager to real windows.
#include "Platform/SyntheticInput.h"

#include "TestSupport.h"

#include <QCursor>
#include <QKeyEvent>
#include <QProcess>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

// Keeps what really arrived at the window, so the tests compare delivered events and not only the
// return values of the input calls. Both lists grow in order of arrival, and only while the event
// loop runs.
class Recorder : public QWidget {
public:
    std::vector<QPoint> wheels;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;

protected:
    void wheelEvent(QWheelEvent* event) override { wheels.push_back(event->angleDelta()); }
    // Pressing a key with Ctrl or Shift also delivers the modifier's own press, and a held key
    // repeats. Both are dropped, so Ctrl+V leaves the single entry (Key_V, ControlModifier) and
    // tests can index by key press.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!event->isAutoRepeat() && event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift)
            keys.emplace_back(event->key(), event->modifiers());
    }
};

// Returns false if the window is not active within five seconds. Callers assert the result before
// they send keys, which go to whichever window has the focus.
bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    // Both Qt and the window manager must agree that it is the active window.
    return TestSupport::waitUntil(
        [&] { return window.isActiveWindow() && SyntheticInput::shared().activeWindow() == window.winId(); },
        5s);
}

TEST(SyntheticInputX11Test, WheelNotchesReachTheWindowUnderThePointer)
{
    SyntheticInput& input = SyntheticInput::shared();
    ASSERT_TRUE(input.isAvailable());
    Recorder window;
    window.setGeometry(100, 100, 300, 200);
    ASSERT_TRUE(showActive(window));
    // Taken after the window is shown, so the point follows the place the window manager really
    // gave it.
    const QPoint centre = window.mapToGlobal(QPoint(150, 100));
    // scroll() takes no position, so the pointer must stand over the window first. A missing or
    // failing xdotool gives a non-zero result and ends the test here.
    ASSERT_EQ(QProcess::execute(
                  "xdotool", { "mousemove", QString::number(centre.x()), QString::number(centre.y()) }),
        0);

    ASSERT_TRUE(input.scroll(2, 0));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.wheels.size() >= 2; }));
    for (const QPoint& delta : window.wheels)
        EXPECT_LT(delta.y(), 0) << "scrolling down turns the wheel towards the user";
    // Without this the next wait would be met at once by the notches already recorded.
    window.wheels.clear();

    ASSERT_TRUE(input.scroll(-1, 0));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !window.wheels.empty(); }));
    EXPECT_GT(window.wheels.front().y(), 0);
    window.wheels.clear();

    ASSERT_TRUE(input.scroll(0, 1));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !window.wheels.empty(); }));
    EXPECT_LT(window.wheels.front().x(), 0) << "scrolling right";
    EXPECT_EQ(window.wheels.front().y(), 0);
}

TEST(SyntheticInputX11Test, KeyPressWithModifiersReachesTheFocusedWindow)
{
    Recorder window;
    window.setGeometry(150, 150, 200, 100);
    ASSERT_TRUE(showActive(window));
    // The keys by their place: V (9) and 4 (21).
    ASSERT_TRUE(SyntheticInput::shared().pressKey(9, Qt::ControlModifier));
    // Shift on the 4 key is expected as Key_Dollar, not Key_4, so this needs a keyboard layout
    // with the dollar sign there.
    ASSERT_TRUE(SyntheticInput::shared().pressKey(21, Qt::ShiftModifier));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.keys.size() >= 2; }));
    EXPECT_EQ(window.keys[0].first, Qt::Key_V);
    EXPECT_EQ(window.keys[0].second, Qt::ControlModifier);
    EXPECT_EQ(window.keys[1].first, Qt::Key_Dollar);
    EXPECT_EQ(window.keys[1].second, Qt::ShiftModifier);
    EXPECT_FALSE(SyntheticInput::shared().pressKey(0x34, Qt::NoModifier)) << "a code with no key";
}

TEST(SyntheticInputX11Test, PointerMovesAndHeldKeysAreSeen)
{
    SyntheticInput& input = SyntheticInput::shared();
    ASSERT_TRUE(input.movePointer(QPoint(321, 234)));
    EXPECT_TRUE(TestSupport::waitUntil([] { return QCursor::pos() == QPoint(321, 234); }));

    // Escape (53) held down by another client, then let go.
    EXPECT_FALSE(input.isKeyDown(53));
    // xdotool exits with the key still down, so the keyup below has to run. The checks in between
    // are EXPECT, which do not leave the test early.
    ASSERT_EQ(QProcess::execute("xdotool", { "keydown", "Escape" }), 0);
    EXPECT_TRUE(input.isKeyDown(53));
    EXPECT_FALSE(input.isKeyDown(0)) << "another key";
    ASSERT_EQ(QProcess::execute("xdotool", { "keyup", "Escape" }), 0);
    EXPECT_FALSE(input.isKeyDown(53));
    // 0x34 is 52, right beside Escape's 53, and must read as not held.
    EXPECT_FALSE(input.isKeyDown(0x34)) << "a code with no key";
}

TEST(SyntheticInputX11Test, PreviouslyActiveWindowIsActivatedAgain)
{
    QWidget first, second;
    first.setWindowTitle("first");
    second.setWindowTitle("second");
    first.setGeometry(50, 50, 200, 100);
    second.setGeometry(400, 300, 200, 100);
    ASSERT_TRUE(showActive(first));
    const std::optional<quint64> previous = SyntheticInput::shared().activeWindow();
    // An empty optional never equals a window id, so passing this also makes the dereference below
    // valid.
    ASSERT_EQ(previous, first.winId());
    ASSERT_TRUE(showActive(second));

    // The return value and the effect are checked apart, since the window manager changes the
    // active window later.
    ASSERT_TRUE(SyntheticInput::shared().activateWindow(*previous));
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return SyntheticInput::shared().activeWindow() == first.winId(); }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return first.isActiveWindow(); }));
}

} // namespace
