// Key symbols drawn in the interface font and read back by shape.
#include "KivOCR/KeySymbolFix.h"

#include "tests/KivOCR/support/OCRTestSupport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct Drawn {
    QImage grey;
    TextObservation observation;
};

// Draws `shown` and builds the observation a recogniser would give for it, reading `read`
// (one glyph box per drawn character, so the boxes match the drawing).
Drawn draw(const QString& shown, const QString& read)
{
    QFont font;
    font.setPixelSize(40);
    const QFontMetricsF metrics(font);
    QImage image(40 + static_cast<int>(metrics.horizontalAdvance(shown)) + 40, 80, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(40, 55), shown);
    painter.end();
    Drawn drawn { image, {} };
    TextObservation& o = drawn.observation;
    o.text = read;
    o.candidate.text = read;
    o.rect = QRectF(40, 55 - metrics.ascent(), metrics.horizontalAdvance(shown), metrics.height());
    double x = 40;
    for (int i = 0; i < shown.size(); ++i) {
        const double advance = metrics.horizontalAdvance(shown.at(i));
        o.candidate.glyphs.append({ i, i + 1, QRectF(x, o.rect.top(), advance, o.rect.height()) });
        x += advance;
    }
    return drawn;
}

TEST(KeySymbolFix, ReadsDrawnSymbolsBackAndLeavesOtherWordsAlone)
{
    struct Row {
        const char* name;
        QString shown;
        QString read;
        QString repaired;
    };
    const Row rows[] = {
        { "command and a key", "\u2318K", "#K", "\u2318K" },
        { "two symbols and a key", "\u2318\u21E7S", "#+S", "\u2318\u21E7S" },
        { "a single glyph is never replaced", "\u2318", "#", "#" },
        { "ordinary short word", "OK", "OK", "OK" },
        { "six characters are never examined", "\u2318\u21E7ABCD", "#+ABCD", "#+ABCD" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Drawn drawn = draw(row.shown, row.read);
        QList<TextObservation> observations { drawn.observation };
        KeySymbolFix::apply(observations, drawn.grey);
        EXPECT_EQ(observations.first().text, row.repaired);
        // Only the text changes.
        EXPECT_EQ(observations.first().rect, drawn.observation.rect);
        EXPECT_EQ(observations.first().candidate.text, row.read);
    }
}

} // namespace
