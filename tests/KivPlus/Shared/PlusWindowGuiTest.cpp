// Tool windows by identifier: one window per tool, brought forward with the newest content, and a
// new centred one after it closed; the close handler runs exactly once.
#include "KivPlus/Shared/PlusWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>

#include <gtest/gtest.h>

// Presents windows under one identifier again and again and checks when the window is reused and
// when a new one is made. While a window is open, `present` returns that same window with its
// content, title and size replaced and its position kept. After a close the next `present` builds
// and centres a new one. The second test repeats the reuse with a menu bar in the layout, which
// takes height of its own.
TEST(PlusWindowGuiTest, OneWindowPerIdentifierWithTheNewestContent)
{
    PlusWindow* first = PlusWindow::present(QStringLiteral("KivPlus.test"), QStringLiteral("First"), true,
        new QLabel(QStringLiteral("one")), 400, 300);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), QStringLiteral("KivPlus.test"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(first->geometry().center().x() - screen.center().x()), 3) << "centred";
    // Moved off centre, so that centring it again would show.
    first->move(first->pos() + QPoint(37, 21));
    // Read back instead of computed, as the window system may adjust a requested position.
    const QPoint moved = first->pos();

    auto* second = new QLabel(QStringLiteral("two"));
    PlusWindow* again = PlusWindow::present(
        QStringLiteral("KivPlus.test"), QStringLiteral("Second"), true, second, 500, 320);
    EXPECT_EQ(again, first);
    EXPECT_EQ(PlusWindow::openWindows().size(), 1);
    EXPECT_EQ(again->content(), second);
    EXPECT_EQ(again->windowTitle(), QStringLiteral("Second"));
    EXPECT_EQ(again->size(), QSize(500, 320));
    EXPECT_EQ(again->pos(), moved) << "not centred again";

    int closes = 0;
    again->onClose = [&] { ++closes; };
    again->close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(PlusWindow::openWindows().isEmpty());
    PlusWindow* fresh = PlusWindow::present(QStringLiteral("KivPlus.test"), QStringLiteral("Third"), false,
        new QLabel(QStringLiteral("three")), 300, 200);
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(PlusWindow::openWindows().size(), 1);
    // Qt fixes a window's size by making its minimum and maximum equal.
    EXPECT_EQ(fresh->minimumSize(), fresh->maximumSize()) << "not resizable";
    EXPECT_LE(std::abs(fresh->geometry().center().x() - screen.center().x()), 3);
    fresh->close();
    // The handler belonged to the closed window; the new one does not inherit it.
    EXPECT_EQ(closes, 1);
}

// The application puts its menu bar above a shown window's content; a reused window must give its
// new content the size asked for, not that size minus the bar.
TEST(PlusWindowGuiTest, AReusedWindowKeepsTheContentSizeUnderItsMenuBar)
{
    // A fixed window's limits must move along with its size, so both kinds are tried.
    for (const bool resizable : { true, false }) {
        SCOPED_TRACE(resizable ? "resizable" : "fixed");
        auto* first = new QLabel(QStringLiteral("one"));
        PlusWindow* window = PlusWindow::present(
            QStringLiteral("KivPlus.bar"), QStringLiteral("Tool"), resizable, first, 600, 400);
        auto* bar = new QMenuBar(window);
        bar->addMenu(QStringLiteral("Vantle"));
        window->layout()->setMenuBar(bar);
        const int barHeight = bar->sizeHint().height();
        ASSERT_GT(barHeight, 0);
        // Adds the bar's height to the window, so the first content has its full 400.
        if (resizable)
            window->resize(600, 400 + barHeight);
        else
            window->setFixedSize(600, 400 + barHeight);
        QApplication::processEvents();

        auto* second = new QLabel(QStringLiteral("two"));
        PlusWindow::present(
            QStringLiteral("KivPlus.bar"), QStringLiteral("Tool"), resizable, second, 600, 400);
        QApplication::processEvents();
        // Applies the pending layout now, so the content's height below is final. With a bar 25
        // high the window stays at 425 and the content gets 400, not 375.
        window->layout()->activate();
        EXPECT_EQ(window->size(), QSize(600, 400 + barHeight));
        EXPECT_EQ(second->height(), 400);
        // Without this the next round would reuse this window and its bar.
        window->close();
    }
}
