/*
 * Pins down the colour arithmetic with known values: copied text formats, conversions there and
 * back, contrast ratios and verdicts, the split of samples into text and background, and hashing.
 * One table of colours and expected texts feeds both format tests, under the starting locale and
 * under one with decimal commas, and its colours also serve the round trips. The locale test
 * changes state of the whole process and puts it back at its end. Exact comparison is used where a
 * result must be exact, a tolerance or 8-bit values where rounding may enter.
 */
#include "KivFloat/ColorMath.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace {

struct FormatRow {
    const char* name;
    RGBColor color;
    // In ColorCopyFormat's declaration order.
    QStringList texts;
};

// Built on the first call and shared after that, so callers may keep references to the rows.
const QList<FormatRow>& formatRows()
{
    static const QList<FormatRow> rows {
        { "black", RGBColor::black(),
            { "#000000", "000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)", "oklch(0.000 0.000 0.0)",
                "Color(red: 0.000, green: 0.000, blue: 0.000)", "--color: #000000;" } },
        { "white", RGBColor::white(),
            { "#FFFFFF", "FFFFFF", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)", "oklch(1.000 0.000 0.0)",
                "Color(red: 1.000, green: 1.000, blue: 1.000)", "--color: #ffffff;" } },
        // A grey has no hue and no chroma, never a noisy one.
        { "grey", RGBColor::fromBytes(128, 128, 128),
            { "#808080", "808080", "rgb(128, 128, 128)", "hsl(0, 0%, 50%)", "oklch(0.600 0.000 0.0)",
                "Color(red: 0.502, green: 0.502, blue: 0.502)", "--color: #808080;" } },
        // The hue is 359.76: printed rounded it would read 360, so it reads 0.
        { "hue just below 360", RGBColor::fromBytes(255, 0, 1),
            { "#FF0001", "FF0001", "rgb(255, 0, 1)", "hsl(0, 100%, 50%)", "oklch(0.628 0.258 29.2)",
                "Color(red: 1.000, green: 0.000, blue: 0.004)", "--color: #ff0001;" } },
        { "accent", RGBColor::fromBytes(255, 107, 61),
            { "#FF6B3D", "FF6B3D", "rgb(255, 107, 61)", "hsl(14, 100%, 62%)", "oklch(0.705 0.191 37.5)",
                "Color(red: 1.000, green: 0.420, blue: 0.239)", "--color: #ff6b3d;" } },
    };
    return rows;
}

void expectFormats()
{
    // The order must match the texts of each row, since both are read with the same index. A new
    // format needs an entry here, a text in every row and a higher loop bound.
    const ColorCopyFormat formats[]
        = { ColorCopyFormat::hex, ColorCopyFormat::hexNoHash, ColorCopyFormat::rgb, ColorCopyFormat::hsl,
              ColorCopyFormat::oklch, ColorCopyFormat::swift, ColorCopyFormat::cssVar };
    for (const FormatRow& row : formatRows()) {
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(std::string(row.name) + " / " + rawValue(formats[i]).toStdString());
            EXPECT_EQ(ColorMath::format(row.color, formats[i]), row.texts.at(i));
        }
    }
}

TEST(ColorMathFormat, SevenFormatsOfTheEdgeColours)
{
    expectFormats();
}

// A process that runs in a Vietnamese locale writes decimal commas with printf; copied colours
// must not change with the locale.
TEST(ColorMathFormat, SameTextsUnderAVietnameseLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* wanted = "vi_VN.UTF-8";
    // A null result means the locale is not available, and the current one stays in effect.
    if (!std::setlocale(LC_ALL, wanted)) {
        // The machine may not have the locale: build it privately.
        const int built = QProcess::execute(QStringLiteral("localedef"),
            { QStringLiteral("-i"), QStringLiteral("vi_VN"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                dir.filePath(QString::fromLatin1(wanted)) });
        // Also taken when localedef cannot be started, as execute() then returns a negative code.
        if (built != 0)
            GTEST_SKIP() << "no vi_VN locale and localedef could not make one";
        // Must be set before the second setlocale, which looks for the new locale in this
        // directory.
        qputenv("LOCPATH", QFile::encodeName(dir.path()));
        ASSERT_NE(std::setlocale(LC_ALL, wanted), nullptr);
    }
    // Proves that the comma is really in use; without this the format checks could pass while
    // testing nothing new.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5") << "the locale is not in effect";
    expectFormats();
    // Restores the process for later tests. The checks above are EXPECTs, so a failed one still
    // gets here, and the variable is cleared before the directory is deleted.
    std::setlocale(LC_ALL, "C");
    qunsetenv("LOCPATH");
}

TEST(ColorMathFormat, ComponentsOutsideTheRangeClampInsteadOfWrapping)
{
    // Cut to a byte, 300 would wrap to 44 and -5 to 251; clamped they give FF and 00.
    const RGBColor wild = RGBColor::fromBytes(300, -5, 128);
    EXPECT_EQ(wild.r8(), 255);
    EXPECT_EQ(wild.g8(), 0);
    EXPECT_EQ(ColorMath::hex(wild, true), QStringLiteral("#FF0080"));
    // 0.5 × 255 is 127.5, and the half rounds up. NaN has no place in the range and must give 0.
    EXPECT_EQ(RGBColor::quantize(0.5), 128);
    EXPECT_EQ(RGBColor::quantize(std::nan("")), 0);
}

TEST(ColorMathConversions, HslAndOklchOfKnownColours)
{
    const ColorMath::HSL accent = ColorMath::hsl(RGBColor::fromBytes(255, 107, 61));
    // Red is the largest channel and blue the smallest, so the hue is 60 × (107 - 61) / (255 -
    // 61), about 14.23.
    EXPECT_NEAR(accent.h, 14.23, 0.01);
    EXPECT_NEAR(ColorMath::hsl(RGBColor::fromBytes(255, 0, 1)).h, 359.76, 0.01);
    const ColorMath::LCH grey = ColorMath::oklch(RGBColor::fromBytes(128, 128, 128));
    // Exactly zero, not merely close: a tiny chroma would bring a meaningless hue with it.
    EXPECT_EQ(grey.C, 0);
    EXPECT_EQ(grey.h, 0);
    // The inverse conversions give the colour back.
    for (const FormatRow& row : formatRows()) {
        SCOPED_TRACE(row.name);
        const ColorMath::HSL v = ColorMath::hsl(row.color);
        // HSL must return almost the exact components, while OKLCH below only has to land on the
        // same bytes. Black, white and grey take part too, so a hue of 0 has to work on the way
        // back.
        const RGBColor fromHsl = ColorMath::fromHSL(v.h, v.s, v.l);
        EXPECT_NEAR(fromHsl.r, row.color.r, 1e-9);
        EXPECT_NEAR(fromHsl.g, row.color.g, 1e-9);
        EXPECT_NEAR(fromHsl.b, row.color.b, 1e-9);
        const ColorMath::LCH lch = ColorMath::oklch(row.color);
        const RGBColor fromLch = ColorMath::fromOKLCH(lch.L, lch.C, lch.h);
        EXPECT_EQ(fromLch.r8(), row.color.r8());
        EXPECT_EQ(fromLch.g8(), row.color.g8());
        EXPECT_EQ(fromLch.b8(), row.color.b8());
    }
    // Out of gamut is clamped, never negative.
    const RGBColor clamped = ColorMath::fromOKLCH(0.9, 0.4, 140);
    // Without clamping, linear red would be about -0.13 and linear green about 1.2, so the two
    // checks cover one end of the range each.
    EXPECT_GE(clamped.r, 0);
    EXPECT_LE(clamped.g, 1);
}

TEST(ColorMathContrast, WcagBoundariesOnWhite)
{
    struct Row {
        // Only a label for the trace; the colour is made from the grey value, used for all three
        // channels.
        const char* hex;
        int grey;
        const char* shown;
        ColorMath::WCAGLevel level;
    };
    using L = ColorMath::WCAGLevel;
    // Mostly greys just beside a threshold of 3, 4.5 or 7. The text is cut off after one decimal,
    // not rounded: #5A5A5A has about 6.897 and shows 6.8, #959595 about 2.995 and shows 2.9.
    const Row rows[] = {
        { "#767676 is the lightest AA grey", 0x76, "4.5", L::aa },
        // 4.478: rounding would show 4.5 next to a verdict that is not AA.
        { "#777777 shows 4.4, AA large", 0x77, "4.4", L::aaLarge },
        { "#595959 is AAA", 0x59, "7.0", L::aaa },
        { "#5A5A5A misses AAA", 0x5A, "6.8", L::aa },
        { "#959595 fails", 0x95, "2.9", L::fail },
        { "black", 0, "21.0", L::aaa },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hex);
        const double ratio
            = ColorMath::contrastRatio(RGBColor::fromBytes(row.grey, row.grey, row.grey), RGBColor::white());
        EXPECT_EQ(ColorMath::ratioText(ratio), QString::fromLatin1(row.shown));
        EXPECT_EQ(ColorMath::wcagLevel(ratio), row.level);
    }
    // The ends of the scale: (1 + 0.05) / (0 + 0.05) is 21, and a colour against itself is 1.
    // Swapping the two colours must change nothing.
    EXPECT_EQ(ColorMath::contrastRatio(RGBColor::black(), RGBColor::white()), 21.0);
    const RGBColor accent = RGBColor::fromBytes(255, 107, 61);
    EXPECT_EQ(ColorMath::contrastRatio(accent, accent), 1.0);
    EXPECT_EQ(ColorMath::contrastRatio(accent, RGBColor::white()),
        ColorMath::contrastRatio(RGBColor::white(), accent));
    EXPECT_EQ(ColorMath::ratioText(4.49), QStringLiteral("4.4"));
    EXPECT_EQ(ColorMath::wcagLevel(4.49), ColorMath::WCAGLevel::aaLarge);
}

TEST(ColorMathContrast, ApcaIsSignedAndClipsNearBlack)
{
    // Text comes first, background second. Dark on light is positive, light on dark negative, and
    // the sizes differ, so swapping the arguments is more than a change of sign.
    EXPECT_NEAR(ColorMath::apca(RGBColor::black(), RGBColor::white()), 106.04, 0.01);
    EXPECT_NEAR(ColorMath::apca(RGBColor::white(), RGBColor::black()), -107.88, 0.01);
    // The default text colour on white.
    EXPECT_EQ(std::lround(ColorMath::apca(RGBColor::fromBytes(20, 33, 61), RGBColor::white())), 103);
    // Two nearly equal dark greys give exactly 0 instead of a tiny contrast.
    EXPECT_EQ(ColorMath::apca(RGBColor::fromBytes(2, 2, 2), RGBColor::fromBytes(3, 3, 3)), 0);
    const ContrastReport report = ColorMath::contrast(RGBColor::black(), RGBColor::white());
    EXPECT_TRUE(report.passesAAA());
    EXPECT_EQ(report.ratio, 21.0);
}

TEST(ColorMathTextAndBackground, MajorityDecidesWhichSideIsBackground)
{
    const RGBColor dark = RGBColor::fromBytes(20, 20, 20);
    const RGBColor darker = RGBColor::fromBytes(10, 10, 10);
    const RGBColor light = RGBColor::fromBytes(240, 240, 240);
    // Puts one dark sample first, then darkCount - 1 darker ones, then the light ones. The dark
    // count must be at least 1, as that first sample is added regardless.
    const auto patch = [&](int darkCount, int lightCount) {
        QList<RGBColor> samples;
        samples << dark;
        for (int i = 1; i < darkCount; ++i)
            samples << darker;
        for (int i = 0; i < lightCount; ++i)
            samples << light;
        return samples;
    };
    // 12 dark, 13 light: dark text on light; the darkest is the first of the minimum, the
    // darker sample, wherever it sits.
    ColorMath::TextAndBackground result = ColorMath::textAndBackground(patch(12, 13));
    EXPECT_EQ(result.text, darker);
    EXPECT_EQ(result.background, light);
    // The background is again the extreme sample, not a mean: one 20 and twelve 10s would average
    // about 10.8.
    result = ColorMath::textAndBackground(patch(13, 12));
    EXPECT_EQ(result.text, light);
    EXPECT_EQ(result.background, darker);
    // A tie gives dark text.
    result = ColorMath::textAndBackground(patch(2, 2));
    EXPECT_EQ(result.text, darker);
    // No samples at all fall back to black on white.
    result = ColorMath::textAndBackground({});
    EXPECT_EQ(result.text, RGBColor::black());
    EXPECT_EQ(result.background, RGBColor::white());
    const RGBColor same = RGBColor::fromBytes(90, 100, 110);
    // Averages are compared as the 8-bit values they show as: a sum of 25 equal doubles divided by
    // 25 may differ in the last bit.
    result = ColorMath::textAndBackground(QList<RGBColor>(25, same));
    EXPECT_EQ(ColorMath::hex(result.text, true), QStringLiteral("#5A646E"));
    EXPECT_EQ(ColorMath::hex(result.background, true), QStringLiteral("#5A646E"));
    // A nearly flat patch is averaged.
    result = ColorMath::textAndBackground(
        { RGBColor::fromBytes(100, 100, 100), RGBColor::fromBytes(102, 102, 102) });
    EXPECT_EQ(ColorMath::hex(result.text, true), QStringLiteral("#656565"));
    EXPECT_EQ(ColorMath::hex(result.background, true), QStringLiteral("#656565"));
}

TEST(ColorMathHash, NegativeZeroHashesLikeZero)
{
    // The two zeros compare equal but differ in their sign bit. Equal colours must hash alike, or
    // a QHash or QSet could keep the same colour twice.
    EXPECT_EQ(RGBColor(-0.0, 0.5, 0), RGBColor(0.0, 0.5, 0));
    EXPECT_EQ(qHash(RGBColor(-0.0, 0.5, 0)), qHash(RGBColor(0.0, 0.5, 0)));
}

} // namespace
