#include "KivKit/UI/WindowFrame.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// Placed before the window manager framed it, a window still ends up with its whole frame, title
// bar included, where the user can reach it.
TEST(WindowFrameX11Test, CentredWindowsKeepTheirTitleBarOnScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Row {
        const char* name;
        QSize size;
    };
    const Row rows[] = {
        // Taller than the screen (a large interface scale): the title bar comes down into view.
        { "taller than the screen", QSize(500, area.height() + 300) },
        // Fits: it stays centred, not pushed to the top.
        { "fits the screen", QSize(500, 300) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        window.setWindowTitle(QString::fromLatin1(row.name));
        window.setFixedSize(row.size);
        // Our windows have their native window before they are placed (their menu bar, their
        // X11 properties): its frame is then unknown until the window manager has framed it.
        (void)window.winId();
        WindowFrame::centre(&window);
        window.show();
        // The window manager frames the window when it gets to it, which on a busy machine takes
        // seconds: the time limits only end a test that fails.
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return window.windowHandle() && window.windowHandle()->isExposed(); },
            std::chrono::seconds(60)));
        // The frame as the window manager made it: a window it has not framed yet has none.
        const auto framedInside = [&] {
            const QRect frame = window.frameGeometry();
            return frame != window.geometry() && frame.top() >= area.top() && frame.left() >= area.left();
        };
        EXPECT_TRUE(TestSupport::waitUntil(framedInside, std::chrono::seconds(60)))
            << window.frameGeometry().top() << " " << window.geometry().top();
        if (row.size.height() > area.height())
            EXPECT_EQ(window.frameGeometry().top(), area.top());
        else
            EXPECT_GT(window.frameGeometry().top(), area.top() + 50);
    }
}

} // namespace
