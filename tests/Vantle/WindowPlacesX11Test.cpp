// Our windows keep their places when a capture takes them off the screen for a moment, against the
// real program, a real X server and a window manager: they come back in their old stacking order,
// the window the user works in keeps the keyboard, and a minimised window comes back whenever it
// is opened again.
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <functional>

namespace {

using namespace std::chrono_literals;

// The managed windows from bottom to top.
QList<quint64> stacking()
{
    QProcess xprop;
    xprop.start(
        QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING") });
    xprop.waitForFinished(5000);
    QList<quint64> order;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& match :
        id.globalMatch(QString::fromLatin1(xprop.readAllStandardOutput())))
        order.append(match.captured().toULongLong(nullptr, 16));
    return order;
}

quint64 activeWindow()
{
    return VantleTest::xdotoolOutput({ QStringLiteral("getactivewindow") }).toULongLong();
}

// The visible window of the program with exactly this title (0 when none).
quint64 programWindow(const QString& title)
{
    const QStringList named = VantleTest::xdotoolOutput(
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("$") })
                                  .split(u'\n', Qt::SkipEmptyParts);
    for (const VantleTest::ProgramWindow& window : VantleTest::visibleProgramWindows()) {
        // Home is titled "Vantle", as are the tray icon and the hint under it: Home is the large one.
        if (named.contains(QString::number(window.id)) && window.frame.width() >= 450)
            return window.id;
    }
    return 0;
}

class WindowPlacesX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
        Lang::shared().setCurrent(AppLanguage::en);
        AppSettings::shared().setAfterCapture(AfterCapture::copy);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override { AppSettings::shared().setShowHome(false); }

    // Starts the program with Home on the screen; Home's window.
    quint64 launchWithHome()
    {
        AppSettings::shared().setShowHome(true);
        if (!vantle.start({}))
            return 0;
        quint64 home = 0;
        TestSupport::waitUntil(
            [&] {
                home = programWindow(QStringLiteral("Vantle"));
                return home != 0;
            },
            15s);
        // Let the window manager finish placing it.
        TestSupport::waitUntil([] { return false; }, 500ms);
        return home;
    }

    // Opens the window through a link to the running program; the window.
    quint64 openByLink(const QString& link, const QString& title)
    {
        vantle.handOver({ link });
        quint64 window = 0;
        TestSupport::waitUntil(
            [&] {
                window = programWindow(title);
                return window != 0;
            },
            10s);
        TestSupport::waitUntil([] { return false; }, 400ms);
        return window;
    }

    // A full-screen capture to the clipboard, by the held hotkey or by a link; whether it arrived.
    bool captureFullScreen(bool byHotkey)
    {
        QGuiApplication::clipboard()->clear();
        if (byHotkey) {
            // Once the program holds Super+5, another client can no longer take it.
            constexpr quint8 keycode5 = 14;
            TestDesktop::KeyGrabber probe;
            TestSupport::waitUntil(
                [&] {
                    if (!probe.grab(keycode5, XCB_MOD_MASK_4))
                        return true;
                    probe.ungrab(keycode5, XCB_MOD_MASK_4);
                    return false;
                },
                15s);
            TestDesktop::holdKeys({ QStringLiteral("super"), QStringLiteral("5") });
        } else
            vantle.handOver({ QStringLiteral("vantle://grab/fullscreen?then=copy") });
        const bool copied = VantleTest::clipboardImage(15s).has_value();
        // The hidden windows come back right after the grab.
        TestSupport::waitUntil([] { return false; }, 800ms);
        return copied;
    }

    VantleTest::AppUnderTest vantle;
};

// Home behind the window the user works in (a window of this test, another program to Vantle): a
// capture leaves that window in front with the keyboard, and Home behind it.
TEST_F(WindowPlacesX11Test, ACaptureLeavesTheWindowInFrontActiveAndHomeBehindIt)
{
    const quint64 home = launchWithHome();
    ASSERT_NE(home, 0u);
    QWidget working;
    working.setWindowTitle(QStringLiteral("Working"));
    working.setGeometry(200, 150, 900, 600);
    working.show();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return working.windowHandle() && working.windowHandle()->isExposed(); }));
    const quint64 front = working.winId();
    VantleTest::xdotool(
        { QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(front) });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return activeWindow() == front; }));

    for (const bool byHotkey : { true, false }) {
        SCOPED_TRACE(byHotkey ? "by the hotkey" : "by a link");
        ASSERT_TRUE(captureFullScreen(byHotkey));
        EXPECT_TRUE(
            TestSupport::waitUntil([&] { return programWindow(QStringLiteral("Vantle")) == home; }, 3s))
            << "Home is back";
        EXPECT_EQ(activeWindow(), front);
        const QList<quint64> order = stacking();
        EXPECT_LT(order.indexOf(home), order.indexOf(front)) << "Home stays behind";
    }
}

// Settings and Search in front of Home: after captures (Home alone leaves the screen for them) the
// three are in the same order, and the one in front keeps the keyboard.
TEST_F(WindowPlacesX11Test, TheStackingOfOurWindowsSurvivesACapture)
{
    const quint64 home = launchWithHome();
    ASSERT_NE(home, 0u);
    const quint64 search
        = openByLink(QStringLiteral("vantle://search"), QStringLiteral("Find shots by text"));
    const quint64 settings
        = openByLink(QStringLiteral("vantle://settings"), QStringLiteral("Vantle Settings"));
    ASSERT_NE(search, 0u);
    ASSERT_NE(settings, 0u);
    VantleTest::xdotool(
        { QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(search) });
    TestSupport::waitUntil([&] { return activeWindow() == search; });
    const auto ours = [&] {
        QList<quint64> order;
        for (quint64 window : stacking()) {
            if (window == home || window == search || window == settings)
                order.append(window);
        }
        return order;
    };
    const QList<quint64> before = ours();
    ASSERT_EQ(before, (QList<quint64> { home, settings, search }));
    for (const bool byHotkey : { true, false }) {
        SCOPED_TRACE(byHotkey ? "by the hotkey" : "by a link");
        ASSERT_TRUE(captureFullScreen(byHotkey));
        EXPECT_EQ(ours(), before);
        EXPECT_EQ(activeWindow(), search);
    }
}

// Opening a minimised window again brings it back on the screen, in front.
TEST_F(WindowPlacesX11Test, AMinimisedWindowComesBackWhenOpenedAgain)
{
    const quint64 home = launchWithHome();
    ASSERT_NE(home, 0u);
    struct Row {
        const char* name;
        QString title;
        std::function<void()> open;
    };
    const Row rows[] = {
        { "Home, by a second launch", QStringLiteral("Vantle"), [&] { vantle.handOver({}); } },
        { "Search, by a link", QStringLiteral("Find shots by text"),
            [&] { vantle.handOver({ QStringLiteral("vantle://search") }); } },
        { "Uploaded images, by a link", QStringLiteral("Uploaded images"),
            [&] { vantle.handOver({ QStringLiteral("vantle://uploads") }); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.open();
        quint64 window = 0;
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                window = programWindow(row.title);
                return window != 0;
            },
            10s));
        TestSupport::waitUntil([] { return false; }, 300ms);
        VantleTest::xdotool({ QStringLiteral("windowminimize"), QString::number(window) });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return programWindow(row.title) == 0; }, 5s));
        row.open();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return programWindow(row.title) == window; }, 10s));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return activeWindow() == window; }, 5s));
    }
}

} // namespace
