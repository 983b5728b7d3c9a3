/*
 * Follows toasts from the queued request to the hidden panel, on a clock that the tests move by
 * hand, then checks the card's text layout and the floating panel that carries it. Showing a toast
 * only queues work, so a test drains the main queue before it looks at the panel, while a
 * dismissal or a button click removes the panel at once. Entering the card with the pointer
 * cancels the pending hide and leaving it starts a new one. The panel tests cover flags,
 * placement, resizing and the window shape, which is derived from the pixels the content paints.
 */
#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/KitText.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/Theme.h"
#include "KivKit/UI/ToastCenter.h"
#include "KivKit/UI/ToastView.h"
#include "ManualClock.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <thread>

namespace {

class ToastCenterTest : public ::testing::Test {
protected:
    void SetUp() override { center = std::make_unique<ToastCenter>(clock); }

    // Looks the card up on each call, since a later toast may replace it and a kept pointer could
    // then dangle. Null when there is no panel or its content is not a ToastView.
    ToastView* view() const
    {
        return center->panel() ? qobject_cast<ToastView*>(center->panel()->content()) : nullptr;
    }
    // An empty string stands for no toast, so a missing card makes a title comparison fail instead
    // of crashing the test.
    QString shownTitle() const { return view() ? view()->content().title : QString(); }
    // Sends enter and leave events straight to the card, so the result does not depend on where
    // the real pointer is. A failed ASSERT ends this helper only; the calling test carries on.
    void hover(bool inside)
    {
        ASSERT_NE(view(), nullptr);
        if (inside) {
            QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(view(), &event);
        } else {
            QEvent event(QEvent::Leave);
            QApplication::sendEvent(view(), &event);
        }
    }
    static void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        button->click();
    }

    // Must stay declared before the centre: members are destroyed in reverse order, and the centre
    // is built on this clock.
    ManualClock clock;
    std::unique_ptr<ToastCenter> center;
};

TEST_F(ToastCenterTest, ShowIsQueuedEvenOnTheMainThread)
{
    center->show(QStringLiteral("Copied"), std::nullopt, KivMood::saved, 1.5);
    // Even a caller on the main thread gets no panel yet, so code must not use panel() straight
    // after show().
    EXPECT_EQ(center->panel(), nullptr);
    TestSupport::drainMainQueue();
    ASSERT_NE(center->panel(), nullptr);
    EXPECT_TRUE(center->panel()->isVisible());
    EXPECT_EQ(shownTitle(), QStringLiteral("Copied"));
    EXPECT_EQ(center->panel()->level(), 25);
    EXPECT_FALSE(center->panel()->allowsKey());
    EXPECT_EQ(center->panel()->width(), 340);
    // Bottom-right of the screen, 20 in.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected point comes from the same function the panel may use, so this checks the screen
    // area, size and margin fed into it; BottomRightPlacement checks the arithmetic.
    EXPECT_EQ(center->panel()->pos(), HUDPanel::bottomRightOrigin(available, center->panel()->size(), 20));
}

TEST_F(ToastCenterTest, HidesAfterItsDuration)
{
    center->show(QStringLiteral("Copied"), std::nullopt, KivMood::saved, 1.5);
    TestSupport::drainMainQueue();
    // Stops just short of 1.5 s and then goes to 1.51 s, so rounding in the sums cannot decide the
    // outcome.
    clock.advance(1.49);
    ASSERT_NE(center->panel(), nullptr);
    EXPECT_TRUE(center->isHidePending());
    clock.advance(0.02);
    EXPECT_EQ(center->panel(), nullptr);
    EXPECT_FALSE(center->isHidePending());
}

TEST_F(ToastCenterTest, SecondShowReplacesTheFirstAndItsHide)
{
    center->show(QStringLiteral("First"), std::nullopt, KivMood::ready, 1);
    center->show(QStringLiteral("Second"), std::nullopt, KivMood::ready, 5);
    // One drain runs both requests in the order they were made, which leaves the second on screen.
    TestSupport::drainMainQueue();
    EXPECT_EQ(shownTitle(), QStringLiteral("Second"));
    // At 1.5 s the first toast's 1 s is over, but the second has 5 s; the next step reaches 5.1 s
    // and ends it.
    clock.advance(1.5);
    EXPECT_EQ(shownTitle(), QStringLiteral("Second")) << "the first toast's hide never fires";
    clock.advance(3.6);
    EXPECT_EQ(center->panel(), nullptr);
}

TEST_F(ToastCenterTest, PointerHoldsTheToastAndLeavingStartsHalfTheDuration)
{
    center->show(QStringLiteral("Saved"), QStringLiteral("In Pictures"), KivMood::saved, 5);
    TestSupport::drainMainQueue();
    clock.advance(1.0);
    // Entering at 1 s cancels the hide that was due at 5 s. Nothing is scheduled while the pointer
    // stays, so the toast is still up at 9 s.
    hover(true);
    EXPECT_FALSE(center->isHidePending());
    clock.advance(8.0); // now 9 s after it was shown
    ASSERT_NE(center->panel(), nullptr);
    EXPECT_EQ(view()->progress(), 0) << "the bar ran down at 5 s regardless";
    hover(false);
    // Leaving at 9 s schedules a hide after half of 5 s, at 11.5 s. The toast is there at 11.49 s
    // and gone at 11.51 s.
    clock.advance(2.49);
    ASSERT_NE(center->panel(), nullptr);
    clock.advance(0.02); // 11.5 s
    EXPECT_EQ(center->panel(), nullptr);
}

TEST_F(ToastCenterTest, EveryLeaveRestartsTheHalfDuration)
{
    center->show(QStringLiteral("Saved"), std::nullopt, KivMood::saved, 4);
    TestSupport::drainMainQueue();
    hover(true);
    // This leave at 0 s sets the hide for 2 s, and entering again at 1.5 s cancels it. The next
    // leave comes at 4.5 s and sets it for 6.5 s, so the toast is up at 6.49 s and gone at 6.51 s.
    hover(false);
    clock.advance(1.5);
    hover(true);
    clock.advance(3);
    hover(false);
    clock.advance(1.99);
    ASSERT_NE(center->panel(), nullptr) << "only the last leave counts";
    clock.advance(0.02);
    EXPECT_EQ(center->panel(), nullptr);
}

TEST_F(ToastCenterTest, ProgressRunsDownOverTheDuration)
{
    center->show(QStringLiteral("Saved"), std::nullopt, KivMood::saved, 2);
    TestSupport::drainMainQueue();
    ASSERT_NE(view(), nullptr);
    EXPECT_DOUBLE_EQ(view()->progress(), 1);
    // Progress is the share of time left: 1 - 0.5 / 2 = 0.75, and 1 - 1.5 / 2 = 0.25 after the
    // next step, although the pointer is then on the card.
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(view()->progress(), 0.75);
    hover(true); // hovering does not pause it
    clock.advance(1.0);
    EXPECT_DOUBLE_EQ(view()->progress(), 0.25);
}

TEST_F(ToastCenterTest, TwoButtonsInTheBottomRow)
{
    int renames = 0;
    int shows = 0;
    center->show(
        QStringLiteral("Saved"), QStringLiteral("Shot 1.png"), KivMood::saved, 5, QStringLiteral("Rename"),
        [&] { ++renames; }, QStringLiteral("Show"), [&] { ++shows; });
    TestSupport::drainMainQueue();
    ToastView* toast = view();
    ASSERT_NE(toast, nullptr);
    ASSERT_NE(toast->primaryButton(), nullptr);
    ASSERT_NE(toast->secondaryButton(), nullptr);
    EXPECT_EQ(toast->primaryButton()->text(), QStringLiteral("Rename"));
    EXPECT_EQ(toast->secondaryButton()->text(), QStringLiteral("Show"));
    EXPECT_EQ(toast->primaryButton()->kind(), KivButtonKind::primary);
    EXPECT_EQ(toast->secondaryButton()->kind(), KivButtonKind::secondary);
    EXPECT_TRUE(toast->secondaryButton()->usesDarkPalette());
    EXPECT_EQ(toast->primaryButton()->height(), 28);
    // Secondary left of primary, 8 apart, right-aligned, below the first row.
    const QRect primary = toast->primaryButton()->geometry();
    const QRect secondary = toast->secondaryButton()->geometry();
    // QRect::right() is left + width - 1, so 1 is added to get the real edge before the gap of 8.
    EXPECT_EQ(secondary.right() + 1 + 8, primary.left());
    EXPECT_EQ(primary.right() + 1, 340 - 14);
    EXPECT_EQ(primary.top(), secondary.top());
    EXPECT_GT(primary.top(), toast->closeButton()->geometry().bottom());

    // The panel is gone right after the click, but the counters are read only once the queue has
    // been drained, because the closure need not have run before that.
    click(toast->secondaryButton());
    EXPECT_EQ(center->panel(), nullptr);
    TestSupport::drainMainQueue();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(renames, 0);
    EXPECT_EQ(center->panel(), nullptr);

    // The first click took the toast away, so the other button needs a new one. The counters carry
    // over: shows must stay at 1 while renames rises to 1.
    center->show(
        QStringLiteral("Saved"), std::nullopt, KivMood::saved, 5, QStringLiteral("Rename"),
        [&] { ++renames; }, QStringLiteral("Show"), [&] { ++shows; });
    TestSupport::drainMainQueue();
    click(view()->primaryButton());
    TestSupport::drainMainQueue();
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(center->panel(), nullptr);
}

TEST_F(ToastCenterTest, ButtonLayoutsFollowTheTitlesOnly)
{
    int secondaryRuns = 0;
    // An action title without an action: one top-row button that only hides the toast; the
    // secondary closure without its title never runs.
    center->show(QStringLiteral("Done"), std::nullopt, KivMood::ready, 5, QStringLiteral("OK"), {},
        std::nullopt, [&] { ++secondaryRuns; });
    TestSupport::drainMainQueue();
    ASSERT_NE(view(), nullptr);
    // Without a secondary title the primary button moves up beside the close button, at the top
    // padding of 14 and with a gap of 10 between the two.
    EXPECT_TRUE(view()->primaryInTopRow());
    EXPECT_EQ(view()->secondaryButton(), nullptr);
    const QRect primary = view()->primaryButton()->geometry();
    EXPECT_EQ(primary.top(), 14);
    EXPECT_EQ(primary.right() + 1 + 10, view()->closeButton()->geometry().left());
    click(view()->primaryButton());
    EXPECT_EQ(center->panel(), nullptr);
    EXPECT_EQ(secondaryRuns, 0);

    // A secondary title without an action title: no buttons besides close.
    center->show(
        QStringLiteral("Done"), std::nullopt, KivMood::ready, 5, std::nullopt, [] {}, QStringLiteral("Show"),
        [&] { ++secondaryRuns; });
    TestSupport::drainMainQueue();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->primaryButton(), nullptr);
    EXPECT_EQ(view()->secondaryButton(), nullptr);
    click(view()->closeButton());
    EXPECT_EQ(center->panel(), nullptr);
    // The drain for this second toast would also have run a closure queued by the first toast's
    // click, so the zero covers both cases.
    EXPECT_EQ(secondaryRuns, 0);
}

TEST_F(ToastCenterTest, ButtonThatShowsAnotherToast)
{
    center->show(QStringLiteral("Saved"), std::nullopt, KivMood::saved, 5, QStringLiteral("Rename"),
        [&] { center->show(QStringLiteral("Renamed"), std::nullopt, KivMood::saved, 1.5); });
    TestSupport::drainMainQueue();
    click(view()->primaryButton());
    EXPECT_EQ(center->panel(), nullptr) << "the button's toast hides at the click";
    // Two rounds, because the closure itself calls show(): one lets the closure run, and the other
    // lets the request it queued build the new toast.
    TestSupport::drainMainQueue();
    TestSupport::drainMainQueue();
    EXPECT_EQ(shownTitle(), QStringLiteral("Renamed"));
}

TEST_F(ToastCenterTest, AButtonClosureOutlivesItsToast)
{
    // The closure runs a nested loop (as a modal prompt does) during which its toast's time runs
    // out and the toast is deleted: what the closure holds must still be there afterwards.
    auto held = std::make_shared<QString>(QStringLiteral("still here"));
    // Watches the string without keeping it alive, so it can tell when the last shared owner is
    // gone.
    std::weak_ptr<QString> watch = held;
    QString seenAfterLoop;
    center->show(QStringLiteral("Saved"), std::nullopt, KivMood::saved, 5, QStringLiteral("Rename"),
        [this, held, &seenAfterLoop] {
            QEventLoop loop;
            // A zero timer fires once the nested loop is running. Using the loop as its context
            // object drops the call if the loop is destroyed first.
            QTimer::singleShot(0, &loop, [this, &loop] {
                clock.advance(10);
                // Asks for the pending deferred deletions by type, so they happen while the
                // closure is still on the stack and not at some later turn of the loop.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                loop.quit();
            });
            loop.exec();
            // Reads the closure's own capture after the deletions. If the toast held the only copy
            // of the closure, this string would already have been destroyed with it.
            seenAfterLoop = *held;
        });
    // Drops the test's own reference, so from here on only copies of the closure keep the string
    // alive.
    held.reset();
    TestSupport::drainMainQueue();
    click(view()->primaryButton());
    TestSupport::drainMainQueue();
    EXPECT_EQ(seenAfterLoop, QStringLiteral("still here"));
    TestSupport::drainMainQueue();
    EXPECT_TRUE(watch.expired()) << "the closure's copy is released once it has run";
}

TEST_F(ToastCenterTest, DismissWithoutToastAndFromOtherThreads)
{
    // Dismissing with nothing on screen, even twice, has no effect.
    center->dismiss();
    center->dismiss();
    EXPECT_EQ(center->panel(), nullptr);

    std::thread worker([this] {
        center->show(QStringLiteral("One"), std::nullopt, KivMood::error, 5);
        center->show(QStringLiteral("Two"), std::nullopt, KivMood::error, 5);
    });
    worker.join();
    // The worker has finished, but its requests are carried out on the main thread, so the test
    // waits until the second of them has taken effect there.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return shownTitle() == QStringLiteral("Two"); }));
    // The toast still had time left, so this must cancel the pending hide as well as remove the
    // panel.
    center->dismiss();
    EXPECT_EQ(center->panel(), nullptr);
    EXPECT_FALSE(center->isHidePending());
}

// Sends the pointer's leave to a card at the moment its panel is hidden, as a window system does
// when a window goes away under the pointer.
class LeaveOnHide : public QObject {
public:
    explicit LeaveOnHide(QWidget* card)
        : card(card)
    { }
    // Returns false so that the panel still receives its own hide event.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && card) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(card, &leave);
        }
        return false;
    }
    // Becomes null when the card is deleted, so a hide that comes after that sends nothing.
    QPointer<QWidget> card;
};

TEST_F(ToastCenterTest, ReplacedCardLeavingDoesNotMoveTheNewHide)
{
    center->show(QStringLiteral("First"), std::nullopt, KivMood::ready, 10);
    TestSupport::drainMainQueue();
    // Remembers the first card, while the filter sits on its panel. The hide caused by the second
    // toast thus delivers a leave to the old card in the middle of the replacement.
    LeaveOnHide late(view());
    center->panel()->installEventFilter(&late);
    // The pointer is on the first card, so a leave would normally start half of its duration.
    hover(true);
    center->show(QStringLiteral("Second"), std::nullopt, KivMood::ready, 10);
    TestSupport::drainMainQueue();
    ASSERT_EQ(shownTitle(), QStringLiteral("Second"));
    // If the late leave counted for the new toast, it would hide at 10 / 2 = 5 s. It must last its
    // full time: up at 9.9 s, gone at 10.1 s.
    clock.advance(9.9);
    EXPECT_EQ(shownTitle(), QStringLiteral("Second")) << "the old card's leave must not schedule a 5 s hide";
    clock.advance(0.2);
    EXPECT_EQ(center->panel(), nullptr);
}

TEST(ToastViewGuiTest, TextsWrapAndTheSubtitleStopsAtThreeLines)
{
    ManualClock clock;
    // Builds a new card for each measurement and reads its size hint, so no window has to be shown
    // and no earlier text affects the result.
    const auto height = [&](const QString& title, std::optional<QString> subtitle) {
        ToastView view({ title, subtitle, KivMood::ready, 2.5, std::nullopt, std::nullopt }, {}, clock);
        return view.sizeHint().height();
    };
    const QString line = QStringLiteral("A line");
    const int one = height(QStringLiteral("Title"), line);
    const int three = height(QStringLiteral("Title"), QStringList(3, line).join('\n'));
    const int five = height(QStringLiteral("Title"), QStringList(5, line).join('\n'));
    // The font's height can be fractional, and a line takes whole pixels, so it is rounded up
    // before it is multiplied.
    const int lineHeight
        = static_cast<int>(std::ceil(QFontMetricsF(Theme::nsUIFont(13, QFont::Normal)).height()));
    EXPECT_EQ(three - one, 2 * lineHeight) << "line feeds end lines";
    EXPECT_EQ(five, three) << "at most three lines";
    // A long subtitle without line feeds is cut at three lines too, ending in an ellipsis.
    const KitText cut(
        QString(QStringLiteral("word ")).repeated(200), Theme::nsUIFont(13, QFont::Normal), 200, 3);
    // The text is 200 words in a width of 200, far more than three lines hold, so the limit
    // applies without any line feed.
    ASSERT_EQ(cut.lines().size(), 3);
    EXPECT_TRUE(cut.isTruncated());
    EXPECT_TRUE(cut.lines().last().endsWith(QChar(0x2026)));
    const int shortTitle = height(QStringLiteral("Saved"), std::nullopt);
    const int longTitle
        = height(QString(QStringLiteral("A very long title that has to wrap ")).repeated(4), std::nullopt);
    EXPECT_GT(longTitle, shortTitle + 30);
    // Padding 14, the 28-point row, 10, a 3-point bar, 14.
    EXPECT_EQ(shortTitle, 14 + 28 + 10 + 3 + 14);
    ToastView view({ QStringLiteral("Saved"), std::nullopt, KivMood::ready, 2.5, std::nullopt, std::nullopt },
        {}, clock);
    EXPECT_EQ(view.width(), 340);
}

TEST(HUDPanelGuiTest, FlagsAndKeyAbility)
{
    auto* content = new QWidget;
    content->setFixedSize(120, 40);
    HUDPanel panel(content, 25, false);
    // The panel takes its size from the content as soon as it is built and stays hidden at the
    // origin until it is shown.
    EXPECT_EQ(panel.size(), QSize(120, 40));
    EXPECT_EQ(panel.pos(), QPoint(0, 0));
    EXPECT_FALSE(panel.isVisible());
    const Qt::WindowFlags flags = panel.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    // Window types share bits, so the type is masked out and compared whole. Testing for the bits
    // of Qt::Tool alone would also accept Qt::SplashScreen.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));

    panel.show();
    // QWidget::setWindowFlags hides a visible window, so the change has to reach a shown panel
    // without that effect. The flags exist twice, on the widget and on its native window handle,
    // and both must follow.
    panel.setAllowsKey(true);
    EXPECT_TRUE(panel.isVisible()) << "a key-ability change does not hide the panel";
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    ASSERT_NE(panel.windowHandle(), nullptr);
    EXPECT_FALSE(panel.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    panel.setAllowsKey(false);
    EXPECT_TRUE(panel.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    HUDPanel capture(new QWidget, 1000, false);
    // With this flag an X11 window manager neither frames nor places the window.
    EXPECT_TRUE(capture.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
}

TEST(HUDPanelGuiTest, NewContentGrowsUpAndRightFromTheBottomLeft)
{
    auto* small = new QWidget;
    small->setFixedSize(100, 40);
    HUDPanel panel(small, 25, false);
    panel.move(200, 300);
    auto* large = new QWidget;
    large->setFixedSize(160, 90);
    // The bottom edge stays at 300 + 40 = 340, so a height of 90 puts the top at 250. The left
    // edge stays at 200 and the extra width goes to the right.
    panel.setContent(large);
    EXPECT_EQ(panel.geometry(), QRect(200, 250, 160, 90));
    EXPECT_EQ(panel.content(), large);
}

TEST(HUDPanelGuiTest, BottomRightPlacement)
{
    // x is 1920 - 340 - 20 = 1560 and y is 1080 - 100 - 20 = 960.
    EXPECT_EQ(HUDPanel::bottomRightOrigin(QRect(0, 0, 1920, 1080), QSize(340, 100), 20), QPoint(1560, 960));
    // A second screen right of the first, with a panel at its bottom.
    EXPECT_EQ(HUDPanel::bottomRightOrigin(QRect(1920, 0, 1280, 992), QSize(340, 100), 20), QPoint(2840, 872));
}

TEST(HUDPanelGuiTest, ShapeWithoutCompositorIsWhatTheContentCovers)
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this fill stray pixels could count as
    // covered.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(0, 0, 40, 20), 8, 8);
    }
    const QRegion region = HUDPanel::coveredRegion(image);
    EXPECT_TRUE(region.contains(QPoint(20, 10)));
    EXPECT_TRUE(region.contains(QPoint(0, 10)));
    EXPECT_FALSE(region.contains(QPoint(0, 0))); // the rounded corner is cut
    EXPECT_FALSE(region.contains(QPoint(39, 19)));
    // With a radius of 8 the arc ends at x = 8, where the straight top edge begins, so this pixel
    // is covered while the one at (0, 0) is not.
    EXPECT_TRUE(region.contains(QPoint(8, 0)));
}

// A card painted by its own widget, `inset` in from its edges, with a page of text over it.
class PaintedCard : public QWidget {
public:
    PaintedCard(int inset, int lines)
        : inset(inset)
    {
        auto* text = new QLabel(this);
        QStringList page;
        for (int i = 0; i < lines; ++i)
            page << QStringLiteral("Line %1 of a long grab of interface text").arg(i);
        text->setText(page.join(QLatin1Char('\n')));
        text->move(inset + 20, inset + 20);
        // No layout manages the label, so it has to be sized to its text by hand or part of the
        // page could be cut off.
        text->adjustSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 30, 30));
        // Shrinks the card by the inset on each side and leaves the band outside it unpainted,
        // which gives a shape that does not reach the widget's edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 14, 14);
    }

private:
    int inset;
};

TEST(HUDPanelGuiTest, PaintedShapeIsWhatTheWholeContentCovers)
{
    struct Case {
        const char* name;
        int inset;
        QSize size;
        int lines;
        // The card is a child of a content that paints nothing itself.
        bool nested = false;
    };
    const Case cases[] = {
        { "an opaque card with a page of text on it", 0, QSize(360, 900), 40 },
        // The band along the edges is not covered here: the whole content must be read.
        { "a card with a wide margin around it", 30, QSize(360, 400), 12 },
        { "a card with a margin inside the edge band", 6, QSize(300, 200), 5 },
        { "a panel too small for an edge band", 0, QSize(30, 24), 1 },
        { "a card painted by a child", 0, QSize(300, 200), 5, true },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QWidget holder;
        auto* card = new PaintedCard(row.inset, row.lines);
        QWidget* content = card;
        if (row.nested) {
            card->setParent(&holder);
            content = &holder;
        }
        // A lone card has no parent and needs an owner here; a nested one belongs to the holder,
        // which deletes its children.
        std::unique_ptr<QWidget> owned(row.nested ? nullptr : card);
        // Both get the full size, so a nested card fills its holder and the expected shape does
        // not depend on the nesting.
        content->resize(row.size);
        card->resize(row.size);
        QImage whole(row.size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        // Draws the children but not the window background, which would fill the transparent parts
        // and make the whole rectangle count as covered.
        content->render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRegion expected = HUDPanel::coveredRegion(whole);
        // Two empty regions would compare equal and prove nothing.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(HUDPanel::paintedShape(*content, row.size), expected);
    }
}

TEST(HUDPanelGuiTest, ShapeFollowsTheLastOfSeveralResizes)
{
    if (HUDPanel::compositorActive())
        GTEST_SKIP() << "a compositor shows see-through corners: no shape is set";
    HUDPanel panel(new PaintedCard(0, 10), HUDPanel::floatingLevel, false);
    panel.resize(300, 200);
    panel.show();
    // Lets the first size be painted, so the later resizes start from a panel that is already on
    // screen.
    QCoreApplication::processEvents();
    // A content change resizes more than once before the next paint.
    panel.resize(320, 260);
    panel.resize(340, 300);
    QCoreApplication::processEvents();
    // No events run between the two resizes, so a shape taken from the 320 by 260 step would show
    // up here as a mismatch.
    EXPECT_EQ(panel.mask(), HUDPanel::paintedShape(*panel.content(), QSize(340, 300)));
    // The middle of the bottom row lies below the 260 of the earlier size, so only a mask for the
    // final height contains it; the corner in the same row is rounded off.
    EXPECT_TRUE(panel.mask().contains(QPoint(170, 299)));
    EXPECT_FALSE(panel.mask().contains(QPoint(339, 299)));
}

} // namespace
