// The application's toasts never show in a capture: over many quick shots, with toasts already on
// screen and toasts that arrive while a grab is under way.
#include "KivCapture/CaptureEngine.h"
#include "KivCapture/DesktopScreenSource.h"

#include "KivKit/Runtime/KitClock.h"
#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/ToastCenter.h"
#include "Platform/MainQueue.h"
#include "Platform/X11OwnWindows.h"
#include "TestDesktop.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <thread>

using TestDesktop::firstDifference;
using TestDesktop::pattern;

TEST(DesktopScreenSourceX11Test, ToastsAreNeverInTwentyQuickShots)
{
    TestDesktop::Background background;
    std::shared_ptr<CaptureEngine> engine = CaptureEngine::create(std::make_shared<DesktopScreenSource>());
    const QList<ScreenTarget> targets = ScreenTarget::all();
    ASSERT_FALSE(targets.isEmpty());
    ToastCenter toasts(KitClock::system());

    QRect toastArea;
    for (int shot = 0; shot < 20; ++shot) {
        SCOPED_TRACE(shot);
        // Even shots: a toast is on screen when the grab starts. Odd shots: one is asked for from
        // another thread while the grab runs, and must wait for its end.
        if (shot % 2 == 0) {
            toasts.show(
                QStringLiteral("Saved"), QStringLiteral("Shot %1.png").arg(shot), KivMood::saved, 5.0);
            ASSERT_TRUE(
                TestSupport::waitUntil([&] { return toasts.panel() && toasts.panel()->isVisible(); }));
            TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(150));
        } else {
            // The last toast has gone (and the desktop under it has been repainted).
            toasts.dismiss();
            TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
        }
        std::thread late;
        if (shot % 2 == 1)
            late = std::thread(
                [&toasts] { toasts.show(QStringLiteral("Copied"), std::nullopt, KivMood::saved, 5.0); });
        const std::optional<QImage> image = engine->grabDisplayNow(targets.first(), false);
        if (late.joinable())
            late.join();
        ASSERT_TRUE(image.has_value());
        TestSupport::drainMainQueue();
        if (HUDPanel* panel = toasts.panel())
            toastArea = panel->frameGeometry();
        ASSERT_FALSE(toastArea.isEmpty());
        const QRect inside = toastArea.adjusted(4, 4, -4, -4).intersected(image->rect());
        EXPECT_EQ(firstDifference(image->copy(inside), pattern(inside)), "") << "a toast is in the shot";
    }
    // Every toast that waited came back.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toasts.panel() && toasts.panel()->isVisible(); }));
    EXPECT_FALSE(X11OwnWindows::isGrabbing());
}
