// The windows of a scrolling capture: where the HUD goes, the frame that never covers the region,
// the HUD's texts and progress, Stop and Esc.
#include "KivCapture/ScrollCapture/ScrollCaptureWindows.h"

#include "KivCapture/ScrollCapture/ScrollCaptureSession.h"
#include "KivCapture/ScrollCapture/ScrollHUDModel.h"
#include "KivCapture/ScrollCapture/ScrollHUDView.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/KivButton.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Restores the interface language when the test ends.
struct LanguageGuard {
    // The value is read when the guard is constructed, so a test declares the guard before it
    // first changes the language. The destructor also runs when a failed ASSERT leaves the test
    // early, so the shared language does not leak into later tests.
    AppLanguage saved = Lang::shared().current();
    ~LanguageGuard() { Lang::shared().setCurrent(saved); }
};

} // namespace

TEST(ScrollCaptureWindowsGuiTest, HUDGoesNextToTheRegionNeverOverIt)
{
    const QRectF visible(0, 0, 1440, 900);
    const QSize hud(360, 64);
    // One placement: the selected region, the top left corner expected for the HUD, and whether
    // the HUD has to lie over the region.
    struct Row {
        const char* name;
        QRectF region;
        QPoint origin;
        bool covers;
    };
    for (const Row& row : {
             // The HUD is centred on the region and starts 12 below the frame, which is 3 larger
             // than the region on each side. Here the centre is 700, so x = 700 - 180 = 520, and
             // the frame ends at 503, so y = 515. Above the region the same gap counts upwards:
             // 297 - 12 - 64 = 221. Beside it, x = 803 + 12 = 815 and y = 900 - 64 - 24 = 812.
             Row { "under the region", QRectF(400, 200, 600, 300), QPoint(520, 515), false },
             // The frame's lower edge is less than the HUD's height + 20 above the bottom: above it.
             Row { "above the region", QRectF(400, 300, 600, 525), QPoint(520, 221), false },
             // From top to bottom: at the bottom of the screen, moved beside the region.
             Row { "full height", QRectF(200, 0, 600, 900), QPoint(815, 812), false },
             Row { "full height at the right", QRectF(900, 0, 540, 900), QPoint(525, 812), false },
             // No room anywhere: at the bottom centre, and hidden for the grabs.
             Row { "whole screen", QRectF(0, 0, 1440, 900), QPoint(540, 812), true },
             // 8 points inside the screen at its left and right edges.
             Row { "left edge", QRectF(0, 300, 200, 200), QPoint(8, 515), false },
             Row { "right edge", QRectF(1240, 300, 200, 200), QPoint(1072, 515), false },
         }) {
        SCOPED_TRACE(row.name);
        // Distances are measured from this outer edge of the frame, while covering is judged
        // against the region itself, so placeHUD needs both rectangles.
        const QRectF frame = row.region.adjusted(-3, -3, 3, 3);
        const ScrollCaptureWindows::HUDPlacement placement
            = ScrollCaptureWindows::placeHUD(frame, hud, visible, row.region);
        EXPECT_EQ(placement.origin, row.origin);
        EXPECT_EQ(placement.coversRegion, row.covers);
        // The fallback row is left out because its HUD overlaps the region by design.
        // QRectF::intersects does not count rectangles that merely share an edge.
        if (!row.covers) {
            EXPECT_FALSE(QRectF(placement.origin, QSizeF(hud)).intersects(row.region));
        }
    }
}

TEST(ScrollCaptureWindowsGuiTest, FrameWindowIsOnlyTheRingAroundTheRegion)
{
    // A window of 106 x 56 with a border of 3 leaves a hole of 100 x 50, covering x from 3 to 102
    // and y from 3 to 52.
    const QRegion ring = ScrollCaptureWindows::ring(QSize(106, 56), 3);
    // These points include two opposite outer corners and the border pixels next to the hole, such
    // as x = 2 on the left and (103, 53) just past its last pixel. An edge that is off by one
    // fails here.
    for (const QPoint inside :
        { QPoint(0, 0), QPoint(105, 55), QPoint(2, 30), QPoint(103, 53), QPoint(50, 2) })
        EXPECT_TRUE(ring.contains(inside)) << inside.x() << "," << inside.y();
    // Two opposite corners of the hole and a point in its middle. If the ring included any of
    // them, the frame window would cover part of the region being captured.
    for (const QPoint outside : { QPoint(3, 3), QPoint(50, 30), QPoint(102, 52) })
        EXPECT_FALSE(ring.contains(outside)) << outside.x() << "," << outside.y();
}

TEST(ScrollCaptureWindowsGuiTest, HUDTextsFollowTheStateAndTheLanguage)
{
    LanguageGuard guard;
    struct Row {
        int height;
        AppLanguage language;
        const char* text;
    };
    // Digits are grouped in threes from the right, so 999 has no separator and 1234567 has two.
    // The language is passed in, so these rows do not depend on the shared setting.
    for (const Row& row : {
             Row { 12345, AppLanguage::en, "12,345 px" },
             Row { 12345, AppLanguage::vi, "12 345 px" },
             Row { 0, AppLanguage::en, "0 px" },
             Row { 999, AppLanguage::en, "999 px" },
             Row { 1234567, AppLanguage::vi, "1 234 567 px" },
         }) {
        EXPECT_EQ(ScrollHUDModel::heightText(row.height, row.language), QString::fromUtf8(row.text));
    }

    Lang::shared().setCurrent(AppLanguage::en);
    ScrollHUDModel model;
    // The view is built once and then read again after each change to the model or the language,
    // so the checks below also show that it follows both without being rebuilt.
    ScrollHUDView view(model);
    view.show();
    EXPECT_EQ(view.width(), 360);
    EXPECT_EQ(view.titleText(), QStringLiteral("Scrolling… 0 px"));
    EXPECT_EQ(view.subtitleText(), QStringLiteral("Stops by itself at the end of the page"));
    EXPECT_EQ(view.progressFill(), 6.0) << "an empty bar still shows a sliver";

    model.setHeightPx(12345);
    model.setManual(true);
    EXPECT_EQ(view.titleText(), QStringLiteral("Scrolling… 12,345 px"));
    EXPECT_EQ(view.subtitleText(), QStringLiteral("Scroll the page yourself, press Esc when done"));
    // The warning takes precedence over the manual hint: manual scrolling is still on here, yet
    // the subtitle changes. Setting the count back to 0 further down brings the manual hint back.
    model.setUnplaced(ScrollHUDModel::tooFastFrames);
    EXPECT_EQ(view.subtitleText(), QStringLiteral("Too fast — scroll back a little, then slower"));

    // The language changes the texts at once, grouping separator included.
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(view.titleText(), QStringLiteral("Đang cuộn… 12 345 px"));
    EXPECT_EQ(view.subtitleText(), QStringLiteral("Nhanh quá — cuộn lại một chút rồi chậm hơn"));
    model.setUnplaced(0);
    EXPECT_EQ(view.subtitleText(), QStringLiteral("Hãy tự cuộn trang, xong thì bấm Esc"));
    EXPECT_EQ(view.stopButton()->toolTip(), QStringLiteral("Dừng cuộn  Esc"));

    // 25000 of 20000 is a ratio of 1.25, which must not draw the bar wider than its track.
    model.setLimitPx(20000);
    model.setHeightPx(25000);
    EXPECT_GT(view.progressFill(), 300) << "past the limit the bar is full";
    // The arguments are track width, height reached and limit. A ratio of 1.25 is capped at the
    // full 336, one half gives 168, and a limit of 0 gives the minimum of 6 instead of a division
    // by zero.
    EXPECT_DOUBLE_EQ(ScrollHUDModel::fillWidth(336, 25000, 20000), 336);
    EXPECT_DOUBLE_EQ(ScrollHUDModel::fillWidth(336, 10000, 20000), 168);
    EXPECT_DOUBLE_EQ(ScrollHUDModel::fillWidth(336, 0, 0), 6);

    int stops = 0;
    // The callback is assigned after the view exists, so the button has to use the one the model
    // holds at the time of the click.
    model.stop = [&stops] { ++stops; };
    view.stopButton()->click();
    EXPECT_EQ(stops, 1);
}

TEST(ScrollCaptureWindowsGuiTest, WindowsShowAroundTheRegionAndEscStops)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const ScreenTarget target = ScreenTarget::forScreen(screen);
    ScrollCaptureSession session(
        target, QRectF(100, 80, 300, 200), false, false, QColor(Qt::blue), [](std::optional<QImage>) {}, {});
    // This fills the session's frameWindow, hud and monitors, which close() empties again. The
    // pointers are asserted first because the checks that follow dereference them.
    ScrollCaptureWindows::show(session);
    ASSERT_TRUE(session.frameWindow);
    ASSERT_TRUE(session.hud);
    EXPECT_EQ(session.monitors.size(), 1u);
    // The region is compared in global integer coordinates, the same kind that geometry() returns
    // for a top-level window.
    const QRect region = session.globalRect().toRect();
    EXPECT_EQ(session.frameWindow->geometry(), region.adjusted(-3, -3, 3, 3));
    EXPECT_TRUE(session.frameWindow->isVisible());
    EXPECT_TRUE(session.hud->isVisible());
    EXPECT_FALSE(session.hud->geometry().intersects(region));

    // Other keys pass on; Escape stops the capture and goes no further.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // sendEvent delivers the key before it returns, so the stop flag can be checked at once
    // without running an event loop.
    QApplication::sendEvent(session.hud, &other);
    EXPECT_FALSE(session.stopFlag->isSet());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(session.hud, &escape);
    EXPECT_TRUE(session.stopFlag->isSet());

    // close() clears the session's own pointers, which alone would not prove that the windows are
    // gone. These separate QPointers become null only when the widgets are really destroyed.
    const QPointer<QWidget> hud = session.hud.data();
    const QPointer<QWidget> frame = session.frameWindow.data();
    ScrollCaptureWindows::close(session);
    EXPECT_TRUE(session.monitors.empty());
    EXPECT_FALSE(session.hud);
    EXPECT_FALSE(session.frameWindow);
    // Widgets released with deleteLater wait for an event loop, and none runs here. Sending the
    // deferred deletions by hand makes the destruction visible to the last two checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(hud);
    EXPECT_FALSE(frame);
}
