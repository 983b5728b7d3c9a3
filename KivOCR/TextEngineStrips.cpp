// One strip of a band as the engine reads it: enlarged as its lines ask, read, glued words cut,
// lines whose marks stayed unread read again, and the ink the page analysis left without words
// read again as a block.
#include "KivOCR/TextEngineStrips.h"

#include "KivOCR/InkRows.h"
#include "KivOCR/MarkCheck.h"
#include "KivOCR/OCRText.h"
#include "KivOCR/TextLayout/TextLayout.h"
#include "KivOCR/WordGaps.h"

#include <algorithm>
#include <cmath>

namespace TextEngine::TextEngineStrips {

using InkRows::Run;

namespace {

// Words read with less confidence than this (of 100) may be shapes taken for letters: the modules
// of a QR code, icons, the grain of a photo, where every word of the line reads that low. In a
// line of text, one with a word read above it, a word with a letter or a digit is kept however
// unsure its reading: a file name at a wide gap or a line's first word reads low, and leaving it
// out loses text the user sees.
constexpr float wordConfidenceFloor = 50;

// One Tesseract line as observations: pieces split where a word gap is much wider than usual.
void addLine(const TesseractReader::Line& read, double scale, const QPointF& origin, const QRectF& tile,
    QList<TextObservation>& out)
{
    const auto toImage = [&](const QRect& box) {
        return QRectF(origin.x() + box.x() / scale, origin.y() + box.y() / scale, box.width() / scale,
            box.height() / scale);
    };
    QList<const TesseractReader::Word*> words;
    const bool textLine = std::any_of(read.words.begin(), read.words.end(),
        [](const TesseractReader::Word& word) { return word.confidence >= wordConfidenceFloor; });
    for (const TesseractReader::Word& word : read.words) {
        if (word.confidence >= wordConfidenceFloor || (textLine && TesseractReader::hasLetterOrDigit(word)))
            words.append(&word);
    }
    QList<double> gaps;
    QList<double> wordGaps;
    const double height = read.box.height();
    for (qsizetype i = 1; i < words.size(); ++i) {
        gaps.append(words.at(i)->box.left() - words.at(i - 1)->box.right());
        if (gaps.last() < height)
            wordGaps.append(gaps.last());
    }
    // A gap much wider than the line's ordinary word spacing separates columns or cells.
    const double spacing = wordGaps.isEmpty() ? 0.3 * height : TextLayout::median(wordGaps);
    const double threshold = std::max(3.0 * spacing, 1.2 * height);

    QList<QList<const TesseractReader::Word*>> pieces { {} };
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0 && gaps.at(i - 1) > threshold)
            pieces.append(QList<const TesseractReader::Word*>());
        pieces.last().append(words.at(i));
    }
    for (const auto& piece : pieces) {
        TextObservation observation;
        std::optional<QRectF> box;
        double confidence = 0;
        for (const TesseractReader::Word* word : piece) {
            if (!observation.text.isEmpty())
                observation.text += QLatin1Char(' ');
            for (const TesseractReader::Glyph& glyph : word->glyphs) {
                const int start = static_cast<int>(observation.text.size());
                observation.text += glyph.text;
                observation.candidate.glyphs.append(
                    { start, static_cast<int>(observation.text.size()), toImage(glyph.box) });
            }
            box = OCRText::unite(box, toImage(word->box));
            confidence += word->confidence;
        }
        if (piece.isEmpty() || !box || OCRText::trimAll(observation.text).isEmpty())
            continue;
        observation.rect = *box;
        observation.confidence = static_cast<float>(std::clamp(confidence / piece.size() / 100.0, 0.0, 1.0));
        observation.candidate.text = observation.text;
        observation.tile = tile;
        out.append(std::move(observation));
    }
}

} // namespace

void dropTallMarks(QList<TextObservation>& lines)
{
    if (lines.size() < 3)
        return;
    QList<double> heights;
    for (const TextObservation& line : lines)
        heights.append(line.rect.height());
    const double typical = TextLayout::median(heights);
    lines.removeIf([&](const TextObservation& line) {
        const bool sign
            = std::none_of(line.text.begin(), line.text.end(), [](QChar c) { return c.isLetterOrNumber(); });
        return sign && line.rect.height() > 2 * typical;
    });
}

QList<Run> runsIn(const Run& cut, const QList<Run>& runs)
{
    QList<Run> own;
    for (const Run& run : runs) {
        if (run.top >= cut.top && run.top < cut.bottom)
            own.append(run);
    }
    return own;
}

double stripScale(const QList<Run>& own, int width, int height, bool fast, double pixelLimit)
{
    if (fast)
        return 1.0;
    const double lineHeight = std::max(InkRows::medianHeight(own), 1.0);
    const double scale = std::clamp(accurateLineHeight / lineHeight, 1.0, maxScale);
    const double area = static_cast<double>(width) * height;
    return std::round(std::min(scale, std::max(1.0, std::sqrt(pixelLimit / std::max(area, 1.0)))) * 4.0)
        / 4.0;
}

std::optional<QList<TextObservation>> readStrip(const QImage& band, const Run& cut, const QList<Run>& runs,
    bool fast, const QString& languages, const QRectF& tile, std::optional<double> scaleAt,
    bool blankSidesOff, const TesseractReader::Stop& stop)
{
    const QList<Run> own = runsIn(cut, runs);
    if (own.isEmpty())
        return QList<TextObservation> {};
    // Blank rows beyond the strip's lines and their margin are not worth the engine's page
    // analysis, which holds some 8 bytes for every enlarged pixel, ink or not.
    const Run strip = InkRows::inkedPart(cut, own);
    // Keep the enlarged strip within what the engine reads comfortably.
    const double scale = scaleAt
        ? *scaleAt
        : stripScale(own, band.width(), strip.bottom - strip.top, fast, wholeStripPixels);
    QRect stripArea(0, strip.top, band.width(), strip.bottom - strip.top);
    if (blankSidesOff) {
        // A picture painted out beside the text leaves the strip's side blank, and the engine's
        // thresholding and page analysis cost as much for blank pixels as for text: cut away,
        // with a margin of two line heights, when that saves a quarter of the strip. Only then:
        // on a page of text alone the engine's reading of its lines changes with the strip's
        // width, and the index reads such a page as a grab does.
        const auto [left, right] = InkRows::inkedColumns(band, strip);
        const int margin = std::max(16, qRound(2 * InkRows::medianHeight(own)));
        const int from = std::max(0, left - margin);
        const int to = std::min(band.width(), right + margin);
        if (left < right && to - from < 0.75 * band.width())
            stripArea.setCoords(from, strip.top, to - 1, strip.bottom - 1);
    }
    const QImage plain = band.copy(stripArea);
    QImage image = plain;
    if (scale > 1.0)
        image = image.scaled(qRound(image.width() * scale), qRound(image.height() * scale),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::optional<QList<TesseractReader::Line>> lines
        = TesseractReader::read(image, languages, TesseractReader::Layout::page, stop);
    if (!lines)
        return std::nullopt;
    WordGaps::splitGlued(*lines);
    // A line whose reading leaves marks unread is read again at other enlargements.
    const auto readArea = [&](const QRect& area, double at) {
        const QImage part = plain.copy(area);
        std::optional<QList<TesseractReader::Line>> again
            = TesseractReader::read(part.scaled(qRound(part.width() * at), qRound(part.height() * at),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                languages, TesseractReader::Layout::block, stop);
        if (again)
            WordGaps::splitGlued(*again);
        return again;
    };
    if (!fast && !MarkCheck::reread(*lines, image, scale, readArea))
        return std::nullopt;
    QList<TextObservation> out;
    for (const TesseractReader::Line& line : *lines)
        addLine(line, scale, QPointF(tile.x() + stripArea.x(), tile.y() + strip.top), tile, out);
    // Ink the page analysis left without words (the rows of a wide table, often all of them, or
    // some of its columns) is read again as a block; no text is dropped without a second look.
    QList<QRectF> read;
    for (const TextObservation& observation : out)
        read.append(observation.rect.translated(-tile.x(), -tile.y()));
    for (const QRect& missed : InkRows::unread(band, own, read)) {
        const QRect area = missed.intersected(stripArea);
        if (area.isEmpty())
            continue;
        const QRect scaled(qRound((area.x() - stripArea.x()) * scale), qRound((area.y() - strip.top) * scale),
            qRound(area.width() * scale), qRound(area.height() * scale));
        const QImage part = image.copy(scaled.intersected(image.rect()));
        const QPointF origin(tile.x() + area.x(), tile.y() + area.y());
        QList<TextObservation> found;
        for (const TesseractReader::Layout layout :
            { TesseractReader::Layout::block, TesseractReader::Layout::sparse }) {
            std::optional<QList<TesseractReader::Line>> again
                = TesseractReader::read(part, languages, layout, stop);
            if (!again)
                return std::nullopt;
            WordGaps::splitGlued(*again);
            for (const TesseractReader::Line& line : *again)
                addLine(line, scale, origin, tile, found);
            if (!found.isEmpty())
                break;
        }
        out += found;
    }
    std::stable_sort(out.begin(), out.end(), [](const TextObservation& a, const TextObservation& b) {
        return a.rect.center().y() < b.rect.center().y();
    });
    return out;
}

} // namespace TextEngine::TextEngineStrips
