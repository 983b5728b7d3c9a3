/*
 * Feeds hand-made sizes, codes, observations and small drawn images to the engine's helper
 * functions and compares the results with figures that can be worked out by hand. Two builders
 * supply most of the input: one lays characters out 10 px apart, so that a character's index gives
 * its position, and the other draws a single black block on white. For reading a cell again, a
 * lambda stands in for the recogniser and returns scripted answers. The tests share no state, so
 * they can run in any order.
 */
#include "KivOCR/TextEngine.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(TextEngineTiles, TallImagesAreCutIntoOverlappingBands)
{
    // 2880 px is the tallest image of this width kept whole; one more pixel makes it two bands.
    EXPECT_EQ(TextEngine::tiles(QSize(1000, 2880)), QList<QRect> { QRect(0, 0, 1000, 2880) });
    EXPECT_EQ(TextEngine::tiles(QSize(1000, 2881)).size(), 2);
    // Bands are 2400 px high and start every 2240 px, so neighbours share 160 px and a text line
    // cut by one edge can be whole in the next band. The last band stops at the image's end: 8960
    // + 1040 = 10000.
    EXPECT_EQ(TextEngine::tiles(QSize(1000, 10000)),
        (QList<QRect> { QRect(0, 0, 1000, 2400), QRect(0, 2240, 1000, 2400), QRect(0, 4480, 1000, 2400),
            QRect(0, 6720, 1000, 2400), QRect(0, 8960, 1000, 1040) }));
    // Wide images get taller bands: 2 × width.
    EXPECT_EQ(TextEngine::tiles(QSize(2000, 4800)), QList<QRect> { QRect(0, 0, 2000, 4800) });
}

TEST(TextEngineLanguages, MapsCodesToTheRecognisersOwn)
{
    struct Row {
        const char* code;
        const char* mapped;
    };
    // A script tag outweighs the region (zh-Hant-CN stays traditional), and a code without a known
    // mapping only has its underscore turned into a hyphen.
    const Row rows[] = {
        { "zh_TW", "zh-Hant" },
        { "zh-HK", "zh-Hant" },
        { "zh-Hant-CN", "zh-Hant" },
        { "zh-CN", "zh-Hans" },
        { "zh", "zh-Hans" },
        { "pt-PT", "pt-BR" },
        { "EN", "en-US" },
        { "vi_VN", "vi-VT" },
        { "xx_YY", "xx-YY" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(
            TextEngine::normalizedLanguage(QString::fromLatin1(row.code)), QString::fromLatin1(row.mapped));
    }
    // English and Vietnamese data are installed with the application.
    EXPECT_EQ(
        TextEngine::recognitionLanguages({ "vi", "en_GB", "xx" }, false), (QStringList { "vi-VT", "en-US" }));
    // "en" and "en-US" map to the same code, which is listed once, at its first place.
    EXPECT_EQ(TextEngine::recognitionLanguages({ "en", "vi-VN", "en-US" }, true),
        (QStringList { "en-US", "vi-VT" }));
    // With no language asked for, or only an unknown one, English is the fallback, so the
    // recogniser still gets a language.
    EXPECT_EQ(TextEngine::recognitionLanguages({}, false), QStringList { "en-US" });
    EXPECT_EQ(TextEngine::recognitionLanguages({ "xx" }, false), QStringList { "en-US" });
    EXPECT_EQ(TextEngine::tesseractLanguages({ "vi-VT", "en-US" }), QStringLiteral("vie+eng"));
}

// An observation whose glyphs are 10 px wide boxes, one per character (spaces included).
TextObservation observationOf(const QString& text)
{
    TextObservation observation;
    observation.text = text;
    // Both texts start out equal. Tests that later change only `text` get a rewritten line, whose
    // glyph offsets still count in the candidate's text.
    observation.candidate.text = text;
    observation.rect = QRectF(100, 50, 10.0 * text.size(), 20);
    observation.confidence = 0.9f;
    // A space gets no glyph but keeps its index and its 10 px, so offsets remain positions in the
    // text.
    for (int i = 0; i < text.size(); ++i) {
        if (!text.at(i).isSpace())
            observation.candidate.glyphs.append({ i, i + 1, QRectF(100 + 10 * i, 50, 10, 20) });
    }
    return observation;
}

TEST(TextEngineWords, AllOrNothingForTwoToSixteenWords)
{
    // "Open" starts at character 2, so its box starts at 100 + 2 × 10 = 120; "file" starts at
    // character 8, hence 180.
    const auto words = TextEngine::words(observationOf(QStringLiteral("  Open  file ")));
    ASSERT_TRUE(words);
    ASSERT_EQ(words->size(), 2);
    EXPECT_EQ(words->at(0).text, QStringLiteral("Open"));
    EXPECT_EQ(words->at(0).rect, QRectF(120, 50, 40, 20));
    EXPECT_EQ(words->at(1).rect, QRectF(180, 50, 40, 20));
    EXPECT_EQ(words->at(1).confidence, 0.9f);

    EXPECT_FALSE(TextEngine::words(observationOf(QStringLiteral("single"))));
    const QString sixteen = QStringLiteral("a b c d e f g h i j k l m n o p");
    EXPECT_TRUE(TextEngine::words(observationOf(sixteen)));
    EXPECT_FALSE(TextEngine::words(observationOf(sixteen + QStringLiteral(" q"))));
    TextObservation rewritten = observationOf(QStringLiteral("#+ K"));
    rewritten.text = QStringLiteral("⌘⇧K");
    EXPECT_FALSE(TextEngine::words(rewritten));
    // Without its last two glyphs "cd" has no box, and then "ab" is not returned either.
    TextObservation missing = observationOf(QStringLiteral("ab cd"));
    missing.candidate.glyphs.removeLast();
    missing.candidate.glyphs.removeLast();
    EXPECT_FALSE(TextEngine::words(missing));
}

TEST(TextEngineRangeBox, GlyphBoxesOrAShareOfTheLine)
{
    // The end is exclusive: characters 5 to 10 are six boxes of 10 px, starting at 100 + 50.
    const TextObservation observation = observationOf(QStringLiteral("mail a@b.vn"));
    EXPECT_EQ(TextEngine::rangeBox(observation, 5, 11), QRectF(150, 50, 60, 20));
    // The glyphs no longer fit the text, so the line's width is shared equally: the start is 100 +
    // 61.1 and the width 48.9.
    TextObservation rewritten = observation;
    rewritten.text = QStringLiteral("mail ••••");
    // Nine characters over 110 px.
    EXPECT_EQ(TextEngine::rangeBox(rewritten, 5, 9), QRectF(100 + 110.0 * 5 / 9, 50, 4 * 110.0 / 9, 20));
}

// The block is centred on y = 30, so an even `inkHeight` of 8 covers y = 26 to 33.
QImage cellImage(int inkHeight)
{
    QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(50, 30 - inkHeight / 2, 12, inkHeight), Qt::black);
    return image;
}

// What the recogniser reads on a QR code is invented: the code's own reading replaces it. A code
// at (100, 100), 200 px square, with its quiet zone of 8 % around it.
TEST(TextEngineCodes, LinesOnACodeAreDroppedAndTheRestKept)
{
    const QList<TextEngine::Barcode> codes { { QStringLiteral("https://example.com"),
        QRectF(100, 100, 200, 200) } };
    struct Row {
        const char* name;
        QRectF box;
        bool kept;
    };
    // The quiet zone adds 16 px to each side, reaching from 84 to 316. The heading ends at 80 and
    // the caption starts at 330, so both stay clear of it.
    const Row rows[] = {
        { "inside the code", QRectF(120, 150, 150, 20), false },
        { "mostly over its edge", QRectF(250, 150, 100, 20), false },
        { "in its quiet zone", QRectF(110, 290, 180, 20), false },
        { "beside it", QRectF(400, 150, 160, 20), true },
        { "its caption below", QRectF(100, 330, 200, 20), true },
        { "a heading just above", QRectF(100, 60, 200, 20), true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecognizedLine line;
        line.text = QStringLiteral("words");
        line.rect = row.box;
        EXPECT_EQ(TextEngine::withoutCodes({ line }, codes).size(), row.kept ? 1 : 0);
        EXPECT_EQ(TextEngine::withoutCodes({ line }, {}).size(), 1) << "no code, nothing dropped";
    }
}

TEST(TextEngineRefill, AcceptsOnlyUsableOrRepeatedReadings)
{
    struct Row {
        const char* name;
        QString single;
        QString fourfold;
        std::optional<QString> cell;
    };
    // Four readings must agree as separate words. Even then a long word, or one without a letter
    // or digit, leaves the cell empty.
    const Row rows[] = {
        { "single reading", "7", "", "7" },
        { "fourfold reading", "", "7 7 7 7", "7" },
        { "fourfold disagrees", "", "7 1 7 7", std::nullopt },
        { "fourfold one word", "", "7777", std::nullopt },
        { "repeated word too long", "", "1234 1234 1234 1234", std::nullopt },
        { "25 characters is never a cell", QString(25, QLatin1Char('x')), "", std::nullopt },
        { "punctuation only", "--", "- - - -", std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<QSize> asked;
        // The size is recorded before answering, so the first call returns `single` and later ones
        // `fourfold`.
        const auto reader = [&](const QImage& image) {
            asked.append(image.size());
            return asked.size() == 1 ? row.single : row.fourfold;
        };
        EXPECT_EQ(TextEngine::refillCell(cellImage(8), QRect(0, 0, 120, 60), reader), row.cell);
        // Ink 8 px high, padded by 4.8 px each side (22 × 18 px), is enlarged four times.
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.first(), QSize(88, 72));
        // A usable first reading can end the search, so the second image is checked only if it was
        // asked for.
        if (asked.size() > 1) {
            // Four copies stand side by side with three gaps of 72 px between them: 352 + 216 =
            // 568 px wide.
            EXPECT_EQ(asked.at(1), QSize(4 * 88 + 3 * 72, 72));
        }
    }
}

TEST(TextEngineRefill, InkBoxIgnoresRulesAndBlankCells)
{
    EXPECT_EQ(TextEngine::inkBox(cellImage(20)), QRect(50, 20, 12, 20));
    QImage ruled(120, 60, QImage::Format_RGB32);
    ruled.fill(Qt::white);
    // The temporary painter ends with this statement, so the rule is fully drawn before the image
    // is examined.
    QPainter(&ruled).fillRect(QRect(0, 40, 120, 2), Qt::black);
    EXPECT_FALSE(TextEngine::inkBox(ruled));
    EXPECT_FALSE(TextEngine::inkBox(QImage(2, 40, QImage::Format_RGB32)));
}

TEST(TextEngineRefill, EmptyCellsSpanToTheMiddleOfTheGaps)
{
    // The second row has one empty cell and lacks its third; both must be reported, in column
    // order.
    OCRTable table;
    table.rows = { { "A", "B", "C" }, { "x", "" }, { "y", "z", "w" } };
    table.columnSpans = { { 20, 80 }, { 120, 180 }, { 220, 280 } };
    table.rowSpans = { { 10, 30 }, { 50, 70 }, { 90, 110 } };
    const QList<TextEngine::EmptyCell> cells = TextEngine::emptyCells(table, QSize(290, 200));
    ASSERT_EQ(cells.size(), 2);
    // Middle column: 100…200 across, the row's 50…70 grown by 6 but clamped to 40…80.
    EXPECT_EQ(cells.at(0).rect, QRect(100, 44, 100, 32));
    // The missing last cell of a short row: to the image's right edge (280 + 12 > 290 is clamped).
    EXPECT_EQ(cells.at(1).rect, QRect(200, 44, 90, 32));

    // 21 rows of two empty cells make 42 to fill; a table this empty must come back unchanged.
    OCRTable crowded;
    crowded.columnSpans = { { 0, 50 }, { 100, 150 } };
    for (int i = 0; i < 21; ++i) {
        crowded.rows.append({ QString(), QString() });
        crowded.rowSpans.append({ 30.0 * i, 30.0 * i + 20 });
    }
    const QImage blank(200, 700, QImage::Format_RGB32);
    EXPECT_EQ(TextEngine::refillEmptyCells(crowded, blank, { "en-US" }), crowded);
}

} // namespace
