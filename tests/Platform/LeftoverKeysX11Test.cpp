// A key held when a window of ours takes the keyboard, on a real X server with its auto-repeat on:
// the window ignores it, repeats included, until it is released; the next press is the window's.
#include "Platform/X11KeyboardGrab.h"
#include "Platform/X11LeftoverKeys.h"
#include "TestDesktop.h"
#include "TestSupport.h"

#include <QKeyEvent>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;

class KeyCountingWindow : public QWidget {
public:
    KeyCountingWindow()
    {
        setWindowTitle(QStringLiteral("Keys"));
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(200, 200, 300, 200);
    }
    int presses = 0;
    int releases = 0;
    int controlPresses = 0;
    int controlReturns = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_X)
            ++presses;
        if (event->key() == Qt::Key_Control)
            ++controlPresses;
        if (event->key() == Qt::Key_Return && event->modifiers().testFlag(Qt::ControlModifier))
            ++controlReturns;
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_X)
            ++releases;
    }
};

void showActive(KeyCountingWindow& window)
{
    window.show();
    window.activateWindow();
    window.setFocus();
    TestSupport::waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
}

// The ways a window of ours comes to the keyboard.
struct Opening {
    const char* name;
    std::function<void(KeyCountingWindow&)> open;
};

const Opening openings[] = {
    { "the window manager gives it the focus", showActive },
    { "it grabs the keyboard (the overlay, a card's drag)",
        [](KeyCountingWindow& window) {
            showActive(window);
            window.grabKeyboard();
        } },
    { "it holds the whole keyboard (the inspector)",
        [](KeyCountingWindow& window) {
            window.show();
            TestSupport::waitUntil(
                [&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
            EXPECT_TRUE(X11KeyboardGrab::grab(window.winId()));
        } },
};

void closeWindow(KeyCountingWindow& window)
{
    window.releaseKeyboard();
    X11KeyboardGrab::release();
    window.hide();
    TestSupport::waitUntil([] { return false; }, 100ms);
}

// Runs xdotool with `arguments` while the event loop goes on.
bool runXdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    TestSupport::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10s);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class LeftoverKeysX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        X11LeftoverKeys::install();
        ASSERT_TRUE(X11LeftoverKeys::isInstalled());
    }
};

TEST_F(LeftoverKeysX11Test, AWindowKeepsTheRepeatsOfAKeyPressedInIt)
{
    // Shows that the server repeats a held key here, so that the other test's silence means
    // something.
    KeyCountingWindow window;
    showActive(window);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.isActiveWindow(); }));
    ASSERT_TRUE(TestDesktop::holdKeys({ QStringLiteral("x") }, 1200ms));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return window.releases >= 1; }));
    EXPECT_GT(window.presses, 3) << "auto-repeat reaches the window that saw the key go down";
}

TEST_F(LeftoverKeysX11Test, AKeyHeldWhenAWindowTakesTheKeyboardIsIgnoredUntilReleased)
{
    for (const Opening& row : openings) {
        SCOPED_TRACE(row.name);
        KeyCountingWindow window;
        // The key goes down first, then the window comes and takes the keyboard, while the server
        // repeats the key for a second.
        QTimer::singleShot(150ms, &window, [&] { row.open(window); });
        ASSERT_TRUE(TestDesktop::holdKeys({ QStringLiteral("x") }, 1200ms));
        TestSupport::waitUntil([] { return false; }, 200ms);
        EXPECT_EQ(window.presses, 0);
        EXPECT_EQ(window.releases, 0);

        ASSERT_TRUE(TestDesktop::holdKeys({ QStringLiteral("x") }));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return window.releases == 1; }));
        EXPECT_EQ(window.presses, 1);

        closeWindow(window);
    }
}

TEST_F(LeftoverKeysX11Test, AModifierHeldIntoTheWindowStillModifiesTheKeysPressedThere)
{
    // Ctrl stays down from the hotkey that opened the window while Return is pressed: the window
    // gets Ctrl+Return, though not Ctrl's own press.
    for (const Opening& row : openings) {
        SCOPED_TRACE(row.name);
        KeyCountingWindow window;
        QTimer::singleShot(150ms, &window, [&] { row.open(window); });
        ASSERT_TRUE(runXdotool({ QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("sleep"),
            QStringLiteral("0.8"), QStringLiteral("keydown"), QStringLiteral("Return"),
            QStringLiteral("sleep"), QStringLiteral("0.15"), QStringLiteral("keyup"),
            QStringLiteral("Return"), QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("keyup"),
            QStringLiteral("ctrl") }));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return window.controlReturns == 1; }));
        EXPECT_EQ(window.controlPresses, 0);
        closeWindow(window);
    }
}

} // namespace
