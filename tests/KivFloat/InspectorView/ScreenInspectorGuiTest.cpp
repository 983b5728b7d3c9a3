/*
 * Runs whole inspector sessions with real windows over made-up screens. The fixture stands in for
 * the system through ScreenInspector::Services: its fields decide what the services answer and
 * count what the inspector asks for. Time passes only when a test advances the manual clock, so
 * idle limits and delayed checks run without waiting. The clipboard, settings and notification
 * centre are the shared ones, so what a test changes there can outlast it.
 */
#include "KivFloat/ColorMath.h"
#include "KivFloat/InspectorView/InspectorView.h"
#include "KivFloat/InspectorView/InspectorWindow.h"
#include "KivFloat/InspectorView/ScreenInspector.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "ManualClock.h"
#include "Platform/NotificationCenter.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// One colour throughout means that the colour read does not depend on the exact pixel.
QImage flat(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A session over fake screens: a left one of 800 × 600 and a right one of 640 × 480 points,
// both frozen at one pixel a point in `color` (#FF6B3D unless a test changes it).
struct InspectorSession : ::testing::Test {
    ManualClock clock;
    // Lies on the right screen, which starts at x = 800, so it is (100, 100) within that screen.
    QPoint pointer { 900, 100 };
    bool granted = true;
    QColor color { 255, 107, 61 };
    int freezes = 0;
    // While set, a freeze completes only when the test calls heldFreeze.
    bool holdFreeze = false;
    std::function<void()> heldFreeze;
    int grabs = 0;
    int releases = 0;
    QList<QRect> screens { { 0, 0, 800, 600 }, { 800, 0, 640, 480 } };
    QStringList toasts;
    std::function<void()> escape;
    // Declared last, so it is destroyed first, while the clock and the fields its services refer
    // to still exist.
    std::unique_ptr<ScreenInspector> inspector;

    void SetUp() override
    {
        ScreenInspector::Services s;
        // The services read the fields when called, so a test can change them after SetUp and
        // before the next start.
        s.screenCaptureGranted = [this] { return granted; };
        s.requestScreenCapture = [] {};
        s.freeze = [this](std::function<void(QList<ScreenInspector::FrozenScreen>)> done) {
            ++freezes;
            QList<ScreenInspector::FrozenScreen> frozen;
            // The images are made when the freeze is asked for, so a later change of color or
            // screens does not affect a held one.
            for (const QRect& r : std::as_const(screens))
                frozen << ScreenInspector::FrozenScreen { r, flat(r.size(), color), 0 };
            // The callback and images are captured by value because the test calls heldFreeze long
            // after this function has returned.
            if (holdFreeze)
                heldFreeze = [done, frozen] { done(frozen); };
            else
                done(frozen);
        };
        s.toast = [this](const QString& title, std::optional<QString> subtitle, KivMood) {
            // Title and subtitle are joined to be compared as one string; without a subtitle the
            // text ends in the bare separator.
            toasts << title + QStringLiteral(" | ") + subtitle.value_or(QString());
        };
        s.pointerPosition = [this] { return pointer; };
        s.pushEscape = [this](const QObject*, std::function<void()> handler) { escape = handler; };
        s.popEscape = [this](const QObject*) { escape = nullptr; };
        // The comma counts the call and then returns true, so the inspector is told that it got
        // the keyboard.
        s.grabKeyboard = [this](QWidget*) { return ++grabs, true; };
        s.releaseKeyboard = [this] { ++releases; };
        s.clock = &clock;
        inspector = std::make_unique<ScreenInspector>(s);
    }
    void TearDown() override
    {
        // Ends a session that a failed assertion may have left running, while the fixture is still
        // whole.
        inspector->stop();
        // The setting is shared by the whole process, so it is put back for the tests that follow.
        AppSettings::shared().setColorCopyFormat(ColorCopyFormat::hex);
    }
    InspectorView* view(int i) { return inspector->windows().at(i)->overlay(); }
    void press(InspectorView* v, int key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // The event goes straight to the view and is handled before sendEvent returns, so the test
        // needs no real keyboard focus.
        QKeyEvent event(QEvent::KeyPress, key, m);
        QCoreApplication::sendEvent(v, &event);
    }
};

} // namespace

TEST_F(InspectorSession, EachScreenGetsAWindowAndTheOneUnderThePointerTakesTheKeys)
{
    QList<bool> posted;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        KivFloatInspectorActiveDidChange, &context, [&](const QVariant& v) { posted << v.toBool(); });
    inspector->start();
    inspector->start();
    EXPECT_EQ(freezes, 1) << "a second start while active is ignored";
    ASSERT_EQ(inspector->windows().size(), 2);
    EXPECT_EQ(inspector->windows()[0]->geometry(), screens[0]);
    EXPECT_EQ(inspector->windows()[1]->geometry(), screens[1]);
    EXPECT_TRUE(view(1)->state().pointer) << "the right screen is under the pointer";
    // 900 - 800 = 100 across and 100 down, at one pixel a point.
    EXPECT_EQ(view(1)->state().pixel(*view(1)->state().pointer), QPoint(100, 100));
    EXPECT_FALSE(view(0)->state().pointer);
    EXPECT_EQ(ColorMath::hex(inspector->hud().color(), true), QStringLiteral("#FF6B3D"));
    // At least one, since the inspector may check the keyboard again later and grab it once more.
    EXPECT_GE(grabs, 1);
    EXPECT_EQ(posted, QList<bool> { true });
    inspector->stop();
    EXPECT_TRUE(inspector->windows().isEmpty() || !inspector->windows().first());
    EXPECT_EQ(posted, QList<bool>({ true, false }));
    // One release is expected however many grabs there were, and the empty escape handler shows
    // that popEscape was called.
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(escape);
}

TEST_F(InspectorSession, TabCopiesTheColourInTheChosenFormatAndEnds)
{
    struct Row {
        ColorCopyFormat format;
        QString text;
    };
    for (const Row& row : { Row { ColorCopyFormat::hex, QStringLiteral("#FF6B3D") },
             Row { ColorCopyFormat::oklch, QStringLiteral("oklch(0.705 0.191 37.5)") } }) {
        SCOPED_TRACE(row.text.toStdString());
        AppSettings::shared().setColorCopyFormat(row.format);
        // The same inspector runs one session per row, and the last check expects exactly one
        // toast.
        toasts.clear();
        inspector->start();
        ASSERT_TRUE(inspector->isActive());
        press(view(1), Qt::Key_Tab);
        EXPECT_FALSE(inspector->isActive());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row.text);
        EXPECT_EQ(toasts, QStringList { QStringLiteral("Colour copied | ") + row.text });
    }
}

TEST_F(InspectorSession, EscapeClearsASelectionFirstThenEnds)
{
    inspector->start();
    // start has handed over its handler through pushEscape; calling it below acts as an Escape key
    // caught outside the window.
    ASSERT_TRUE(escape);
    view(1)->state().selection = QRectF(1, 1, 5, 5);
    escape();
    EXPECT_TRUE(inspector->isActive());
    EXPECT_FALSE(view(1)->state().selection);
    escape();
    EXPECT_FALSE(inspector->isActive());
}

TEST_F(InspectorSession, IdleSessionsAndRepeatedFocusLossEnd)
{
    inspector->start();
    clock.advance(179);
    // Input at 179 s restarts the idle time. At 359 s the session has been idle for 180 s and
    // still runs; at 374 s, 195 s after the input, it must be over.
    inspector->noteInput();
    clock.advance(180);
    EXPECT_TRUE(inspector->isActive());
    clock.advance(15);
    EXPECT_FALSE(inspector->isActive()) << "ends within 195 s of the last input";

    inspector->start();
    // These losses fall at 0, 0.5, 1 and 1.5 s, and the clock stands at 2 s after the loop. Four
    // are still tolerated.
    for (int i = 0; i < 4; ++i) {
        inspector->focusLost();
        clock.advance(0.5);
    }
    EXPECT_TRUE(inspector->isActive());
    clock.advance(1.6); // the losses at 0 and 0.5 s are now 3 s old or more and no longer count
    // At 3.6 s the losses at 1 and 1.5 s still count, so these two make four and the next one is
    // the fifth.
    inspector->focusLost();
    inspector->focusLost();
    EXPECT_TRUE(inspector->isActive());
    inspector->focusLost();
    EXPECT_FALSE(inspector->isActive()) << "the fifth loss within 3 s";
}

TEST_F(InspectorSession, RefusedOrFailedFreezingSaysSo)
{
    granted = false;
    inspector->start();
    EXPECT_FALSE(inspector->isActive());
    // Permission is checked before anything is frozen.
    EXPECT_EQ(freezes, 0);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0].startsWith(QStringLiteral("Screen recording is off | ")));

    granted = true;
    // Without screens the freeze completes with an empty list, which the inspector has to treat as
    // a failure.
    screens.clear();
    toasts.clear();
    inspector->start();
    EXPECT_FALSE(inspector->isActive());
    EXPECT_EQ(toasts, QStringList { QStringLiteral("Could not freeze the screen | ") });
}

// A session's windows wait hidden for the next session over screens of the same frames, which
// gets fresh views over its own images; others are replaced, and the waiting ones go in time.
TEST_F(InspectorSession, WindowsWaitHiddenForTheNextSessionOverTheSameFrames)
{
    // Objects given to deleteLater go only when their deferred delete event is handled. Sending
    // those events here makes a deletion show without running the event loop.
    const auto flushDeletes = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    inspector->start();
    ASSERT_EQ(inspector->windows().size(), 2);
    // A QPointer turns null when its window is destroyed, so it tells a kept window from a deleted
    // one.
    const QPointer<InspectorWindow> left = inspector->windows()[0];
    const QPointer<InspectorWindow> right = inspector->windows()[1];
    // Left behind on purpose: if the old view were used again, this selection would turn up in the
    // next session.
    view(1)->state().selection = QRectF(1, 1, 5, 5);
    inspector->stop();
    flushDeletes();
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(left->isVisible());
    // The window is kept but its view is not, so code that runs late must cope with a window that
    // has no overlay.
    EXPECT_FALSE(right->overlay());
    // The next session's screens take a while to freeze: the first session's late keyboard check
    // finds its window waiting.
    color = QColor(0x20, 0x40, 0x60);
    holdFreeze = true;
    const int grabsBefore = grabs;
    inspector->start();
    // Sets off what the first session left on the clock while the second is still waiting for its
    // images. It must not grab the keyboard for a hidden window.
    clock.advance(1);
    EXPECT_EQ(grabs, grabsBefore);
    ASSERT_TRUE(heldFreeze);
    // Cleared before completing, so the third start below freezes at once again.
    holdFreeze = false;
    heldFreeze();
    ASSERT_EQ(inspector->windows().size(), 2);
    EXPECT_EQ(inspector->windows()[0], left);
    EXPECT_EQ(inspector->windows()[1], right);
    EXPECT_TRUE(right->isVisible());
    EXPECT_FALSE(view(1)->state().selection);
    EXPECT_EQ(view(1)->state().buffer->color(3, 3), view(1)->state().buffer->color(0, 0));
    EXPECT_EQ(ColorMath::hex(inspector->hud().color(), true), QStringLiteral("#204060"));
    // A new window over the same image serves as the reference. The point compared lies well away
    // from the pointer at (100, 100).
    InspectorWindow fresh(screens[1], flat(screens[1].size(), color), *inspector, 0);
    EXPECT_EQ(right->grab().toImage().pixelColor(600, 10), fresh.grab().toImage().pixelColor(600, 10))
        << "the window paints the new image";
    inspector->stop();

    // Only the right frame changes, so the left window is used a third time while the right one
    // has to be replaced.
    screens[1] = QRect(800, 0, 1024, 768);
    inspector->start();
    flushDeletes();
    ASSERT_EQ(inspector->windows().size(), 2);
    EXPECT_EQ(inspector->windows()[0], left);
    EXPECT_EQ(inspector->windows()[1]->geometry(), screens[1]);
    EXPECT_FALSE(right) << "a window of a frame no screen has any more goes";
    inspector->stop();

    // The waiting time runs from the stop just above. One second short of it the window is still
    // there, and the deletes are flushed so that an early one would be noticed.
    clock.advance(ScreenInspector::spareWindowTime - 1);
    flushDeletes();
    EXPECT_TRUE(left);
    clock.advance(1);
    flushDeletes();
    EXPECT_FALSE(left);
}
