/*
 * Turns one picked colour and one text colour into ready-made strings and a rating for each
 * contrast chip. The model overload only unpacks its values and passes them to the other, which
 * does the work through ColorMath. Ratings are worked out from the numbers and not read back from
 * the strings. Language is looked up on each call, so texts must be built again after a language
 * switch.
 */
#include "KivFloat/InspectorView/ColorHUDTexts.h"

#include "KivFloat/ColorMath.h"
#include "KivFloat/InspectorView/ColorHUDModel.h"
#include "KivFloat/Readouts.h"
#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Language/Lang.h"

#include <cmath>

namespace ColorHUDTextsLocal {

ColorHUDTexts::Level wcagChipLevel(double ratio)
{
    // AA and AAA share the good level; only the word on the chip tells them apart.
    if (ratio >= 4.5)
        return ColorHUDTexts::Level::good;
    return ratio >= 3 ? ColorHUDTexts::Level::fair : ColorHUDTexts::Level::poor;
}

QString levelWord(ColorMath::WCAGLevel level)
{
    switch (level) {
    case ColorMath::WCAGLevel::aaa: return QStringLiteral("AAA");
    case ColorMath::WCAGLevel::aa: return QStringLiteral("AA");
    case ColorMath::WCAGLevel::aaLarge: return Lang::pick(QStringLiteral("AA large"), QStringLiteral("AA chữ lớn"));
    // Leaves the switch to share the final return, which also serves a value outside the enum.
    case ColorMath::WCAGLevel::fail: break;
    }
    return Lang::pick(QStringLiteral("fail"), QStringLiteral("trượt"));
}

// A hue that rounds to 360 is written as 0.
double shownHue(double hue)
{
    return std::round(hue) >= 360 ? 0.0 : hue;
}

} // namespace ColorHUDTextsLocal

ColorHUDTexts ColorHUDTexts::of(const ColorHUDModel& model)
{
    return of(model.color(), model.textColor(), model.point(), model.scale());
}

ColorHUDTexts ColorHUDTexts::of(const RGBColor& color, const RGBColor& textColor, const QPointF& point, double scale)
{
    using namespace ColorHUDTextsLocal;
    ColorHUDTexts t;
    t.hex = ColorMath::hex(color, true);
    // The placeholder is filled after the language is chosen, so both translations must contain
    // %1.
    t.hint = Lang::pick(QStringLiteral("Tab copy · %1 text colour"), QStringLiteral("Tab chép · %1 màu chữ"))
                 .arg(KeyCombo::shortcutText(Qt::ShiftModifier, QStringLiteral("Tab")));
    t.rgb = QStringLiteral("%1 %2 %3").arg(color.r8()).arg(color.g8()).arg(color.b8());
    const ColorMath::LCH lch = ColorMath::oklch(color);
    t.oklch = QStringLiteral("%1 %2 %3").arg(ColorMath::fixed(lch.L, 2), ColorMath::fixed(lch.C, 2), ColorMath::fixed(lch.h, 0));
    const ColorMath::HSL hsl = ColorMath::hsl(color);
    t.hsl = QStringLiteral("%1° %2% %3%")
                .arg(ColorMath::fixed(shownHue(hsl.h), 0), ColorMath::fixed(hsl.s * 100, 0), ColorMath::fixed(hsl.l * 100, 0));

    t.contrastTitle = Lang::pick(QStringLiteral("Contrast with text "), QStringLiteral("Tương phản với chữ "))
        + ColorMath::hex(textColor, true);
    const double ratio = ColorMath::contrastRatio(textColor, color);
    t.wcagChip = QStringLiteral("WCAG ") + ColorMath::ratioText(ratio) + QLatin1Char(' ')
        + levelWord(ColorMath::wcagLevel(ratio));
    t.wcagLevel = wcagChipLevel(ratio);
    // Argument order matters here, unlike for the ratio: the text colour comes first. The sign,
    // which only tells the polarity, is dropped.
    const long lc = std::lround(std::abs(ColorMath::apca(textColor, color)));
    t.apcaChip = QStringLiteral("APCA ") + QString::number(lc);
    // Rated on the rounded number, so chip and level agree: 59.6 shows as 60 and counts as good.
    t.apcaLevel = lc >= 60 ? Level::good : (lc >= 45 ? Level::fair : Level::poor);

    // Judges the picked colour as a background for white text, whatever text colour is set. For
    // #FF6B3D the ratio is about 2.83, shown as 2.8 and rated poor.
    const double white = ColorMath::contrastRatio(RGBColor::white(), color);
    t.whiteLead = Lang::pick(QStringLiteral("With white text: "), QStringLiteral("Với chữ trắng: "));
    t.whiteRatio = ColorMath::ratioText(white) + QStringLiteral(" — ");
    if (white >= 4.5) {
        t.whiteVerdict = Lang::pick(QStringLiteral("passes AA"), QStringLiteral("đạt AA"));
        t.whiteLevel = Level::good;
    } else if (white >= 3) {
        t.whiteVerdict = Lang::pick(QStringLiteral("large text only"), QStringLiteral("chỉ chữ lớn"));
        t.whiteLevel = Level::fair;
    } else {
        t.whiteVerdict = Lang::pick(QStringLiteral("fails"), QStringLiteral("không đạt"));
        t.whiteLevel = Level::poor;
    }
    t.loupeLabel = QStringLiteral("x ") + readoutCoordinate(point.x(), scale) + QStringLiteral("  y ")
        + readoutCoordinate(point.y(), scale);
    return t;
}
