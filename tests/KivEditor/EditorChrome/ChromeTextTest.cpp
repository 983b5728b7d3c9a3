// The numbers and words of the editor's chrome: rounding halves away from zero, the shown unit,
// and each text in both languages.
#include "KivEditor/EditorChrome/ChromeText.h"

#include "KivKit/Language/Lang.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ChromeTextTestLocal {

// Lengths as the model shows them: pixels, or points at the shot's scale, halves away from zero.
std::function<int(double)> lengthIn(bool pixels, double scale)
{
    // Both settings are captured by value because the returned function outlives this call's
    // parameters. With pixels set the scale is ignored; otherwise 13 at scale 2 is 6.5 and becomes
    // 7.
    return [pixels, scale](double value) { return int(std::round(pixels ? value : value / scale)); };
}

class ChromeTextTest : public ::testing::Test {
protected:
    // The language is shared by the whole process, so a test that ends in Vietnamese would change
    // the texts expected by whichever test runs next. Resetting it here also covers a test that
    // stops early on a failed assertion.
    void TearDown() override { Lang::shared().setCurrent(AppLanguage::en); }
};

} // namespace ChromeTextTestLocal

using ChromeTextTestLocal::ChromeTextTest;

// The factor is multiplied by 100 and rounded, without being held to the canvas limits: 0.004 is
// 0.4 percent and reads "0%", not the 5% of the smallest zoom.
TEST_F(ChromeTextTest, ZoomPercentRoundsHalvesAwayFromZero)
{
    const std::pair<double, const char*> rows[] = {
        { 1.0, "100%" },
        { 0.125, "13%" }, // 12.5 goes up, never to the even 12
        { 0.05, "5%" }, // the canvas minimum
        { 16, "1600%" },
        { 0.004, "0%" },
    };
    for (const auto& [zoom, expected] : rows) {
        SCOPED_TRACE(zoom);
        EXPECT_EQ(ChromeText::zoomPercent(zoom), QString::fromUtf8(expected));
    }
}

TEST_F(ChromeTextTest, SizeCaptionDropsTheScaleFraction)
{
    EXPECT_EQ(ChromeText::sizeCaption(2), QStringLiteral("Size · @2x"));
    // The fraction is cut off, not rounded: rounding would turn 1.5 into 2 and 2.99 into 3.
    EXPECT_EQ(ChromeText::sizeCaption(1.5), QStringLiteral("Size · @1x"));
    EXPECT_EQ(ChromeText::sizeCaption(2.99), QStringLiteral("Size · @2x"));
    // The caption is looked up at each call, so the switch takes effect at once for the same
    // scale.
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(ChromeText::sizeCaption(2), QStringLiteral("Kích thước · @2x"));
}

TEST_F(ChromeTextTest, CoordinateTextJoinsPointerAndBox)
{
    struct Row {
        const char* name;
        std::optional<QPointF> cursor;
        std::optional<QString> box;
        bool pixels;
        double scale;
        const char* expected;
    };
    // The length function applies to the pointer alone. The box arrives as finished text with its
    // unit and is passed through unchanged, which is why its numbers stay 40 and 20 at scale 2. A
    // dash stands in when both parts are absent, and the separator appears between them only when
    // both are present.
    const Row rows[] = {
        { "nothing", std::nullopt, std::nullopt, true, 1, "—" },
        { "pixels", QPointF(13, 7), std::nullopt, true, 2, "x 13 · y 7" },
        // 6.5 and 3.5 points round away from zero.
        { "points at scale 2", QPointF(13, 7), std::nullopt, false, 2, "x 7 · y 4" },
        { "box alone", std::nullopt, QStringLiteral("40 × 20 pt"), false, 2, "40 × 20 pt" },
        { "both", QPointF(0, 1), QStringLiteral("40 × 20 px"), true, 1, "x 0 · y 1 · 40 × 20 px" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChromeText::coordinateText(
                      row.cursor, row.box, ChromeTextTestLocal::lengthIn(row.pixels, row.scale)),
            QString::fromUtf8(row.expected));
    }
}

TEST_F(ChromeTextTest, UnsavedBadgeShowsUntilAPackageIsClean)
{
    // Of the three pairs tried, the badge is hidden just for true followed by false. A first
    // argument of false shows it even when the second is false too.
    EXPECT_TRUE(ChromeText::showsUnsavedBadge(false, false)); // a fresh capture, nothing drawn
    EXPECT_TRUE(ChromeText::showsUnsavedBadge(true, true));
    EXPECT_FALSE(ChromeText::showsUnsavedBadge(true, false));
}

TEST_F(ChromeTextTest, EscHintFollowsKindSettingAndLanguage)
{
    struct Row {
        EditorEscHintKind kind;
        EscBehavior behavior;
        const char* en;
        const char* vi;
    };
    const Row rows[] = {
        { EditorEscHintKind::firstRun, EscBehavior::close, "Esc = close window", "Esc = đóng cửa sổ" },
        { EditorEscHintKind::firstRun, EscBehavior::copyAndClose, "Esc = copy and close",
            "Esc = copy và đóng" },
        { EditorEscHintKind::firstRun, EscBehavior::saveAndClose, "Esc = save and close",
            "Esc = lưu và đóng" },
        // The onboarding banner speaks of copying whatever the setting is.
        { EditorEscHintKind::onboarding, EscBehavior::close,
            "Press Esc to copy the image, ready to paste anywhere",
            "Nhấn Esc là ảnh đã được copy, dán vào đâu cũng được" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.en);
        // Set again in every round, because the previous row left Vietnamese behind.
        Lang::shared().setCurrent(AppLanguage::en);
        EXPECT_EQ(ChromeText::escHintText(row.kind, row.behavior), QString::fromUtf8(row.en));
        Lang::shared().setCurrent(AppLanguage::vi);
        EXPECT_EQ(ChromeText::escHintText(row.kind, row.behavior), QString::fromUtf8(row.vi));
    }
}

TEST_F(ChromeTextTest, DragImageFitsNinetySixWithSidesOfAtLeastSixteen)
{
    // One factor brings the longer side to 96, then each side is raised to at least 16. For 4000 ×
    // 1000 the factor is 0.024, giving 96 × 24. For 10 × 2000 it is 0.048, and the resulting 0.48
    // is raised to 16, so very narrow images lose their proportions.
    const std::pair<QSize, QSizeF> rows[] = {
        { QSize(4000, 1000), QSizeF(96, 24) },
        { QSize(10, 2000), QSizeF(16, 96) }, // the narrow side is raised
        { QSize(48, 48), QSizeF(96, 96) }, // small images grow to 96
        { QSize(0, 0), QSizeF(16, 16) }, // never a division by zero
    };
    for (const auto& [pixels, expected] : rows) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(pixels.width()).arg(pixels.height()).toStdString());
        const QSizeF size = ChromeText::dragImageSize(pixels);
        EXPECT_DOUBLE_EQ(size.width(), expected.width());
        EXPECT_DOUBLE_EQ(size.height(), expected.height());
    }
}
