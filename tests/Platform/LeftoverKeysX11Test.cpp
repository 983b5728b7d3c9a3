// A key held when a window of ours takes the keyboard, on a real X server with its auto-repeat on:
// the window ignores it, repeats included, until it is released; the next press is the window's.
#include "Platform/X11KeyboardGrab.h"
#include "Platform/X11LeftoverKeys.h"
#include "TestDesktop.h"
#include "TestSupport.h"

#include <QKeyEvent>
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

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_X)
            ++presses;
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
    struct Row {
        const char* name;
        std::function<void(KeyCountingWindow&)> open;
    };
    const Row rows[] = {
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
    for (const Row& row : rows) {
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

        window.releaseKeyboard();
        X11KeyboardGrab::release();
        window.hide();
        TestSupport::waitUntil([] { return false; }, 100ms);
    }
}

} // namespace
