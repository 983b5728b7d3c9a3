// The watermark as drawn: the badge's measures and place, its plate colours on light and dark
// grounds, the content layer's alpha, the diagonal grid, and a preset that draws nothing leaving
// the export untouched; logos of the offered kinds drawn, anything else giving the mark.
#include "HostileFiles.h"
#include "KivPlus/Watermark/WatermarkRenderer.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace WatermarkRendererGuiTestLocal {

using PlusFixtures::solid;

WatermarkPreset textPreset(const QString& text)
{
    WatermarkPreset preset(QStringLiteral("Test"), text);
    return preset;
}

// Each channel within `tolerance` of the expected value.
::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    if (std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "got " << actual.name().toStdString() << ", expected " << expected.name().toStdString();
}

// `colour` laid at `alpha` over `ground`.
QColor over(const QColor& colour, double alpha, const QColor& ground)
{
    const auto mix = [alpha](int top, int under) {
        return static_cast<int>(std::lround(under + (top - under) * alpha));
    };
    return QColor(mix(colour.red(), ground.red()), mix(colour.green(), ground.green()),
        mix(colour.blue(), ground.blue()));
}

} // namespace WatermarkRendererGuiTestLocal

TEST(WatermarkRendererGuiTest, BadgeMeasuresAndPlaces)
{
    struct Row {
        const char* name;
        int anchor;
        double size, margin, scale, textWidth;
        bool text, graphic;
        QRectF exact;
        double fontSize;
    };
    const Row rows[] = {
        // h = 40, p = 15.2: w = 30.4 + 20 = 50.4; right and bottom edges 12 px in.
        { "4 % of 1000 px, bottom right", 8, 4, 12, 1, 19.3, true, false, QRectF(937.6, 548, 50.4, 40),
            18.4 },
        { "margin in points at scale 2", 8, 4, 12, 2, 20, true, false, QRectF(925.6, 536, 50.4, 40), 18.4 },
        { "1 % is held to 14 px", 0, 1, 12, 1, 10, true, false, QRectF(12, 12, 2 * 0.38 * 14 + 10, 14),
            0.46 * 14 },
        { "centre", 4, 4, 12, 1, 20, true, false, QRectF((1000 - 50.4) / 2, 280, 50.4, 40), 18.4 },
        { "graphic and text: inset, graphic, gap, text", 2, 4, 0, 1, 20, true, true,
            QRectF(1000 - (30.4 + 27.6 + 12.4 + 20), 0, 30.4 + 27.6 + 12.4 + 20, 40), 18.4 },
        { "graphic alone is a square", 6, 4, 10, 1, 0, false, true, QRectF(10, 550, 40, 40), 18.4 },
    };
    WatermarkPreset preset = WatermarkRendererGuiTestLocal::textPreset(QStringLiteral("A"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        preset.anchor = row.anchor;
        preset.sizePercent = row.size;
        preset.marginPt = row.margin;
        const WatermarkRenderer::Badge b = WatermarkRenderer::badgeGeometry(
            1000, 600, preset, row.scale, row.textWidth, row.text, row.graphic);
        EXPECT_NEAR(b.exact.x(), row.exact.x(), 1e-9);
        EXPECT_NEAR(b.exact.y(), row.exact.y(), 1e-9);
        EXPECT_NEAR(b.exact.width(), row.exact.width(), 1e-9);
        EXPECT_NEAR(b.exact.height(), row.exact.height(), 1e-9);
        EXPECT_NEAR(b.fontSize, row.fontSize, 1e-9);
        EXPECT_EQ(b.rect, row.exact.toAlignedRect()) << "expanded to whole pixels";
    }
}

TEST(WatermarkRendererGuiTest, BadgePlateReadsOnLightAndDarkGrounds)
{
    using namespace WatermarkRendererGuiTestLocal;
    const QColor night(0x0B, 0x12, 0x26);
    struct Row {
        const char* name;
        QColor ground;
        bool autoColor;
        double opacity;
        QColor plate;
        double alpha;
    };
    const Row rows[] = {
        { "white ground: night plate at 72 %", Qt::white, true, 0.72, night, 0.72 },
        { "black ground: white plate", Qt::black, true, 0.72, Qt::white, 0.72 },
        { "adaptive colour off keeps the night plate on black", Qt::black, false, 0.72, night, 0.72 },
        { "opacity 0.36", Qt::white, true, 0.36, night, 0.36 },
        { "opacity below the floor shows at 0.1", Qt::white, true, 0.05, night, 0.1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WatermarkPreset preset = textPreset(QStringLiteral("A"));
        preset.autoColor = row.autoColor;
        preset.opacity = row.opacity;
        const QImage ground = solid(1000, 600, row.ground);
        const QImage baked = WatermarkRenderer::bake(ground, preset, 1);
        // Inside the plate's right inset, away from the text and the rounded corners.
        EXPECT_TRUE(near(baked.pixelColor(985, 568), over(row.plate, row.alpha, row.ground)));
        EXPECT_EQ(baked.pixelColor(988, 568), row.ground) << "the plate ends 12 px from the edge";
        EXPECT_EQ(baked.pixelColor(985, 589), row.ground) << "and 12 px from the bottom";
        EXPECT_TRUE(near(baked.pixelColor(970, 549), over(row.plate, row.alpha, row.ground), 3))
            << "near the top";
        EXPECT_EQ(baked.pixelColor(500, 300), row.ground);
    }
}

TEST(WatermarkRendererGuiTest, ContentsShowAtTheirOwnAlphaOverThePlate)
{
    using namespace WatermarkRendererGuiTestLocal;
    // A bold "I" is a solid bar: its darkest pixel is the text colour at the contents' alpha.
    const auto darkestText = [](double opacity) {
        WatermarkPreset preset = textPreset(QStringLiteral("IIII"));
        preset.opacity = opacity;
        preset.sizePercent = 14;
        const QImage baked = WatermarkRenderer::bake(solid(1000, 600, Qt::black), preset, 1);
        int best = 255;
        // The 140-px plate spans y 448…588 and ends at x 988; its text starts 53 px in from the left.
        const WatermarkRenderer::Badge b
            = WatermarkRenderer::badgeGeometry(1000, 600, preset, 1, 0, true, false);
        for (int y = 470; y < 566; ++y)
            for (int x = int(988 - b.inset - 40); x < int(988 - b.inset); ++x)
                best = std::min(best, baked.pixelColor(x, y).blue());
        return best;
    };
    // On black the plate is white and the text ink (#14213D, blue 61). At the default opacity the
    // text is opaque; at 0.36 the contents are half covered: ink at 0.5 over the 0.36 white plate.
    EXPECT_NEAR(darkestText(0.72), 0x3D, 2);
    EXPECT_NEAR(darkestText(0.36), std::lround(0.5 * 0x3D + 0.5 * 0.36 * 255), 3);
}

TEST(WatermarkRendererGuiTest, APresetThatDrawsNothingLeavesTheExportAlone)
{
    using namespace WatermarkRendererGuiTestLocal;
    const QImage ground = solid(300, 200, Qt::white);
    WatermarkPreset blank = textPreset(QStringLiteral(" \t  "));
    EXPECT_EQ(WatermarkRenderer::bake(ground, blank, 1).cacheKey(), ground.cacheKey());
    EXPECT_FALSE(WatermarkRenderer::overlay(ground, blank, 1));
    // Line breaks are text, spaces and tabs are not.
    EXPECT_EQ(
        WatermarkRenderer::contentOf(textPreset(QStringLiteral(" \tA\nB \t"))).text, QStringLiteral("A\nB"));
    // A logo that is gone still shows a graphic: the built-in mark in a square badge.
    WatermarkPreset logo = blank;
    logo.content = WatermarkPreset::Content::logo;
    logo.logoPath = QStringLiteral("/nowhere/logo.png");
    const WatermarkRenderer::Content content = WatermarkRenderer::contentOf(logo);
    EXPECT_TRUE(content.mark);
    EXPECT_TRUE(content.text.isEmpty());
    const std::optional<QImage> preview = WatermarkRenderer::overlay(ground, logo, 1);
    ASSERT_TRUE(preview);
    // h = 14 (4 % of 300 is 12), the square at the bottom right, 12 px in.
    EXPECT_GT(preview->pixelColor(280, 180).alpha(), 0);
    EXPECT_EQ(preview->pixelColor(272, 180).alpha(), 0);
    EXPECT_EQ(preview->pixelColor(150, 100).alpha(), 0);
}

TEST(WatermarkRendererGuiTest, OverlayOnClearGroundAndBakeAgree)
{
    using namespace WatermarkRendererGuiTestLocal;
    // A fully transparent region measures 0 (premultiplied bytes): the plate turns white.
    QImage clear(400, 300, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    const std::optional<QImage> onClear
        = WatermarkRenderer::overlay(clear, textPreset(QStringLiteral("A")), 1);
    ASSERT_TRUE(onClear);
    // h = 16 at 4 % of 400: the plate spans y 272…288 and ends at x 388.
    const QColor plate = onClear->pixelColor(386, 280);
    EXPECT_NEAR(plate.alphaF(), 0.72, 0.01);
    EXPECT_TRUE(near(plate.toRgb(), Qt::white));

    // The preview laid over the image is what the export bakes.
    const QImage ground = solid(400, 300, QColor(240, 230, 200));
    const WatermarkPreset preset = textPreset(QStringLiteral("Preview"));
    QImage laid = ground;
    QPainter(&laid).drawImage(0, 0, *WatermarkRenderer::overlay(ground, preset, 1));
    const QImage baked = WatermarkRenderer::bake(ground, preset, 1);
    for (int y = 0; y < 300; y += 3)
        for (int x = 0; x < 400; x += 3)
            ASSERT_TRUE(near(laid.pixelColor(x, y), baked.pixelColor(x, y), 2)) << x << ", " << y;
}

TEST(WatermarkRendererGuiTest, DiagonalGridAndColours)
{
    using namespace WatermarkRendererGuiTestLocal;
    struct Row {
        int w, h, rows;
    };
    const Row rows[] = { { 1200, 300, 3 }, { 900, 200, 3 }, { 1000, 2000, 9 }, { 300, 1200, 18 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.w) + "×" + std::to_string(row.h));
        const WatermarkRenderer::Grid grid = WatermarkRenderer::repeatGrid(row.w, row.h);
        EXPECT_EQ(grid.rows, row.rows);
        EXPECT_DOUBLE_EQ(grid.cellWidth, row.w / 3.0);
        EXPECT_DOUBLE_EQ(grid.rowHeight, row.h / double(row.rows));
    }
    // Ink on the light half, white on the dark half.
    QImage halves = solid(1200, 600, Qt::white);
    QPainter(&halves).fillRect(0, 0, 600, 600, Qt::black);
    WatermarkPreset preset = textPreset(QStringLiteral("CONFIDENTIAL"));
    preset.diagonal = true;
    preset.opacity = 1;
    const QImage baked = WatermarkRenderer::bake(halves, preset, 1);
    int brightestOnBlack = 0, darkestOnWhite = 255;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 400; ++x)
            brightestOnBlack = std::max(brightestOnBlack, baked.pixelColor(x, y).green());
        for (int x = 800; x < 1200; ++x)
            darkestOnWhite = std::min(darkestOnWhite, baked.pixelColor(x, y).green());
    }
    EXPECT_GT(brightestOnBlack, 240);
    EXPECT_LT(darkestOnWhite, 0x21 + 10);
}

TEST(WatermarkRendererGuiTest, LogoFilesOfTheOfferedKindsDrawAndOthersGiveTheMark)
{
    using namespace WatermarkRendererGuiTestLocal;
    QTemporaryDir folder;
    const QColor brand(0, 160, 0);
    const auto path = [&folder](const char* name) { return folder.filePath(QString::fromLatin1(name)); };
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(solid(64, 64, brand).save(path("logo.png")));
    ASSERT_TRUE(solid(64, 64, brand).save(path("logo.jpg"), "JPEG", 95));
    ASSERT_TRUE(write(path("logo.svg"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\">"
        "<rect width=\"32\" height=\"32\" fill=\"#00a000\"/></svg>"));
    // No PDF renderer is installed: a PDF is no logo, whatever it holds.
    ASSERT_TRUE(write(path("logo.pdf"), "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n"));
    ASSERT_TRUE(write(path("text.png"), "not a picture"));
    ASSERT_TRUE(write(path("broken.svg"), "<svg"));
    struct Row {
        const char* file;
        bool draws;
    };
    // A logo path is a setting, and anything may stand at it by the next start: none of these
    // may hold the preview's paint (a FIFO for good, a 16000² picture for seconds).
    const QList<HostileFile> hostile = HostileFiles::make(folder.path());
    const QList<HostileFile> hostileSvg = HostileFiles::make(folder.path(), QStringLiteral(".svg"));
    QList<Row> rows = {
        { "logo.png", true },
        { "logo.jpg", true },
        { "logo.svg", true },
        { "logo.pdf", false },
        { "text.png", false },
        { "broken.svg", false },
        { "missing.png", false },
    };
    QList<QByteArray> names;
    for (const HostileFile& file : hostile + hostileSvg)
        names.append(QFileInfo(file.path).fileName().toUtf8());
    for (const QByteArray& name : names)
        rows.append({ name.constData(), false });
    const QImage ground = solid(1000, 600, Qt::white);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        WatermarkPreset preset = textPreset(QString());
        preset.content = WatermarkPreset::Content::logo;
        preset.logoPath = path(row.file);
        preset.opacity = 1;
        EXPECT_EQ(WatermarkRenderer::logoImage(preset).has_value(), row.draws);
        EXPECT_EQ(WatermarkRenderer::contentOf(preset).mark, !row.draws);
        // h = 40 at 4 % of 1000; the square badge sits 12 px in from the bottom right, the
        // graphic centred in it.
        const QImage baked = WatermarkRenderer::bake(ground, preset, 1);
        EXPECT_EQ(near(baked.pixelColor(968, 568), brand, 8), row.draws);
        EXPECT_NE(baked.pixelColor(968, 568), QColor(Qt::white)) << "a graphic is drawn either way";
    }
}
