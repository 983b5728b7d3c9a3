// Windows of ours hidden for a grab coming back under a window manager: where they land in the
// stacking and who has the focus afterwards, as the window manager reports both.
#include "Platform/X11Connection.h"
#include "Platform/X11OwnWindows.h"
#include "Platform/X11PanelState.h"
#include "Platform/X11Windows.h"
#include "TestSupport.h"

#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace X11OwnWindowsRestoreX11TestLocal {

class TitledWindow : public QWidget {
public:
    TitledWindow(const QString& title, QColor colour, const QRect& frame)
        : colour(colour)
    {
        setWindowTitle(title);
        setGeometry(frame);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }

private:
    QColor colour;
};

qsizetype placeOf(const QWidget& window)
{
    return X11Windows::stackingOrder().indexOf(static_cast<quint64>(window.winId()));
}

bool isActive(const QWidget& window)
{
    return X11Windows::activeWindow() == std::optional<quint64>(window.winId());
}

// Shows the window and waits until the window manager lists it and gives it the focus.
bool showActive(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    return TestSupport::waitUntil([&] { return placeOf(window) >= 0 && isActive(window); });
}

bool skipsTaskbar(const QWidget& window)
{
    xcb_connection_t* c = X11Connection::connection();
    const xcb_atom_t skip = X11Connection::atom("_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(c, 0, window.winId(), X11Connection::atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, atoms + count, skip) != atoms + count;
    }
    free(reply);
    return found;
}

// The window manager handles requests in order: once it has taken `marker` off the taskbar, it has also
// handled every request sent before.
bool windowManagerCaughtUp(QWidget& marker)
{
    X11PanelState::apply(marker.windowHandle());
    return TestSupport::waitUntil([&] { return skipsTaskbar(marker); });
}

TEST(X11OwnWindowsRestoreX11Test, AWindowBackFromAGrabStaysUnderTheWindowsThatCameUpMeanwhile)
{
    struct Row {
        const char* name;
        // A window comes up and takes the focus while ours is away (the editor a capture opens).
        bool windowOpensMeanwhile;
    };
    const Row rows[] = {
        // The welcome window had the focus and was on top when the capture began: it came back
        // above the editor the capture opened and took the keyboard from it.
        { "a capture opened a window", true },
        // Nothing came up: it comes back on top, with the focus it had.
        { "nothing opened", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TitledWindow marker(QStringLiteral("marker"), Qt::gray, QRect(40, 40, 80, 60));
        marker.show();
        TitledWindow welcome(QStringLiteral("welcome"), Qt::white, QRect(300, 200, 400, 300));
        ASSERT_TRUE(showActive(welcome));
        X11OwnWindows::setExcludedFromCapture(welcome.windowHandle(), true);

        ASSERT_TRUE(X11OwnWindows::hide(false));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return placeOf(welcome) < 0; }));
        std::unique_ptr<TitledWindow> editor;
        if (row.windowOpensMeanwhile) {
            editor = std::make_unique<TitledWindow>(
                QStringLiteral("editor"), Qt::blue, QRect(200, 150, 600, 450));
            ASSERT_TRUE(showActive(*editor));
        }
        X11OwnWindows::restore();
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return placeOf(welcome) >= 0 && welcome.windowHandle()->isExposed(); }));

        if (editor) {
            ASSERT_TRUE(windowManagerCaughtUp(marker));
            EXPECT_LT(placeOf(welcome), placeOf(*editor)) << "back above the window the capture opened";
            EXPECT_TRUE(isActive(*editor)) << "the window the capture opened lost the focus";
        } else {
            EXPECT_TRUE(TestSupport::waitUntil([&] { return isActive(welcome); }));
            EXPECT_GT(placeOf(welcome), placeOf(marker));
        }
    }
}

TEST(X11OwnWindowsRestoreX11Test, WindowsHiddenForOneGrabComeBackInTheirOldOrder)
{
    struct Row {
        const char* name;
        int ours; // windows of ours open, each opened above the one before; the last has the focus
        // A window comes up while ours are away (the editor the capture opened): none, listed by
        // the window manager before ours come back, or shown just before and still on its way.
        enum { none, listed, onItsWay } opens;
        // A window that stays on the screen is opened just above the first of ours.
        bool windowBetween;
    };
    const Row rows[] = {
        // Home above Settings: Home came back under Settings.
        { "two of ours", 2, Row::none, false },
        { "three of ours", 3, Row::none, false },
        // The editor the capture opened stays above them all and keeps the keyboard.
        { "two of ours and a capture opened a window", 2, Row::listed, false },
        { "three of ours and a capture opened a window", 3, Row::listed, false },
        { "two of ours and a window on its way", 2, Row::onItsWay, false },
        { "another window between ours", 2, Row::none, true },
        { "another window between ours and a capture opened a window", 3, Row::listed, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TitledWindow marker(QStringLiteral("marker"), Qt::gray, QRect(40, 40, 80, 60));
        marker.show();
        std::vector<std::unique_ptr<TitledWindow>> ours;
        std::unique_ptr<TitledWindow> between;
        for (int i = 0; i < row.ours; ++i) {
            ours.push_back(std::make_unique<TitledWindow>(QStringLiteral("ours %1").arg(i),
                QColor::fromHsv(i * 90, 160, 220), QRect(200 + i * 60, 150 + i * 40, 500, 350)));
            ASSERT_TRUE(showActive(*ours.back()));
            X11OwnWindows::setExcludedFromCapture(ours.back()->windowHandle(), true);
            if (i == 0 && row.windowBetween) {
                between = std::make_unique<TitledWindow>(
                    QStringLiteral("between"), Qt::green, QRect(100, 300, 500, 300));
                ASSERT_TRUE(showActive(*between));
            }
        }
        for (int i = 1; i < row.ours; ++i)
            ASSERT_LT(placeOf(*ours[i - 1]), placeOf(*ours[i]));

        ASSERT_TRUE(X11OwnWindows::hide(false));
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            return std::ranges::all_of(ours, [](const auto& window) { return placeOf(*window) < 0; });
        }));
        std::unique_ptr<TitledWindow> editor;
        if (row.opens != Row::none)
            editor = std::make_unique<TitledWindow>(
                QStringLiteral("editor"), Qt::blue, QRect(150, 100, 700, 500));
        if (row.opens == Row::listed)
            ASSERT_TRUE(showActive(*editor));
        else if (row.opens == Row::onItsWay) {
            editor->show();
            editor->activateWindow();
        }
        X11OwnWindows::restore();
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            return std::ranges::all_of(ours, [](const auto& window) {
                return placeOf(*window) >= 0 && window->windowHandle()->isExposed();
            }) && (!editor || placeOf(*editor) >= 0);
        }));
        TestSupport::drainMainQueue();
        ASSERT_TRUE(windowManagerCaughtUp(marker));

        for (int i = 1; i < row.ours; ++i)
            EXPECT_LT(placeOf(*ours[i - 1]), placeOf(*ours[i]))
                << "window " << i << " came back under window " << i - 1;
        EXPECT_LT(placeOf(marker), placeOf(*ours.front())) << "back under a window that was below";
        if (between) {
            EXPECT_LT(placeOf(*ours[0]), placeOf(*between));
            EXPECT_LT(placeOf(*between), placeOf(*ours[1]));
        }
        if (editor) {
            EXPECT_LT(placeOf(*ours.back()), placeOf(*editor)) << "back above the window the capture opened";
            // One on its way takes the focus once the window manager has it on the screen.
            EXPECT_TRUE(row.opens == Row::listed ? isActive(*editor) : TestSupport::waitUntil([&] {
                return isActive(*editor);
            })) << "the window the capture opened lost the focus";
        } else {
            EXPECT_TRUE(TestSupport::waitUntil([&] { return isActive(*ours.back()); }));
        }
    }
}

} // namespace X11OwnWindowsRestoreX11TestLocal
