/*
 * Shows real windows under a running window manager and checks what it makes of them, asking xprop
 * from outside instead of trusting Qt's own idea of the window. One test follows a toast from
 * ToastCenter to its panel: above other windows, off the taskbar, without focus. The other resizes
 * a panel around fixed content and reads its mask. The window manager acts on its own time, so
 * states are polled before they are compared.
 */
#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/ToastCenter.h"
#include "KivKit/UI/ToastView.h"
#include "ManualClock.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QWidget>
#include <QWindow>

namespace {

// The window manager's view of a window, read with xprop.
QString xprop(const QWidget& window, const QStringList& properties)
{
    QProcess process;
    process.start(QStringLiteral("xprop"),
        QStringList { QStringLiteral("-id"), QString::number(window.winId()) } + properties);
    // Waits at most five seconds. If xprop is absent or too slow, the text returned is empty or
    // partial, and the checks that look for a word in it fail.
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString activeWindow()
{
    QProcess process;
    process.start(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW") });
    process.waitForFinished(5000);
    // The id follows the '#': "window id # 0x1c00007" becomes "0x1c00007" once the part after it
    // is trimmed. Output without a '#' gives an empty string.
    return QString::fromUtf8(process.readAllStandardOutput()).section(QLatin1Char('#'), 1).trimmed();
}

QString hexId(const QWidget& window)
{
    // Lower-case hex without padding, the form xprop prints, so that the two ids can be compared
    // as strings.
    return QStringLiteral("0x%1").arg(window.winId(), 0, 16);
}

TEST(HUDPanelX11Test, ToastStaysOnTopOffTheTaskbarAndTakesNoFocus)
{
    QWidget editor;
    editor.setWindowTitle(QStringLiteral("Editor"));
    editor.resize(400, 300);
    editor.show();
    editor.activateWindow();
    // The editor must really hold the focus first; otherwise the later check that it kept it would
    // mean nothing.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return activeWindow() == hexId(editor); }, std::chrono::milliseconds(5000)))
        << activeWindow().toStdString() << " vs " << hexId(editor).toStdString();

    ManualClock clock;
    ToastCenter center(clock);
    center.show(QStringLiteral("Saved"), QStringLiteral("Shot.png"), KivMood::saved, 5,
        QStringLiteral("Rename"), {}, QStringLiteral("Show"), {});
    // The panel pointer is tested before it is used, since it may still be null on an early poll.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return center.panel() && center.panel()->isVisible(); }));
    HUDPanel* panel = center.panel();
    // The window manager may set the state some time after the window is visible, so this waits
    // for one atom before the others are read.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return xprop(*panel, { QStringLiteral("_NET_WM_STATE") })
            .contains(QLatin1String("_NET_WM_STATE_ABOVE"));
    }));

    const QString state = xprop(*panel, { QStringLiteral("_NET_WM_STATE") });
    EXPECT_TRUE(state.contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QLatin1String("_NET_WM_STATE_SKIP_PAGER"))) << state.toStdString();
    const QString hints = xprop(*panel, { QStringLiteral("WM_HINTS") });
    // WM_HINTS prints its input field as True or False; False tells the window manager not to give
    // this window the keyboard.
    EXPECT_TRUE(hints.contains(QLatin1String("False"))) << "no keyboard input: " << hints.toStdString();

    // Showing the toast left the editor active.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    // The wait above has a condition that is never true, so it just lets 300 ms pass in which a
    // late change of focus would show.
    EXPECT_EQ(activeWindow(), hexId(editor));

    // Without a compositor the see-through corners would be black: the window is cut to the card.
    if (HUDPanel::compositorActive()) {
        // An empty mask means that the window is not cut at all; a compositor can blend the
        // see-through corners.
        EXPECT_TRUE(panel->mask().isEmpty());
    } else {
        const QRegion shape = panel->mask();
        ASSERT_FALSE(shape.isEmpty());
        EXPECT_FALSE(shape.contains(QPoint(0, 0)));
        // The last pixel is at width - 1 and height - 1; a point at the full width would lie
        // outside any mask and prove nothing.
        EXPECT_FALSE(shape.contains(QPoint(panel->width() - 1, panel->height() - 1)));
        EXPECT_TRUE(shape.contains(QPoint(panel->width() / 2, panel->height() / 2)));
        // On the top edge but 16 in from the left, past the rounding of the corner, so the cut
        // must not take more than the corner itself.
        EXPECT_TRUE(shape.contains(QPoint(16, 0)));
    }
    center.dismiss();
}

// A panel kept taller than its content of a fixed size shows and takes clicks only where the
// content is, with a compositor (a rectangle) or without one (the card the content paints).
TEST(HUDPanelX11Test, APanelTallerThanItsContentIsCutToIt)
{
    class Card final : public QWidget {
    protected:
        // Paints its whole area, so a shape taken from the painted pixels is the same rectangle as
        // the widget's bounds.
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::darkBlue); }
    };
    auto* card = new Card;
    card->setFixedSize(200, 120);
    HUDPanel panel(card, HUDPanel::floatingLevel, false);
    panel.show();
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return panel.isVisible() && panel.windowHandle()->isExposed(); }));
    // Leaves 180 of empty panel below the 120 of the card, which the fixed size stops from
    // stretching.
    panel.resize(200, 300);
    ASSERT_EQ(card->size(), QSize(200, 120)) << "the content keeps its own size";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !panel.mask().isEmpty(); }));
    const QRegion shape = panel.mask();
    EXPECT_TRUE(shape.contains(QPoint(100, 60)));
    EXPECT_FALSE(shape.contains(QPoint(100, 200))) << "below the content";
    // QRect::bottom() is the last row inside, so a height of 120 from row 0 ends at 119.
    EXPECT_LE(shape.boundingRect().bottom(), 119);

    // Content that fills the panel again is shown whole.
    card->setFixedSize(200, 300);
    // Either form will do: no mask at all, or one that now takes in (100, 200), the point that was
    // cut off before.
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        const QRegion now = panel.mask();
        return now.isEmpty() || now.contains(QPoint(100, 200));
    }));
}

} // namespace
