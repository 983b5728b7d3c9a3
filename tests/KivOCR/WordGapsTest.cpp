// Words the recogniser read as one across a space, cut apart by their glyph boxes; the gaps
// inside a word (a terminal font's narrow letters, punctuation, underscores) stay as they are.
// Boxes are those the engine gave for DejaVu Sans 16 px and DejaVu Sans Mono 14 px lines.
#include "KivOCR/WordGaps.h"

#include <gtest/gtest.h>

namespace {

// `right` is one past the last inked column, so the gap between two glyphs is the next `left`
// minus this `right`: "C" ending at 530 and "ô" starting at 532 stand 2 px apart.
struct Ink {
    const char* text;
    int left;
    int right;
};

// One word of glyphs on a line whose letters stand 12 px tall (descenders 16 px).
TesseractReader::Word word(std::initializer_list<Ink> glyphs)
{
    TesseractReader::Word made;
    made.confidence = 90;
    for (const Ink& ink : glyphs) {
        // A QRect made from two points includes both corners, hence `right - 1`; rows 100 to 111
        // give the 12 px of height.
        const QRect box(QPoint(ink.left, 100), QPoint(ink.right - 1, 111));
        made.glyphs.append({ QString::fromUtf8(ink.text), box });
        made.box = made.box.isNull() ? box : made.box.united(box);
    }
    return made;
}

TesseractReader::Line line(const QList<TesseractReader::Word>& words)
{
    TesseractReader::Line made;
    for (const TesseractReader::Word& w : words)
        made.box = made.box.isNull() ? w.box : made.box.united(w.box);
    // Comes after the union, which for words straight from word() is only 12 px tall; the top
    // stays at 100 and the bottom moves from 111 to 115.
    made.box.setHeight(16);
    made.words = words;
    return made;
}

// Puts one space between words and nothing between glyphs, so a cut shows up as a space in the
// expected text.
QString textOf(const TesseractReader::Line& read)
{
    QStringList words;
    for (const TesseractReader::Word& w : read.words) {
        QString text;
        for (const TesseractReader::Glyph& glyph : w.glyphs)
            text += glyph.text;
        words << text;
    }
    return words.join(u' ');
}

struct Case {
    const char* name;
    TesseractReader::Line read;
    const char* expected;
};

TEST(WordGaps, GluedWordsAreCutAtTheLinesSpacesOnly)
{
    // The gaps decide each row. In the menu, "h" to "s" is 7 px, the same as between "Công" and
    // "cụ". In "1.2GB" the cut is also 7 px, while the dot's box overlaps the "1" by 1 px. The
    // terminal row has up to 4 px inside words and 10 or 11 between them. "2150" has gaps of 5 and
    // 6 px that must stay, as must the 5 px before the full stop. Words are expected in list
    // order, not by x, so "Lịch sử" comes last.
    const Case cases[] = {
        { "menu row: a space inside a word as wide as the row's others",
            line({ word({ { "C", 521, 530 }, { "ô", 532, 540 }, { "n", 542, 550 }, { "g", 552, 560 } }),
                word({ { "c", 567, 574 }, { "ụ", 576, 584 } }),
                word({ { "L", 281, 289 }, { "ị", 290, 292 }, { "c", 294, 301 }, { "h", 303, 311 },
                    { "s", 318, 325 }, { "ử", 327, 336 } }) }),
            "Công cụ Lịch sử" },
        { "a size alone between column gaps: the space measured against the line's height",
            line({ word({ { "h", 20, 28 }, { "o", 30, 38 }, { "l", 40, 42 }, { "i", 44, 46 } }),
                word({ { "1", 522, 529 }, { ".", 528, 537 }, { "2", 536, 544 }, { "G", 551, 562 },
                    { "B", 564, 573 } }),
                word({ { "A", 700, 711 }, { "r", 712, 717 } }) }),
            "holi 1.2 GB Ar" },
        { "a file name: underscores and dots touch their letters",
            line({ word({ { "r", 20, 25 }, { "e", 26, 34 }, { "_", 35, 44 }, { "v", 44, 52 }, { "2", 53, 61 },
                { ".", 63, 65 }, { "p", 68, 76 }, { "d", 77, 85 } }) }),
            "re_v2.pd" },
        { "a terminal font: narrow letters stand apart inside a word, words farther",
            line({ word({ { "l", 20, 24 }, { "ư", 28, 36 }, { "u", 38, 45 } }),
                word({ { "d", 56, 63 }, { "ữ", 65, 72 } }),
                word({ { "l", 82, 86 }, { "i", 90, 94 }, { "ệ", 97, 104 }, { "u", 106, 113 } }),
                word({ { "l", 123, 127 }, { "ú", 130, 137 }, { "c", 139, 146 } }) }),
            "lưu dữ liệu lúc" },
        { "a number: a narrow \"1\" stands as wide apart as a space",
            line({ word({ { "D", 20, 30 }, { "a", 32, 39 }, { "n", 41, 48 } }),
                word({ { "2", 120, 128 }, { "1", 133, 137 }, { "5", 143, 151 }, { "0", 153, 161 } }),
                word({ { "1", 220, 224 }, { "9", 230, 238 } }) }),
            "Dan 2150 19" },
        { "a full stop stands off its word by its own side bearing",
            line({ word({ { "h", 20, 28 }, { "a", 30, 38 }, { "n", 40, 48 }, { "d", 50, 58 },
                       { ".", 63, 65 } }),
                word({ { "b", 75, 83 }, { "y", 85, 93 } }) }),
            "hand. by" },
    };
    for (const Case& row : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(row.name);
        QList<TesseractReader::Line> lines { row.read };
        WordGaps::splitGlued(lines);
        EXPECT_EQ(textOf(lines.first()).toStdString(), row.expected);
    }
}

// A word cut apart keeps its confidence and its height; each part's box covers its own glyphs.
TEST(WordGaps, CutPartsKeepTheWordsHeightAndConfidence)
{
    // Only the 7 px from "4" to "M" is a space; the other two gaps are 2 px.
    TesseractReader::Word glued
        = word({ { "2", 520, 528 }, { "4", 530, 538 }, { "M", 545, 556 }, { "B", 558, 566 } });
    // Lifts the word's top above its glyphs, which start at 100, so a part that took its height
    // from the glyphs would be told apart.
    glued.box.setTop(96);
    QList<TesseractReader::Line> lines { line({ glued }) };
    WordGaps::splitGlued(lines);
    // Stops the test here if there was no cut, since at(1) below needs a second word.
    ASSERT_EQ(lines.first().words.size(), 2);
    const TesseractReader::Word& unit = lines.first().words.at(1);
    // Left and right come from "M" and "B" (545 to 566, last column 565); the top is the word's
    // 96, not the glyphs' 100.
    EXPECT_EQ(unit.box, QRect(QPoint(545, 96), QPoint(565, 111)));
    EXPECT_EQ(unit.confidence, 90);
    // The first part ends with the "4", whose last column is 538 - 1.
    EXPECT_EQ(lines.first().words.first().box.right(), 537);
}

} // namespace
