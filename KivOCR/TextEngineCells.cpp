// Barcode reading and the re-reading of empty table cells.
#include "KivOCR/TextEngine.h"

#include "KivOCR/OCRText.h"
#include "KivOCR/RecognitionLibrary.h"
#include "KivOCR/TesseractReader.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace TextEngine {

namespace TextEngineCellsLocal {

// A payload as text: invalid UTF-8 becomes replacement characters, control characters go.
QString payloadText(const std::string& bytes)
{
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    text.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\t');
    });
    return text;
}

// The accurate level's language codes are used, and the image is treated as one line of text. A
// reading that did not run gives an empty string, which isUsableCellText rejects, so refillCell
// treats it like a cell with nothing legible in it.
QString readCellImage(const QImage& image, const QStringList& languages)
{
    const QString codes = tesseractLanguages(recognitionLanguages(languages, false));
    const std::optional<QList<TesseractReader::Line>> lines
        = TesseractReader::read(image, codes, TesseractReader::Layout::singleLine);
    if (!lines)
        return {};
    QList<std::pair<int, QString>> pieces;
    for (const TesseractReader::Line& line : *lines) {
        for (const TesseractReader::Word& word : line.words) {
            // An unsure word is dropped only when it has no letter or digit, as a speck or a bit
            // of ruling would read. An unsure word with letters stays, and the caller decides on
            // the joined text.
            if (word.confidence < 50 && !TesseractReader::hasLetterOrDigit(word))
                continue;
            QString text;
            for (const TesseractReader::Glyph& glyph : word.glyphs)
                text += glyph.text;
            text = OCRText::trimAll(text);
            if (!text.isEmpty())
                pieces.append({ word.box.left(), text });
        }
    }
    // Words are ordered by left edge alone, whichever line the engine put them in; equal edges
    // keep the engine's order.
    std::stable_sort(
        pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList texts;
    for (const auto& piece : pieces)
        texts << piece.second;
    return texts.join(QLatin1Char(' '));
}

// Cells are read here rather than on the recognition queue, whose worker waits for them.
QThreadPool& cellPool()
{
    // The static is set up once even when several threads arrive together, and the pool is never
    // deleted.
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("app.olvenna.vantle.ocr.cells"));
        made->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
        return made;
    }();
    return *pool;
}

} // namespace TextEngineCellsLocal

using namespace TextEngineCellsLocal;

// Reads the grey image band by band, moves each code's box from band to image coordinates, then
// sorts and removes repeats. A null image or an absent recognition module gives an empty list, the
// same as an image without codes.
QList<Barcode> readBarcodes(const QImage& image)
{
    if (image.isNull())
        return {};
    const VantleRecognitionModule* module = RecognitionLibrary::module();
    if (!module)
        return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QList<Barcode> found;
    for (const QRect& band : tiles(grey.size())) {
        const QImage bandImage = band.height() == grey.height() ? grey : grey.copy(band);
        if (bandImage.isNull())
            continue;
        // The callback captures nothing, so the band's offset and the result list reach it through
        // the context pointer. Both live on this stack frame, so the callback may only be called
        // while the module's readBarcodes runs.
        struct Band {
            QRect rect;
            QList<Barcode>* found;
        } context { band, &found };
        const auto add = [](void* context, const VantleBarcode* code) {
            const Band& band = *static_cast<const Band*>(context);
            const QString payload = payloadText(std::string(code->text, code->length));
            if (payload.isEmpty())
                return;
            // The four corners may belong to a tilted code, so the box is the upright rectangle
            // around them: corners at x 10, 50, 48 and 8 give left 8 and width 42. A top of 30 in
            // a band starting at y 2000 becomes 2030.
            const auto [left, right] = std::minmax({ code->x[0], code->x[1], code->x[2], code->x[3] });
            const auto [top, bottom] = std::minmax({ code->y[0], code->y[1], code->y[2], code->y[3] });
            band.found->append(
                { payload, QRectF(band.rect.x() + left, band.rect.y() + top, right - left, bottom - top) });
        };
        // A band the reader fails on is left out; the others still count.
        module->readBarcodes(bandImage.constBits(), bandImage.width(), bandImage.height(),
            static_cast<int>(bandImage.bytesPerLine()), add, &context);
    }
    std::stable_sort(found.begin(), found.end(), [](const Barcode& a, const Barcode& b) {
        if (std::abs(a.box.top() - b.box.top()) > 8)
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
    // Repeats are judged by payload alone, and the first in sorted order keeps its box. This
    // merges a code found in two bands, and also two separate codes that carry the same payload.
    QList<Barcode> unique;
    for (const Barcode& item : found) {
        if (std::none_of(unique.begin(), unique.end(),
                [&](const Barcode& kept) { return kept.payload == item.payload; }))
            unique.append(item);
    }
    return unique;
}

QStringList performBarcodes(const QImage& image)
{
    QStringList payloads;
    for (const Barcode& code : readBarcodes(image))
        payloads << code.payload;
    return payloads;
}

QList<RecognizedLine> withoutCodes(const QList<RecognizedLine>& lines, const QList<Barcode>& codes)
{
    if (codes.isEmpty())
        return lines;
    QList<RecognizedLine> kept;
    for (const RecognizedLine& line : lines) {
        const double area = line.rect.width() * line.rect.height();
        // The share of the piece that lies on codes, one or several side by side (with the quiet
        // zone around each, which belongs to its code too).
        double covered = 0;
        // Decides only for lines whose box has no area, where a covered share cannot be worked
        // out.
        bool centred = false;
        for (const Barcode& code : codes) {
            // The margin follows the longer side, so a flat 300 by 100 code is widened by 24 px on
            // every side.
            const double margin = 0.08 * std::max(code.box.width(), code.box.height());
            const QRectF shared = code.box.adjusted(-margin, -margin, margin, margin).intersected(line.rect);
            if (shared.isValid())
                covered += shared.width() * shared.height();
            centred = centred || code.box.contains(line.rect.center());
        }
        // A piece read unsure that touches a code is its modules too.
        const bool onCode
            = area <= 0 ? centred : covered > 0.5 * area || (covered > 0 && line.confidence < 0.5f);
        // A confident line goes only when more than half is covered: a 100 by 20 line with 600 px²
        // on each of two codes has 1200 of 2000 covered and is dropped, while exactly 1000 keeps
        // it.
        if (!onCode)
            kept.append(line);
    }
    return kept;
}

void barcodes(const QImage& image, std::function<void(QStringList)> completion)
{
    // The closure holds its own QImage, which shares the pixels and keeps them alive after the
    // caller returns. The completion runs on the queue's worker thread.
    ocrQueue().start([image, completion = std::move(completion)] { completion(performBarcodes(image)); });
}

bool isUsableCellText(const QString& text)
{
    if (text.isEmpty() || OCRText::characterCount(text) > 24)
        return false;
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Finds the box around a cell's writing, leaving out ruling lines. It first counts the pixels per
// row and column that differ from the background, then bounds those outside any row or column that
// is nearly all ink.
std::optional<QRect> inkBox(const QImage& cell)
{
    const int w = cell.width();
    const int h = cell.height();
    if (w <= 2 || h <= 2)
        return std::nullopt;
    const QImage rgba = cell.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const auto sum = [&](int x, int y) {
        const uchar* p = rgba.constScanLine(y) + 4 * x;
        return p[0] + p[1] + p[2];
    };
    // Samples lie one pixel in from the edge. The fourth of the six sorted sums is taken, so two
    // dark samples among four white ones (90, 90, 765, 765, 765, 765) still give 765.
    std::array<int, 6> samples { sum(1, 1), sum(w - 2, 1), sum(1, h - 2), sum(w - 2, h - 2), sum(1, h / 2),
        sum(w - 2, h / 2) };
    std::sort(samples.begin(), samples.end());
    const int background = samples[3];
    std::vector<int> rowInk(h, 0);
    std::vector<int> columnInk(w, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (std::abs(sum(x, y) - background) > 120) {
                ++rowInk[y];
                ++columnInk[x];
            }
        }
    }
    // A row or column inked over at least 80% of its length counts as a rule: 80 of 100 pixels is
    // enough.
    const int rowRule = 8 * w / 10;
    const int columnRule = 8 * h / 10;
    int minX = w;
    int maxX = -1;
    int minY = h;
    int maxY = -1;
    int count = 0;
    for (int y = 0; y < h; ++y) {
        if (rowInk[y] >= rowRule)
            continue;
        for (int x = 0; x < w; ++x) {
            if (columnInk[x] >= columnRule || std::abs(sum(x, y) - background) <= 120)
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            ++count;
        }
    }
    // Fewer than six pixels, or ink less than five rows tall, counts as no writing. This also
    // covers the case where nothing was found and the bounds still hold their starting values.
    if (count < 6 || maxY - minY < 4)
        return std::nullopt;
    return QRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

// Draws the image side by side, with gaps as wide as the copies are tall: four copies of 50 by 40
// make a canvas 4 * 50 + 3 * 40 = 320 px wide.
QImage repeatedImage(int count, int height, int width, const QImage& image)
{
    if (count < 1 || height < 1 || width < 1 || image.isNull())
        return {};
    const int gap = count >= 2 ? height : 0;
    QImage canvas(count * width + (count - 1) * gap, height, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The piece's leftmost two pixel columns are stretched over the whole canvas first, so that
    // the gaps take the cell's own background instead of standing out as white bars.
    if (count >= 2)
        painter.drawImage(canvas.rect(), image, QRect(0, 0, std::min(2, image.width()), image.height()));
    for (int k = 0; k < count; ++k)
        painter.drawImage(QRect(k * (width + gap), 0, width, height), image);
    return canvas;
}

std::optional<QString> refillCell(const QImage& image, const QRect& cell, const CellReader& read)
{
    const QImage crop = image.copy(cell);
    if (crop.isNull())
        return std::nullopt;
    const std::optional<QRect> ink = inkBox(crop);
    if (!ink)
        return std::nullopt;
    // Padding is 0.6 of the ink's height but at least 4 px, and is clipped to the crop.
    const double d = std::max(0.6 * ink->height(), 4.0);
    const QRect padded = QRectF(ink->x() - d, ink->y() - d, ink->width() + 2 * d, ink->height() + 2 * d)
                             .toAlignedRect()
                             .intersected(crop.rect());
    const QImage piece = crop.copy(padded);
    if (piece.isNull())
        return std::nullopt;
    // Enlarges the ink to about 32 px tall, at most four times and never smaller: 10 px gives 3.2,
    // 6 px is held to 4, and 40 px stays at 1.
    const double s = 32.0 / ink->height() >= 1.0 ? std::min(32.0 / ink->height(), 4.0) : 1.0;
    const int width = std::max(1, qRound(padded.width() * s));
    const int height = std::max(1, qRound(padded.height() * s));
    const QString single = read(repeatedImage(1, height, width, piece));
    if (isUsableCellText(single))
        return single;
    // When the single reading is unusable, four copies in a row are read instead. The result
    // counts only if two to four words come back, all equal and at most three characters long: "7
    // 7 7" gives "7", while "7 1 7 7" or a run-together "7777" gives none.
    const QStringList words = read(repeatedImage(4, height, width, piece))
                                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() >= 2 && words.size() <= 4 && OCRText::characterCount(words.first()) <= 3
        && isUsableCellText(words.first())
        && std::all_of(
            words.begin(), words.end(), [&](const QString& word) { return word == words.first(); }))
        return words.first();
    return std::nullopt;
}

QList<EmptyCell> emptyCells(const OCRTable& table, const QSize& imageSize)
{
    const qsizetype C = table.columnSpans.size();
    const qsizetype R = table.rows.size();
    if (C < 2 || table.rowSpans.size() != R)
        return {};
    const double W = imageSize.width();
    const double H = imageSize.height();
    QList<EmptyCell> cells;
    for (qsizetype i = 0; i < R; ++i) {
        for (qsizetype j = 0; j < C; ++j) {
            const QStringList& row = table.rows.at(i);
            // A row with fewer entries than there are columns has its missing cells treated as
            // empty.
            if (j < row.size() && !row.at(j).isEmpty())
                continue;
            const auto& columns = table.columnSpans;
            // Inner borders lie midway between neighbouring columns: one ending at 100 and the
            // next starting at 140 meet at 120. The outer columns reach 12 px further, within the
            // image.
            const double left = j == 0 ? std::max(columns.at(0).lower - 12, 0.0)
                                       : (columns.at(j - 1).upper + columns.at(j).lower) / 2;
            const double right = j == C - 1 ? std::min(columns.at(j).upper + 12, W)
                                            : (columns.at(j).upper + columns.at(j + 1).lower) / 2;
            const double t = table.rowSpans.at(i).lower;
            const double b = table.rowSpans.at(i).upper;
            // The row is widened by 30% of its height, but not past the midpoint to its neighbour:
            // a 20 px row asks for 6 px and gets 2 when the next row starts 4 px below.
            const double p = 0.3 * (b - t);
            double top = t - p;
            double bottom = b + p;
            if (i > 0)
                top = std::max(top, (table.rowSpans.at(i - 1).upper + t) / 2);
            if (i + 1 < R)
                bottom = std::min(bottom, (b + table.rowSpans.at(i + 1).lower) / 2);
            const QRectF wanted
                = QRectF(left, top, right - left, bottom - top).intersected(QRectF(0, 0, W, H));
            const QRect rect = wanted.toAlignedRect();
            if (rect.width() >= 4 && rect.height() >= 4)
                cells.append({ static_cast<int>(i), static_cast<int>(j), rect });
        }
    }
    return cells;
}

OCRTable refillEmptyCells(const OCRTable& table, const QImage& image, const QStringList& languages)
{
    const QList<EmptyCell> cells = emptyCells(table, image.size());
    // With more than 40 empty cells none is read, and the table comes back unchanged.
    if (cells.isEmpty() || cells.size() > 40)
        return table;
    OCRTable filled = table;
    std::mutex mutex;
    QSemaphore done;
    const CellReader reader
        = [languages](const QImage& cellImage) { return readCellImage(cellImage, languages); };
    for (const EmptyCell& cell : cells) {
        // The tasks use this call's locals by reference, which holds only because the function
        // waits for all of them before returning. The cell is copied, since the loop variable is
        // gone by the time a task runs.
        cellPool().start([&, cell] {
            const std::optional<QString> text = refillCell(image, cell.rect, reader);
            if (text) {
                // Reading runs in parallel; only the write into the shared table is serialised.
                std::lock_guard lock(mutex);
                QStringList& row = filled.rows[cell.row];
                // Short rows are filled up with empty strings so that the column index exists.
                while (row.size() <= cell.column)
                    row.append(QString());
                row[cell.column] = *text;
            }
            // Released for cells without text too, as the wait below counts every cell and would
            // otherwise never end.
            done.release();
        });
    }
    done.acquire(static_cast<int>(cells.size()));
    return filled;
}

} // namespace TextEngine
