/*
 * Checks the tooltip in three parts: splitting a label into text and shortcut, choosing a screen
 * position, and the timed life of the tip over real widgets. The timed tests share a fixture whose
 * clock moves only when a test moves it. An enter event schedules the tip for a control, advancing
 * the clock or running due work shows it, and a leave, input or a vanishing control takes it away.
 * Tests therefore send events first and move the clock afterwards, reading the owner, panel and
 * label in between. The last test measures the label widget by itself.
 */
#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/KivTip.h"
#include "KivKit/UI/KivTipLabel.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWheelEvent>

#include <memory>

namespace {

// A trailing parenthesis becomes the key only if it reads as a shortcut, ends the text and follows
// a space; otherwise the text stays whole. When a non-empty key is passed in, the text is not
// split at all, so "Copy (⌘C)" keeps its parenthesis beside "Ctrl+Shift+C".
TEST(KivTipGuiTest, SplitLabel)
{
    using Label = KivTip::Label;
    struct Row {
        const char* name;
        QString text;
        // Holds no value when the caller gives no key. An optional holding an empty string must
        // behave the same way, which has its own row.
        std::optional<QString> key;
        Label expected;
    };
    const Row rows[] = {
        { "glyph shortcut", "Copy (⌘C)", std::nullopt, { "Copy", QStringLiteral("⌘C") } },
        { "Linux shortcut", "Copy (Ctrl+C)", std::nullopt, { "Copy", QStringLiteral("Ctrl+C") } },
        { "Linux, several modifiers", "Capture area (Meta+Shift+4)", std::nullopt,
            { "Capture area", QStringLiteral("Meta+Shift+4") } },
        { "not a shortcut", "Save (PNG)", std::nullopt, { "Save (PNG)", std::nullopt } },
        { "the last parenthesis counts", "Mask (text) (⇧⌘M)", std::nullopt,
            { "Mask (text)", QStringLiteral("⇧⌘M") } },
        { "must end the text", "Copy (⌘C) now", std::nullopt, { "Copy (⌘C) now", std::nullopt } },
        { "needs a space before", "Copy(⌘C)", std::nullopt, { "Copy(⌘C)", std::nullopt } },
        { "given key wins", "Copy (⌘C)", QStringLiteral("Ctrl+Shift+C"),
            { "Copy (⌘C)", QStringLiteral("Ctrl+Shift+C") } },
        { "empty key counts as none", "Copy (⌘C)", QString(), { "Copy", QStringLiteral("⌘C") } },
        { "plain", "Undo", std::nullopt, { "Undo", std::nullopt } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Label result = KivTip::splitLabel(row.text, row.key);
        EXPECT_EQ(result.text, row.expected.text);
        EXPECT_EQ(result.key, row.expected.key);
    }
}

TEST(KivTipGuiTest, Placement)
{
    const QRect screen(0, 0, 1000, 800);
    struct Row {
        const char* name;
        QRect anchor;
        QSize tip;
        // Without a screen nothing is clamped, so the rounding rows show the bare centring: 0 +
        // 1.5 - 1 = 0.5 becomes 1, and -3 + 1 - 0.5 = -2.5 becomes -3.
        std::optional<QRect> visible;
        QPoint expected;
    };
    // The first row gives x = 100 + 20 - 30 = 90 and y = 100 + 20 + 6 = 126. In the bottom row the
    // tip would end at 770 + 20 + 6 + 26 = 822, past 800, so it goes above at 770 - 6 - 26 = 738.
    // On the 50-wide screen the left rule asks for 4 and the right rule for 50 - 4 - 60 = -14; the
    // right one wins even though the tip then starts off screen.
    const Row rows[] = {
        { "centred 6 below", { 100, 100, 40, 20 }, { 60, 26 }, screen, { 90, 126 } },
        { "left edge: 4 inside", { 0, 100, 10, 20 }, { 60, 26 }, screen, { 4, 126 } },
        { "right edge: 4 inside", { 990, 100, 10, 20 }, { 60, 26 }, screen, { 936, 126 } },
        { "bottom: 6 above", { 100, 770, 40, 20 }, { 60, 26 }, screen, { 90, 738 } },
        { "just fits above the bottom margin", { 100, 738, 40, 20 }, { 60, 26 }, screen, { 90, 764 } },
        { "narrower screen: the right rule wins", { 10, 10, 10, 10 }, { 60, 26 }, QRect(0, 0, 50, 800),
            { -14, 26 } },
        { "screen with an offset", { 1210, 300, 20, 20 }, { 60, 26 }, QRect(1200, 24, 800, 600),
            { 1204, 326 } },
        { "halves round away from zero", { 0, 0, 3, 10 }, { 2, 26 }, std::nullopt, { 1, 16 } },
        { "negative halves too", { -3, 0, 2, 10 }, { 1, 26 }, std::nullopt, { -3, 16 } },
        { "no screen: no clamping", { -50, 900, 10, 10 }, { 60, 26 }, std::nullopt, { -75, 916 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KivTip::place(row.anchor, row.tip, row.visible), row.expected);
    }
}

// Two buttons in one window, one whose label carries a shortcut and one whose parenthesis is plain
// text, so a test can tell from the label which control the tip belongs to.
class KivTipStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tip = std::make_unique<KivTip>(clock);
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        window->move(100, 100);
        first = new QPushButton(QStringLiteral("First"), window.get());
        first->setGeometry(20, 20, 60, 30);
        second = new QPushButton(QStringLiteral("Second"), window.get());
        second->setGeometry(120, 20, 60, 30);
        tip->attachTo(first, QStringLiteral("Copy (Ctrl+C)"));
        tip->attachTo(second, QStringLiteral("Save (PNG)"));
        window->show();
    }

    // Sends the event straight to the widget, so neither the real pointer nor the event loop plays
    // a part; the tip has already reacted when this returns. No leave is sent to the control
    // entered before.
    void enter(QWidget* w)
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(w, &event);
    }
    void leave(QWidget* w)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }
    // Null until a tip has built its panel, so tests read it only after asserting that the tip is
    // shown.
    KivTipLabel* label() const
    {
        return tip->panel() ? qobject_cast<KivTipLabel*>(tip->panel()->content()) : nullptr;
    }

    // Members are destroyed in reverse order: the window and its buttons go first, then the tip,
    // then the clock. Keep this order, so that the tip outlives the controls it is attached to and
    // the clock outlives the tip.
    ManualClock clock;
    std::unique_ptr<KivTip> tip;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its children; both pointers dangle once the window is reset.
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
};

TEST_F(KivTipStateTest, ShowsAfterTheDelayBelowItsControl)
{
    enter(first);
    EXPECT_EQ(tip->owner(), first);
    EXPECT_TRUE(tip->isScheduled());
    // The delay is 0.35 s: 0.34 falls just short of it and the next 0.01 reaches it.
    clock.advance(0.34);
    EXPECT_FALSE(tip->isShown());
    clock.advance(0.01);
    ASSERT_TRUE(tip->isShown());
    EXPECT_FALSE(tip->isScheduled());
    ASSERT_NE(label(), nullptr);
    EXPECT_EQ(label()->text(), QStringLiteral("Copy"));
    EXPECT_EQ(label()->key(), QStringLiteral("Ctrl+C"));
    EXPECT_EQ(label()->height(), 26);
    // A child window of the control's window, centred 6 below the control.
    EXPECT_EQ(tip->panel()->parentWidget(), window.get());
    const QRect anchor(first->mapToGlobal(QPoint(0, 0)), first->size());
    const QRect available = window->screen()->availableGeometry();
    EXPECT_EQ(tip->panel()->pos(), KivTip::place(anchor, tip->panel()->size(), available));
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge before
    // the gap of 6.
    EXPECT_EQ(tip->panel()->y(), anchor.bottom() + 1 + 6);
    EXPECT_TRUE(tip->panel()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(tip->panel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST_F(KivTipStateTest, LeavingBeforeTheDelayShowsNothing)
{
    enter(first);
    clock.advance(0.2);
    leave(first);
    EXPECT_EQ(tip->owner(), nullptr);
    clock.advance(1);
    EXPECT_FALSE(tip->isShown());
    // Not merely hidden: the panel is not even created until a tip is first shown.
    EXPECT_EQ(tip->panel(), nullptr);
}

TEST_F(KivTipStateTest, NextControlWithinTheQuickWindowShowsAtOnce)
{
    enter(first);
    clock.advance(0.35);
    ASSERT_TRUE(tip->isShown());
    clock.advance(2);
    leave(first);
    EXPECT_FALSE(tip->isShown());
    // The quick window is counted from the moment of hiding, not from when the tip appeared 2 s
    // earlier.
    EXPECT_DOUBLE_EQ(tip->lastHidden(), clock.now());

    clock.advance(0.5);
    enter(second);
    EXPECT_FALSE(tip->isShown()) << "never within show itself";
    // At 0.5 s after hiding, less than 0.6, there is no wait left, but the showing is still queued
    // on the clock. Running due work without advancing time proves that the delay was zero.
    clock.runDue();
    ASSERT_TRUE(tip->isShown());
    EXPECT_EQ(label()->text(), QStringLiteral("Save (PNG)"));
    EXPECT_FALSE(label()->hasChip());

    leave(second);
    clock.advance(0.6);
    enter(first);
    clock.runDue();
    EXPECT_FALSE(tip->isShown()) << "0.6 s or more restores the delay";
    clock.advance(0.35);
    EXPECT_TRUE(tip->isShown());
}

TEST_F(KivTipStateTest, MovingOnWhileShownIsImmediate)
{
    enter(first);
    clock.advance(0.35);
    ASSERT_TRUE(tip->isShown());
    // The tip is still up, so the quick path applies although nothing has been hidden by a leave.
    enter(second); // no leave in between
    EXPECT_EQ(tip->owner(), second);
    clock.runDue();
    EXPECT_EQ(label()->text(), QStringLiteral("Save (PNG)"));
    // A late leave of the first control leaves the second one's tip alone.
    leave(first);
    EXPECT_TRUE(tip->isShown());
}

TEST_F(KivTipStateTest, ClicksKeysAndScrollsHideTheTipAndStillArrive)
{
    int clicks = 0;
    QObject::connect(second, &QPushButton::clicked, [&] { ++clicks; });
    // A failed assertion inside the lambda ends only the lambda, not the test. Advancing a full
    // second covers the delay whether or not the quick window is still open.
    const auto showTip = [&] {
        enter(first);
        clock.advance(1);
        ASSERT_TRUE(tip->isShown());
    };

    showTip();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), second->mapToGlobal(QPointF(5, 5)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(second, &press);
    EXPECT_FALSE(tip->isShown());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), second->mapToGlobal(QPointF(5, 5)),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(second, &release);
    // Press and release both reached the button under the tip, so hiding on the press did not
    // swallow the click.
    EXPECT_EQ(clicks, 1);

    showTip();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(window.get(), &key);
    EXPECT_FALSE(tip->isShown());

    showTip();
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.get(), &wheel);
    EXPECT_FALSE(tip->isShown());

    // Once hidden, the tip no longer watches the application.
    showTip();
    tip->hide();
    QApplication::sendEvent(window.get(), &key);
    EXPECT_FALSE(tip->isShown());
}

TEST_F(KivTipStateTest, DisappearingViews)
{
    enter(first);
    clock.advance(1);
    ASSERT_TRUE(tip->isShown());
    second->hide(); // not the owner: the tip stays
    EXPECT_TRUE(tip->isShown());
    first->hide(); // the owner takes the tip with it
    EXPECT_FALSE(tip->isShown());
    EXPECT_EQ(tip->owner(), nullptr);

    second->show();
    enter(second);
    // Deleting a child also removes it from its parent, so the window will not delete it again.
    // The showing scheduled for it must be dropped, or the clock would run it for a button that is
    // gone.
    delete second; // released before the delay ran out
    second = nullptr;
    clock.advance(1);
    EXPECT_FALSE(tip->isShown());
}

TEST_F(KivTipStateTest, ClosingTheWindowRemovesTheTip)
{
    enter(first);
    clock.advance(1);
    ASSERT_TRUE(tip->isShown());
    window->close();
    EXPECT_FALSE(tip->isShown());
    window.reset();

    // The panel is reused for a control in another window.
    QWidget other;
    other.resize(200, 100);
    auto* button = new QPushButton(QStringLiteral("Other"), &other);
    button->setGeometry(10, 10, 50, 30);
    tip->attachTo(button, QStringLiteral("Pin"));
    other.show();
    enter(button);
    clock.advance(1);
    ASSERT_TRUE(tip->isShown());
    EXPECT_EQ(tip->panel()->parentWidget(), &other);
    EXPECT_EQ(label()->text(), QStringLiteral("Pin"));
}

TEST_F(KivTipStateTest, ControlWithoutWidthOrVisibleWindowShowsNothing)
{
    first->resize(0, 30);
    enter(first);
    clock.advance(1);
    EXPECT_FALSE(tip->isShown());

    // The second button has a normal width, so here the hidden window alone keeps the tip away.
    window->hide();
    enter(second);
    clock.advance(1);
    EXPECT_FALSE(tip->isShown());
}

// Width is 9 + text + 9 without a key and 9 + text + 7 + chip + 9 with one, so the two labels
// differ by 7 plus the chip. The tolerance of 1 leaves room for rounding.
TEST(KivTipLabelGuiTest, LayoutOfTheLabel)
{
    KivTipLabel plain(QStringLiteral("Undo"), std::nullopt);
    KivTipLabel withKey(QStringLiteral("Undo"), QStringLiteral("Ctrl+Z"));
    KivTipLabel tinyKey(QStringLiteral("Undo"), QStringLiteral("Z"));
    EXPECT_EQ(plain.height(), 26);
    EXPECT_FALSE(plain.hasChip());
    EXPECT_EQ(withKey.chipRect().height(), 17);
    EXPECT_EQ(tinyKey.chipRect().width(), 18); // at least 18 wide
    // 9 padding each side, 7 between text and chip.
    EXPECT_NEAR(withKey.width() - plain.width(), 7 + withKey.chipRect().width(), 1);
    EXPECT_NEAR(withKey.chipRect().right(), withKey.width() - 9, 1);
}

} // namespace
