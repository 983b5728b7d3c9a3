// The control kit as a user meets it: chips and header buttons by style and state, choices that
// highlight only the chosen cell, a title that wraps then shrinks, the switch, the track under the
// pointer, a growing text area, the header and the dot grid.
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/DotGrid.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Kit/PlusHeader.h"
#include "KivPlus/Kit/PlusLabel.h"
#include "KivPlus/Kit/PlusSegment.h"
#include "KivPlus/Kit/PlusSwitch.h"
#include "KivPlus/Kit/PlusSwitchRow.h"
#include "KivPlus/Kit/PlusTabs.h"
#include "KivPlus/Kit/PlusTextArea.h"
#include "KivPlus/Kit/PlusTrack.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>

namespace PlusKitGuiTestLocal {

// Presses, moves or releases the left button at a point of the widget, as a pointer would.
void mouse(QWidget& widget, QEvent::Type type, QPointF at, bool held)
{
    // In Qt a move names no button as its cause; what is held down travels separately in the next
    // argument. That argument is the state after the event, so a release passes none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held ? Qt::LeftButton : Qt::NoButton, {});
    // Delivered at once, not queued: the widget's handlers have run when this returns, so callers
    // can check results on the next line.
    QApplication::sendEvent(&widget, &event);
}

void click(QWidget& widget, QPointF at)
{
    mouse(widget, QEvent::MouseButtonPress, at, true);
    mouse(widget, QEvent::MouseButtonRelease, at, false);
}

} // namespace PlusKitGuiTestLocal

TEST(PlusKitGuiTest, ButtonsDrawByStyleAndState)
{
    struct Row {
        const char* name;
        PlusButton::Style style;
        double padding;
        int height;
    };
    const Row rows[] = {
        { "chip 24", PlusChipStyle { false, 24 }, 9, 24 },
        { "chip 26", PlusChipStyle { true, 26 }, 10, 26 },
        { "header, main action", PlusHeaderButtonStyle { true }, 14, 30 },
        { "header, other", PlusHeaderButtonStyle { false }, 12, 30 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlusButton button(QStringLiteral("Export"), row.style);
        // The width is measured with the font of the style in use, as the two styles each have
        // their own.
        const QFont font = std::holds_alternative<PlusChipStyle>(row.style) ? PlusChipStyle::font()
                                                                            : PlusHeaderButtonStyle::font();
        // Text width plus padding on both sides, rounded up so the label is not cut by a fraction
        // of a pixel. A 24-high chip adds 18, a 26-high one 20.
        EXPECT_EQ(button.sizeHint().width(),
            int(std::ceil(
                QFontMetricsF(font).horizontalAdvance(QStringLiteral("Export")) + 2 * row.padding)));
        EXPECT_EQ(button.sizeHint().height(), row.height);
        EXPECT_EQ(button.drawnOpacity(), 1);
        button.setDown(true);
        EXPECT_EQ(button.drawnOpacity(), 0.85);
        button.setEnabled(false);
        EXPECT_EQ(button.drawnOpacity(), 0.45) << "disabled wins over pressed";
    }
    // The scheme is passed in, so light and dark colours can both be checked without switching the
    // app's appearance.
    const auto light = Appearance::Scheme::light;
    EXPECT_EQ((PlusChipStyle { true, 26 }).fill(true, light), Theme::accentDeep());
    EXPECT_EQ((PlusChipStyle { false, 26 }).fill(false, light), Ed::line().resolve(light));
    // Alpha 0 means nothing is painted: the secondary header button has no fill here, and the main
    // one below has no outline.
    EXPECT_EQ((PlusHeaderButtonStyle { false }).fill(false, light).alpha(), 0);
    EXPECT_EQ((PlusHeaderButtonStyle { true }).outline(light).alpha(), 0);
    EXPECT_EQ((PlusChipStyle { true, 24 }).labelColor(Appearance::Scheme::dark), Theme::ink());
}

TEST(PlusKitGuiTest, ChoicesHighlightOnlyTheChosenCellAndSayAClick)
{
    PlusTabs tabs({ { 0, QStringLiteral("Background") }, { 1, QStringLiteral("Watermark") } }, 1);
    PlusSegment segment(
        { { QStringLiteral("a"), QStringLiteral("A") }, { QStringLiteral("b"), QStringLiteral("B") },
            { QStringLiteral("c"), QStringLiteral("C") } },
        QStringLiteral("zzz"), 4);
    // The sizes are chosen to divide evenly. Tabs: 206 less two insets of 3 and a gap of 2 leaves
    // 198, or 99 each. Segments: 308 less two gaps of 4 leaves 300, or 100 each.
    tabs.resize(206, tabs.height());
    segment.resize(308, segment.height());
    tabs.show();
    segment.show();
    EXPECT_TRUE(tabs.isSelected(1));
    EXPECT_FALSE(tabs.isSelected(0));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(segment.isSelected(i)) << "a selection that equals no option highlights nothing";
    // Equal shares: tabs inside a 3-pt inset, 2 apart; segments `spacing` apart.
    EXPECT_EQ(tabs.cellRect(0), QRectF(3, 3, 99, 28));
    // The second tab starts after the inset, the first tab and the gap: 3 + 99 + 2 = 104.
    EXPECT_EQ(tabs.cellRect(1), QRectF(104, 3, 99, 28));
    // The third segment starts after two cells and two gaps: 2 × (100 + 4) = 208.
    EXPECT_EQ(segment.cellRect(2), QRectF(208, 0, 100, 26));

    QVariantList said;
    QObject::connect(&segment, &PlusChoice::selectionChanged, [&](const QVariant& value) { said << value; });
    // 150 falls in the second segment, which runs from 104 to 204.
    PlusKitGuiTestLocal::click(segment, QPointF(150, 13));
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.front().toString(), QStringLiteral("b"));
    EXPECT_TRUE(segment.isSelected(1));
    segment.setSelection(QStringLiteral("c"));
    EXPECT_EQ(said.size(), 1) << "setting a value is no click";
}

TEST(PlusKitGuiTest, SegmentTitleWrapsThenShrinksBeforeItIsCut)
{
    const QString title = QStringLiteral("Upload / share");
    // Measured on the spot, so the widths below fit whatever font the machine has. It must be the
    // font layoutTitle itself measures with.
    const double oneLine = QFontMetricsF(Theme::ui(12, Theme::Weight::medium)).horizontalAdvance(title);
    const PlusSegment::TitleLayout wide = PlusSegment::layoutTitle(title, oneLine + 20, 26);
    EXPECT_EQ(wide.lines.size(), 1);
    EXPECT_EQ(wide.scale, 1);
    // At 70% of the needed width, shrinking to the 0.85 limit would still not fit one line, so the
    // title has to break at a space.
    const PlusSegment::TitleLayout narrow = PlusSegment::layoutTitle(title, oneLine * 0.7, 26);
    EXPECT_EQ(narrow.lines.size(), 2) << "a second line";
    EXPECT_LT(narrow.scale, 1) << "two lines of 12 pt fit 26 pt only when smaller";
    EXPECT_GE(narrow.scale, 0.85);
    // Too narrow even for two lines at the limit, so the scale stops at 0.85 and the rest gives
    // way to an ellipsis.
    const PlusSegment::TitleLayout tiny
        = PlusSegment::layoutTitle(QStringLiteral("Extraordinarily long title words"), 40, 26);
    EXPECT_EQ(tiny.scale, 0.85);
    EXPECT_LE(tiny.lines.size(), 2);
    EXPECT_TRUE(tiny.lines.back().endsWith(QStringLiteral("…"))) << "cut at the smallest size";
}

TEST(PlusKitGuiTest, SwitchFlipsOnAClickAndShowsAQuietValue)
{
    PlusSwitchRow row(QStringLiteral("Add background"), false, true);
    QList<bool> flipped;
    QObject::connect(&row, &PlusSwitchRow::toggled, [&](bool on) { flipped << on; });
    // Clicks the inner button, so the row has to take over the new state and report it once.
    row.switchButton()->click();
    EXPECT_TRUE(row.isOn());
    ASSERT_EQ(flipped.size(), 1);
    EXPECT_TRUE(flipped.front());
    // Setting the value from code moves the knob but sends no signal, so the count stays at one.
    row.setOn(false);
    EXPECT_EQ(flipped.size(), 1);
    // The knob rests 2 from the edge when off and 16 when on.
    EXPECT_EQ(row.switchButton()->knobOffset(), 2) << "a quiet value still shows where it stands";
    row.setOn(true);
    EXPECT_EQ(row.switchButton()->knobOffset(), 16);
    EXPECT_EQ(row.switchButton()->accessibleName(), QStringLiteral("Add background"));
}

TEST(PlusKitGuiTest, TrackTakesThePressAndTheDrag)
{
    // The range 0 to 200 lies on a widget 200 wide, so a press at x gives the value x.
    PlusTrack track(QStringLiteral("Padding · 64 pt"), 64, 0, 200, 1);
    track.resize(200, 40);
    track.show();
    using PlusKitGuiTestLocal::mouse;
    QList<double> values;
    QObject::connect(&track, &PlusTrack::valueChanged, [&](double value) { values << value; });
    // Taken from the track itself, since a press beside it is ignored.
    const double y = track.trackRect().center().y();
    mouse(track, QEvent::MouseButtonPress, QPointF(50, y), true);
    ASSERT_EQ(values.size(), 1) << "a press without moving sets the value";
    EXPECT_EQ(values.back(), 50);
    mouse(track, QEvent::MouseMove, QPointF(150, y), true);
    EXPECT_EQ(values.back(), 150);
    mouse(track, QEvent::MouseButtonRelease, QPointF(150, y), false);
    // No button is held any more, so this move must not count as a drag. The two values are those
    // of the press and the first move.
    mouse(track, QEvent::MouseMove, QPointF(20, y), false);
    EXPECT_EQ(values.size(), 2) << "nothing after the release";
    // A height of 2 is above the track, on the caption.
    mouse(track, QEvent::MouseButtonPress, QPointF(50, 2), true);
    EXPECT_EQ(values.size(), 2) << "the caption takes no press";
}

TEST(PlusKitGuiTest, TextAreaGrowsWithinItsLines)
{
    PlusTextArea area(QStringLiteral("Note"), QString(), 2, 4);
    area.resize(240, area.height());
    area.show();
    // Empty text still shows the minimum of two lines.
    EXPECT_EQ(area.shownLines(), 2);
    const int small = area.height();
    // Three lines lie between the minimum of 2 and the maximum of 4, so the area grows to fit them
    // exactly.
    area.setText(QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(area.shownLines(), 3);
    EXPECT_GT(area.height(), small);
    area.setText(QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
    EXPECT_EQ(area.shownLines(), 4) << "then it scrolls";
    // Counts edits made in the inner editor only: setText stays silent, while the inserted
    // character counts as typing.
    int typed = 0;
    QObject::connect(&area, &PlusTextArea::textEdited, [&] { ++typed; });
    area.setText(QStringLiteral("set"));
    EXPECT_EQ(typed, 0);
    area.editor()->insertPlainText(QStringLiteral("!"));
    EXPECT_EQ(typed, 1);
}

TEST(PlusKitGuiTest, HeaderAndDotGrid)
{
    PlusHeader plain(QStringLiteral("Design QA"), QString(), {});
    EXPECT_TRUE(plain.shownSubtitle().isEmpty()) << "no dot without a subtitle";
    PlusHeader titled(QStringLiteral("Device frame"), QStringLiteral("iPhone 15"),
        { new PlusButton(QStringLiteral("Export"), PlusHeaderButtonStyle { true }) });
    EXPECT_EQ(titled.shownSubtitle(), QStringLiteral("· iPhone 15"));
    EXPECT_EQ(titled.height(), 49);
    // The window manager draws the title bar and its buttons above the content: the title starts at
    // the header's own margin, with no blank room for buttons drawn over it.
    titled.resize(600, titled.height());
    // The header is never shown, so its layout is run by hand; without this the label's position
    // would not be worked out yet.
    titled.layout()->activate();
    const QList<PlusLabel*> labels = titled.findChildren<PlusLabel*>();
    const auto title = std::find_if(labels.begin(), labels.end(),
        [](const PlusLabel* label) { return label->text() == QStringLiteral("Device frame"); });
    // The iterator is dereferenced next, which is only allowed if the label was found.
    ASSERT_NE(title, labels.end());
    EXPECT_LE((*title)->geometry().left(), 14);

    EXPECT_TRUE(DotGrid::dotCentres(QSizeF(10, 100)).isEmpty());
    EXPECT_TRUE(DotGrid::dotCentres(QSizeF(100, 10)).isEmpty());
    // Centres start at 10 and repeat every 20, and must lie inside the area: a width of 31 holds
    // 10 and 30, while a width of exactly 10 holds none. A side of 60 holds 10, 30 and 50, so the
    // square below has nine.
    EXPECT_EQ(DotGrid::dotCentres(QSizeF(31, 11)), (QList<QPointF> { { 10, 10 }, { 30, 10 } }));
    EXPECT_EQ(DotGrid::dotCentres(QSizeF(60, 60)).size(), 9);
}
