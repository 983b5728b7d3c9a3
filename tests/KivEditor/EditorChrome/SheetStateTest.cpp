// The resize and expand sheets' state: typed text, numbers, unit switches, chips and validity.
#include "KivEditor/EditorChrome/ExpandSheetState.h"
#include "KivEditor/EditorChrome/ResizeSheetState.h"
#include "KivEditor/EditorChrome/SheetNumber.h"
#include "KivKit/Language/Lang.h"

#include <gtest/gtest.h>

namespace {

// In pixels. At scale 2 this is 720 × 450 points, and the height is 0.625 of the width; the
// expected numbers below follow from these.
const QSizeF sheetImage(1440, 900);

} // namespace

TEST(SheetNumber, FiltersAndReadsWholeTextsOnly)
{
    // Characters other than digits and full stops are dropped, not translated: a comma is no
    // decimal sign, so "12,5" becomes 125 and not 12.5.
    EXPECT_EQ(SheetNumber::filter("12,5"), "125");
    EXPECT_EQ(SheetNumber::filter("-5"), "5");
    EXPECT_EQ(SheetNumber::filter(" 1e3+x.2 "), "13.2");

    struct Row {
        const char* text;
        std::optional<double> value;
    };
    // A text is read whole or not at all: "1.2.3" gives no number rather than 1.2. Digits may be
    // absent on one side of the full stop, but not on both.
    const Row rows[] = {
        { "12", 12 },
        { "12.5", 12.5 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "", std::nullopt },
        { ".", std::nullopt },
        { "1.2.3", std::nullopt },
        // Too many digits for a double: no number rather than infinity.
        { QByteArray(400, '9').constData(), std::nullopt },
        // Past a 64-bit whole number: no number, so no rounding of it can overflow.
        { "99999999999999999999", std::nullopt },
        { "9000000000000000000", 9e18 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(SheetNumber::read(QString::fromLatin1(row.text)), row.value);
    }
}

TEST(SheetNumber, WholeNumbersRoundHalvesAwayAndRefuseOverflow)
{
    // Rounding to the even neighbour would give 12 and 312 in the first two checks; halves must go
    // away from zero, also below it.
    EXPECT_EQ(SheetNumber::wholeText(12.5), "13");
    EXPECT_EQ(SheetNumber::wholeText(312.5), "313");
    EXPECT_EQ(SheetNumber::wholeText(-2.5), "-3");
    EXPECT_EQ(SheetNumber::wholeText(1440), "1440");
    // 1e19 lies above the largest signed 64-bit number, about 9.22e18, and gives an empty text;
    // 9.2e18 still fits.
    EXPECT_EQ(SheetNumber::wholeText(1e19), "");
    EXPECT_EQ(SheetNumber::wholeText(9.2e18), "9200000000000000000");
}

TEST(ResizeSheetState, OpensOnTheImageAndFollowsTheLock)
{
    // Subtitles depend on the shared language, so it is fixed here and set back to English after
    // the Vietnamese check.
    Lang::shared().setCurrent(AppLanguage::en);
    ResizeSheetState sheet(sheetImage, 2, false);
    EXPECT_EQ(sheet.width(), "720");
    EXPECT_EQ(sheet.height(), "450");
    EXPECT_EQ(sheet.subtitle(), "Now 720 × 450 pt");
    EXPECT_TRUE(sheet.lock());
    for (double k : ResizeSheetState::percentChips())
        EXPECT_FALSE(sheet.isPercentLit(k));

    // The lock works from whichever side was edited: 360 × 0.625 = 225, and 450 / 0.625 = 720.
    sheet.editWidth("360");
    EXPECT_EQ(sheet.height(), "225");
    sheet.editHeight("450");
    EXPECT_EQ(sheet.width(), "720");

    sheet.setUnit(true);
    EXPECT_EQ(sheet.width(), "1440");
    EXPECT_EQ(sheet.height(), "900");
    EXPECT_EQ(sheet.subtitle(), "Now 1440 × 900 px");
    EXPECT_EQ(sheet.widthTitle(1280), "1280 px");

    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(sheet.subtitle(), "Hiện tại 1440 × 900 px");
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST(ResizeSheetState, ChipsLightAndClear)
{
    ResizeSheetState sheet(sheetImage, 2, false);
    // The percentage is taken of the image's own size: half of 720 × 450 points is 360 × 225.
    sheet.applyPercent(0.5);
    EXPECT_EQ(sheet.width(), "360");
    EXPECT_EQ(sheet.height(), "225");
    EXPECT_TRUE(sheet.isPercentLit(0.5));
    EXPECT_FALSE(sheet.isPercentLit(0.25));
    // A unit switch keeps the chip lit; any typing clears it.
    sheet.setUnit(true);
    EXPECT_TRUE(sheet.isPercentLit(0.5));
    sheet.editWidth(sheet.width() + "0");
    EXPECT_FALSE(sheet.isPercentLit(0.5));

    ResizeSheetState points(sheetImage, 2, false);
    // The number is in the sheet's current unit, here points, and the lock gives 1280 × 0.625 =
    // 800. That is about 178% of the image, which matches no percent chip.
    points.applyWidth(1280);
    EXPECT_EQ(points.width(), "1280");
    EXPECT_EQ(points.height(), "800");
    for (double k : ResizeSheetState::percentChips())
        EXPECT_FALSE(points.isPercentLit(k));

    QStringList titles;
    for (double k : ResizeSheetState::percentChips())
        titles << ResizeSheetState::percentTitle(k);
    EXPECT_EQ(titles, QStringList({ "25%", "50%", "75%", "150%", "200%" }));
}

TEST(ResizeSheetState, LockOffLeavesTheOtherSide)
{
    ResizeSheetState sheet(sheetImage, 2, false);
    sheet.setLock(false);
    sheet.editWidth("100");
    EXPECT_EQ(sheet.height(), "450");
    // A width preset obeys the lock like typing does: with it off the height stays 450 instead of
    // becoming 500.
    sheet.applyWidth(800);
    EXPECT_EQ(sheet.width(), "800");
    EXPECT_EQ(sheet.height(), "450");
    // A percentage sets both sides even with the lock off: 720 × 0.25 = 180, and 450 × 0.25 =
    // 112.5, rounded to 113.
    sheet.applyPercent(0.25);
    EXPECT_EQ(sheet.width(), "180");
    EXPECT_EQ(sheet.height(), "113");

    ResizeSheetState pixels(sheetImage, 1, true);
    pixels.setLock(false);
    pixels.editWidth("500");
    // Turning the lock on recomputes the height from the width at once: 500 × 0.625 = 312.5,
    // rounded to 313.
    pixels.setLock(true);
    EXPECT_EQ(pixels.height(), "313");
}

TEST(ResizeSheetState, UnitSwitchRoundsEachWay)
{
    ResizeSheetState sheet(QSizeF(25, 25), 2, true);
    // The switch converts the text on show, not the image's size, so rounding can add up: 25 / 2 =
    // 12.5 shows as 13, and 13 × 2 comes back as 26.
    sheet.setUnit(false);
    EXPECT_EQ(sheet.width(), "13");
    sheet.setUnit(true);
    EXPECT_EQ(sheet.width(), "26");
    // A text that is no number stays as it is.
    sheet.editWidth(".");
    sheet.setUnit(false);
    EXPECT_EQ(sheet.width(), ".");
}

TEST(ResizeSheetState, ValidityAndCommit)
{
    struct Row {
        const char* name;
        bool px;
        const char* width;
        bool valid;
    };
    // The limit is 6000 points a side, hence 12000 pixels at scale 2, and both limits are
    // themselves allowed. The lower limit is one, so 0.5 fails.
    const Row rows[] = {
        { "empty", false, "", false },
        { "lone full stop", false, ".", false },
        { "below one", false, "0.5", false },
        { "past 6000 pt", false, "6000.5", false },
        { "6000 pt", false, "6000", true },
        { "12000 px at scale 2", true, "12000", true },
        { "12001 px", true, "12001", false },
        { "twenty-five digits", false, "1234567890123456789012345", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResizeSheetState sheet(sheetImage, 2, row.px);
        // With the lock off the height keeps its valid opening value, so the width alone decides
        // each row.
        sheet.setLock(false);
        sheet.editWidth(row.width);
        EXPECT_EQ(sheet.isValid(), row.valid);
        EXPECT_EQ(sheet.commit().has_value(), row.valid);
    }

    ResizeSheetState sheet(sheetImage, 2, false);
    sheet.setLock(false);
    // The result is in pixels, and a fraction of a point is kept until it is scaled: 12.5 × 2 =
    // 25. The untouched height gives 450 × 2 = 900.
    sheet.editWidth("12.5");
    ASSERT_TRUE(sheet.commit());
    EXPECT_DOUBLE_EQ(sheet.commit()->width(), 25);
    EXPECT_DOUBLE_EQ(sheet.commit()->height(), 900);
}

TEST(ResizeSheetState, HugeWidthNeverWritesAWrongHeight)
{
    ResizeSheetState sheet(sheetImage, 2, false);
    // Thirty digits are too many to read as a number, so although the lock is on there is nothing
    // to compute from, and the height keeps its last good text.
    sheet.editWidth(QString(30, u'9'));
    EXPECT_EQ(sheet.height(), "450");
    EXPECT_FALSE(sheet.isValid());
    // The unreadable text must not turn valid through a unit switch either.
    sheet.setUnit(true);
    EXPECT_FALSE(sheet.isValid());
}

TEST(ExpandSheetState, OpensAtFortyPointsEverySide)
{
    ExpandSheetState sheet(sheetImage, 2, false);
    for (auto side :
        { ExpandSheetState::top, ExpandSheetState::left, ExpandSheetState::bottom, ExpandSheetState::right })
        EXPECT_EQ(sheet.text(side), "40");
    EXPECT_TRUE(sheet.same());
    EXPECT_TRUE(sheet.isMarginLit(40));
    EXPECT_FALSE(sheet.isMarginLit(8));
    // Opposite margins add up: 720 + 2 × 40 = 800 and 450 + 2 × 40 = 530.
    EXPECT_EQ(sheet.subtitle(), "720 × 450 → 800 × 530 pt");

    ExpandSheetState pixels(sheetImage, 2, true);
    EXPECT_EQ(pixels.text(ExpandSheetState::top), "80");
    EXPECT_EQ(pixels.subtitle(), "1440 × 900 → 1600 × 1060 px");
    // Chips are measured in points in both units, so the 40 chip is lit while the fields read 80
    // pixels.
    EXPECT_TRUE(pixels.isMarginLit(40));
    EXPECT_EQ(ExpandSheetState::marginTitle(40), "40 pt");
}

TEST(ExpandSheetState, SameOnEverySideCopiesEdits)
{
    ExpandSheetState sheet(sheetImage, 2, false);
    sheet.edit(ExpandSheetState::left, "8");
    for (auto side :
        { ExpandSheetState::top, ExpandSheetState::left, ExpandSheetState::bottom, ExpandSheetState::right })
        EXPECT_EQ(sheet.text(side), "8");
    EXPECT_TRUE(sheet.isMarginLit(8));

    sheet.setSame(false);
    sheet.edit(ExpandSheetState::left, "16");
    EXPECT_EQ(sheet.text(ExpandSheetState::top), "8");
    EXPECT_EQ(sheet.text(ExpandSheetState::left), "16");
    // With sides that differ, no single margin describes the sheet and no chip may be lit.
    for (double n : ExpandSheetState::marginChips())
        EXPECT_FALSE(sheet.isMarginLit(n));
    // Turning it on copies nothing until the next edit.
    sheet.setSame(true);
    EXPECT_EQ(sheet.text(ExpandSheetState::left), "16");
    sheet.applyMargin(24);
    EXPECT_EQ(sheet.text(ExpandSheetState::right), "24");
    sheet.setUnit(true);
    EXPECT_EQ(sheet.text(ExpandSheetState::right), "48");
    EXPECT_TRUE(sheet.isMarginLit(24));
}

TEST(ExpandSheetState, ExpandNeedsOnePixel)
{
    ExpandSheetState sheet(sheetImage, 2, false);
    // The sides still move together here, so this one edit sets all four to zero.
    sheet.edit(ExpandSheetState::top, "0");
    EXPECT_FALSE(sheet.canExpand());
    EXPECT_FALSE(sheet.commit());
    sheet.setSame(false);
    // Half a point at scale 2 is exactly one pixel, the least that counts as an expansion. The
    // committed margins are in pixels.
    sheet.edit(ExpandSheetState::top, "0.5");
    ASSERT_TRUE(sheet.commit());
    EXPECT_EQ(*sheet.commit(), (ExpandSheetState::Margins { 1, 0, 0, 0 }));
    // An empty text and a lone full stop both count as zero, which leaves nothing to add.
    sheet.edit(ExpandSheetState::left, "");
    sheet.edit(ExpandSheetState::top, ".");
    EXPECT_FALSE(sheet.canExpand());
}

TEST(ExpandSheetState, HugeMarginsReadAsNoMargin)
{
    ExpandSheetState sheet(sheetImage, 2, false);
    // The edit is copied to all four sides, and each unreadable text counts as zero, so the
    // subtitle shows the same size twice.
    sheet.edit(ExpandSheetState::top, QString(25, u'9'));
    EXPECT_FALSE(sheet.canExpand());
    EXPECT_EQ(sheet.subtitle(), "720 × 450 → 720 × 450 pt");
}

TEST(ExpandSheetState, SubtitleShowsTheCappedSize)
{
    // 12000 pixels are 6000 points, already the largest side. The width therefore stays at 6000
    // instead of 6080, while the height still grows from 450 to 530.
    ExpandSheetState sheet(QSizeF(12000, 900), 2, false);
    EXPECT_EQ(sheet.subtitle(), "6000 × 450 → 6000 × 530 pt");
    EXPECT_TRUE(sheet.canExpand());
}
