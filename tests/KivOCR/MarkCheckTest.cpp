// Readings that leave a mark's ink unexplained, on glyph boxes of a line whose capitals stand from
// y = 100 to 112 and whose small letters from 104: a letter read without its mark has a box that
// reaches beyond them; such a line is read again and the reading that explains its ink is kept.
#include "KivOCR/MarkCheck.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct Ink {
    const char* text;
    int top;
    int bottom;
};

// One word of glyphs 10 px apart.
TesseractReader::Word word(std::initializer_list<Ink> glyphs, float confidence = 95, int x = 20)
{
    TesseractReader::Word made;
    made.confidence = confidence;
    for (const Ink& ink : glyphs) {
        const QRect box(QPoint(x, ink.top), QPoint(x + 7, ink.bottom));
        made.glyphs.append({ QString::fromUtf8(ink.text), box });
        made.box = made.box.isNull() ? box : made.box.united(box);
        x += 10;
    }
    return made;
}

TesseractReader::Line line(const QList<TesseractReader::Word>& words)
{
    TesseractReader::Line made;
    for (const TesseractReader::Word& w : words)
        made.box = made.box.isNull() ? w.box : made.box.united(w.box);
    made.words = words;
    return made;
}

// "cục bộ" as a reading gives it: plain letters on the baseline y = 112.
TesseractReader::Word plainWords()
{
    return word(
        { { "b", 100, 112 }, { "o", 104, 112 }, { "c", 104, 112 }, { "a", 104, 112 }, { "K", 100, 112 } });
}

TEST(MarkCheck, LettersWhoseInkReachesPastTheirShapeAreCounted)
{
    const struct {
        const char* name;
        TesseractReader::Word read;
        int unexplained;
    } cases[] = {
        { "every letter within its shape", word({ { "T", 100, 112 }, { "g", 104, 116 } }), 0 },
        { "a capital read as a digit under two marks (Ổ → 6)", word({ { "6", 94, 112 } }), 1 },
        { "a small letter over a dot below (ụ → u)", word({ { "u", 104, 116 } }), 1 },
        { "a descender under a mark above (ệp → p)", word({ { "p", 99, 116 } }), 1 },
        { "a mark read as a glyph of its own", word({ { "a", 99, 112 }, { "\u0301", 98, 101 } }), 0 },
        { "a box the engine stretched both ways (letters by underscores)", word({ { "o", 96, 120 } }), 0 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MarkCheck::unexplained(line({ plainWords(), row.read }), QImage()), row.unexplained);
    }
    // A table cell of few small letters: the x-height is the capitals' (Bút → But).
    EXPECT_EQ(MarkCheck::unexplained(line({ word({ { "B", 100, 112 }, { "u", 99, 112 }, { "t", 101, 112 } }),
                                         word({ { "b", 100, 112 } }) }),
                  QImage()),
        1);
    // Too few plain letters to measure the line against: nothing is counted.
    EXPECT_EQ(MarkCheck::unexplained(line({ word({ { "6", 94, 112 }, { "u", 104, 116 } }) }), QImage()), 0);
}

// The ink above a capital's height is a mark only where a blank row parts it from the letter: ink
// that runs on from the body is a neighbour's ascender the engine's box took in.
TEST(MarkCheck, OnlyInkPartedFromTheLetterIsAMark)
{
    const auto page = [](bool parted) {
        QImage image(200, 150, QImage::Format_Grayscale8);
        image.fill(255);
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(20, 100), QPoint(27, 112)), Qt::black);
        painter.fillRect(QRect(QPoint(21, 94), QPoint(26, parted ? 97 : 100)), Qt::black);
        return image;
    };
    // The suspect glyph stands at x = 20 … 27.
    const TesseractReader::Line read = line({ plainWords(), word({ { "6", 94, 112 } }) });
    EXPECT_EQ(MarkCheck::unexplained(read, page(true)), 1);
    EXPECT_EQ(MarkCheck::unexplained(read, page(false)), 0);
}

TEST(MarkCheck, ASuspectLineIsReadAgainAndTheReadingThatExplainsItsInkIsKept)
{
    const TesseractReader::Line suspect = line({ plainWords(), word({ { "6", 94, 112 } }, 90) });
    const TesseractReader::Line clean = line({ plainWords(), word({ { "T", 100, 112 } }) });
    // The other reading, at twice the first one's enlargement, in the pixels of the area read.
    const auto readingAt = [](const char* text, float confidence) {
        return [text, confidence](const QRect& area, double scale) {
            TesseractReader::Line again
                = line({ word({ { "b", 100, 112 }, { "o", 104, 112 }, { "c", 104, 112 }, { "a", 104, 112 },
                             { "K", 100, 112 } }),
                    word({ { text, 94, 112 } }, confidence) });
            for (TesseractReader::Word& w : again.words)
                for (TesseractReader::Glyph& glyph : w.glyphs)
                    glyph.box
                        = QRect(((glyph.box.topLeft() - area.topLeft()) * scale), glyph.box.size() * scale);
            return std::optional<QList<TesseractReader::Line>>(QList<TesseractReader::Line> { again });
        };
    };
    const struct {
        const char* name;
        TesseractReader::Line first;
        MarkCheck::AreaReader read;
        const char* lastWord;
        int reads;
    } cases[] = {
        { "the mark read at another size", suspect, readingAt("Ổ", 93), "Ổ", 1 },
        { "read no better at either size", suspect, readingAt("6", 93), "6", 2 },
        { "read with its mark but much less surely", suspect, readingAt("Ổ", 40), "6", 2 },
        { "a clean line is not read again", clean, readingAt("Ổ", 93), "T", 0 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        int reads = 0;
        QList<TesseractReader::Line> lines { row.first };
        ASSERT_TRUE(MarkCheck::reread(lines, QImage(), 2.0, [&](const QRect& area, double scale) {
            ++reads;
            return row.read(area, scale);
        }));
        EXPECT_EQ(reads, row.reads);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.first().words.last().glyphs.first().text.toStdString(), row.lastWord);
    }
    // The other reading lost the marks of a word the first one read with them: that word stays.
    {
        const TesseractReader::Word chinh = word(
            { { "C", 100, 112 }, { "h", 100, 112 }, { "ỉ", 98, 112 }, { "n", 104, 112 }, { "h", 100, 112 } },
            97, 200);
        QList<TesseractReader::Line> read { line(
            { plainWords(), chinh, word({ { "6", 94, 112 } }, 90, 300) }) };
        ASSERT_TRUE(MarkCheck::reread(read, QImage(), 2.0, [&](const QRect& area, double scale) {
            TesseractReader::Line again = line({ plainWords(),
                word({ { "C", 100, 112 }, { "h", 100, 112 }, { "i", 100, 112 }, { "n", 104, 112 },
                         { "h", 100, 112 } },
                    92, 200),
                word({ { "Ổ", 94, 112 } }, 93, 300) });
            // From the first reading's pixels (enlarged twice) to those of this one.
            const auto toThis = [&](const QRect& box) {
                return QRectF((QPointF(box.topLeft()) / 2.0 - QPointF(area.topLeft())) * scale,
                    QSizeF(box.size()) / 2.0 * scale)
                    .toRect();
            };
            for (TesseractReader::Word& w : again.words) {
                w.box = toThis(w.box);
                for (TesseractReader::Glyph& glyph : w.glyphs)
                    glyph.box = toThis(glyph.box);
            }
            return std::optional<QList<TesseractReader::Line>>(QList<TesseractReader::Line> { again });
        }));
        QStringList words;
        for (const TesseractReader::Word& w : read.first().words) {
            QString text;
            for (const TesseractReader::Glyph& glyph : w.glyphs)
                text += glyph.text;
            words << text;
        }
        EXPECT_EQ(words.join(u' ').toStdString(), "bocaK Chỉnh Ổ");
    }
    // No engine: the caller learns it.
    QList<TesseractReader::Line> lines { suspect };
    EXPECT_FALSE(MarkCheck::reread(lines, QImage(), 2.0,
        [](const QRect&, double) { return std::optional<QList<TesseractReader::Line>>(); }));
}

} // namespace
