// Capitals read for small letters of the same shape, on glyph boxes of a line whose small letters
// stand from y = 104 and whose capitals and tall letters from y = 100, baseline y = 112.
#include "KivOCR/SmallCapitals.h"

#include <gtest/gtest.h>

namespace {

// One word per space of `text`; each character a glyph 10 px wide whose top is given in `tops`.
TextObservation observation(const QString& text, const QList<int>& tops)
{
    TextObservation made;
    made.text = text;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == u' ')
            continue;
        made.candidate.glyphs.append({ i, i + 1, QRectF(20 + 10 * i, tops.at(i), 8, 112 - tops.at(i)) });
    }
    made.candidate.text = text;
    return made;
}

TEST(SmallCapitals, CapitalsAsSmallAsTheSmallLettersBesideThemAreSmall)
{
    const struct {
        const char* name;
        QString text;
        QList<int> tops;
        const char* expected;
    } cases[] = {
        { "file kind: \"S\" as small as \"x\"", "xISx Kind", { 104, 100, 104, 104, 0, 100, 100, 104, 100 },
            "xIsx Kind" },
        { "capitals at the capitals' height stay", "macOS both",
            { 104, 104, 104, 100, 100, 0, 100, 104, 100, 100 }, "macOS both" },
        { "a word in small capitals stays: no small letter beside", "OS Kind",
            { 104, 104, 0, 100, 100, 104, 100 }, "OS Kind" },
        { "only capitals that differ from their small letters in size", "xPdx bt",
            { 104, 104, 100, 104, 0, 100, 100 }, "xPdx bt" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QList<TextObservation> lines { observation(row.text, row.tops) };
        SmallCapitals::apply(lines);
        EXPECT_EQ(lines.first().text.toStdString(), row.expected);
        EXPECT_EQ(lines.first().candidate.text, lines.first().text);
    }
}

// A cell of the row alone holds too few letters to measure: the row's other cells tell the heights.
TEST(SmallCapitals, ACellIsMeasuredAgainstItsRow)
{
    TextObservation cell = observation("xISx", { 104, 100, 104, 104 });
    TextObservation size = observation("86 KB", { 100, 100, 0, 100, 100 });
    for (TextObservation::Glyph& glyph : size.candidate.glyphs)
        glyph.box.translate(300, 0);
    cell.rect = QRectF(20, 100, 40, 12);
    size.rect = QRectF(320, 100, 50, 12);
    QList<TextObservation> row { size, cell };
    SmallCapitals::apply(row);
    EXPECT_EQ(row.last().text.toStdString(), "xIsx");
    // Alone, it is left as read.
    QList<TextObservation> alone { observation("xISx", { 104, 100, 104, 104 }) };
    alone.first().rect = cell.rect;
    SmallCapitals::apply(alone);
    EXPECT_EQ(alone.first().text.toStdString(), "xISx");
}

} // namespace
