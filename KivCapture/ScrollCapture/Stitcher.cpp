// Adding frames and assembling the output; the signatures and the search for the movement are in
// StitcherSearch.cpp.
#include "KivCapture/ScrollCapture/Stitcher.h"

#include <QColorSpace>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace StitcherLocal {

constexpr QImage::Format canvasFormat = QImage::Format_ARGB32_Premultiplied;

bool rowsMatch(const Stitcher::Sig& a, const Stitcher::Sig& b, int row, int tol)
{
    const int32_t* x = a.row(row);
    const int32_t* y = b.row(row);
    for (int i = 0; i < a.buckets; ++i) {
        if (std::abs(x[i] - y[i]) > tol)
            return false;
    }
    return true;
}

// The frame's pixels in the canvas's layout; opaque RGB32 pixels already are valid premultiplied
// pixels (their alpha byte is 0xFF), so the usual grabs are used as they are.
QImage inCanvasLayout(const QImage& frame)
{
    if (frame.format() == QImage::Format_RGB32 || frame.format() == canvasFormat)
        return frame;
    return frame.convertToFormat(canvasFormat);
}

} // namespace StitcherLocal

QString Stitcher::Step::text() const
{
    switch (kind) {
    case Kind::appended:
        return QStringLiteral("appended(%1)").arg(rows);
    case Kind::unchanged:
        return QStringLiteral("unchanged");
    case Kind::noMatch:
        return QStringLiteral("noMatch");
    }
    return {};
}

Stitcher::Stitcher(int width, int limitPx)
    : frameWidth(width)
    , heightLimit(limitFor(width, limitPx))
{ }

int Stitcher::limitFor(int width, int limitPx)
{
    const int cap = width > 60000 ? 2000 : 120000000 / std::max(width, 1);
    return std::min(cap, std::max(limitPx, 1000));
}

bool Stitcher::reserveRows(int rows)
{
    if (rows <= canvasRows)
        return true;
    const size_t rowBytes = static_cast<size_t>(frameWidth) * 4;
    // Doubling keeps the number of remappings small; rows not written yet take no memory.
    int wanted = std::max(rows, canvasRows * 2);
    if (!canvas.resize(rowBytes * static_cast<size_t>(wanted))) {
        wanted = rows;
        if (!canvas.resize(rowBytes * static_cast<size_t>(wanted)))
            return false;
    }
    canvasRows = wanted;
    return true;
}

bool Stitcher::writeRows(const QImage& frame, int first, int count, int at)
{
    if (count <= 0 || first < 0 || first + count > frame.height() || frame.width() != frameWidth)
        return false;
    const QImage source = StitcherLocal::inCanvasLayout(frame);
    if (source.isNull() || !reserveRows(at + count))
        return false;
    const size_t rowBytes = static_cast<size_t>(frameWidth) * 4;
    uchar* target = canvas.data() + rowBytes * static_cast<size_t>(at);
    for (int y = 0; y < count; ++y)
        std::memcpy(target + rowBytes * static_cast<size_t>(y), source.constScanLine(first + y), rowBytes);
    touchedRows = std::max(touchedRows, at + count);
    return true;
}

void Stitcher::prepareNext()
{
    if (!last || total >= heightLimit)
        return;
    // The next frame can add at most its height, after the first strip when that is still to come.
    const int pending = committedStrips.empty() ? last->height() : 0;
    const int rows = std::min(stripsHeight + pending + last->height(), heightLimit + last->height());
    if (rows <= touchedRows || !reserveRows(rows))
        return;
    const size_t rowBytes = static_cast<size_t>(frameWidth) * 4;
    std::memset(canvas.data() + rowBytes * static_cast<size_t>(touchedRows), 0,
        rowBytes * static_cast<size_t>(rows - touchedRows));
    touchedRows = rows;
}

void Stitcher::clearCanvas()
{
    (void)canvas.resize(0);
    canvasRows = 0;
    touchedRows = 0;
    committedStrips.clear();
    stripsHeight = 0;
}

std::vector<QImage> Stitcher::strips() const
{
    std::vector<QImage> pieces;
    const qsizetype rowBytes = static_cast<qsizetype>(frameWidth) * 4;
    for (const auto& [first, rows] : committedStrips) {
        QImage piece(frameWidth, rows, StitcherLocal::canvasFormat);
        for (int y = 0; y < rows; ++y)
            std::memcpy(
                piece.scanLine(y), canvas.data() + rowBytes * (first + y), static_cast<size_t>(rowBytes));
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

Stitcher::Step Stitcher::add(const QImage& image, int hint, bool noHint)
{
    using StitcherLocal::rowsMatch;
    if (total >= heightLimit)
        return Step::noMatch();
    if (image.width() != frameWidth)
        return Step::noMatch();
    std::optional<Sig> sig = signature(image);
    if (!sig)
        return Step::noMatch();

    if (!last || !lastSig) {
        // The first frame waits in the canvas, where its upper rows become the first strip.
        if (!writeRows(image, 0, image.height(), stripsHeight))
            return Step::noMatch();
        last = image;
        lastSig = std::move(sig);
        committed = 0;
        total = stripsHeight + image.height();
        shiftFound.reset();
        return Step::appended(image.height());
    }
    // A frame of another height cannot be placed against this reference (the region changed
    // size); starting over would leave a gap after the rows committed so far.
    if (image.height() != last->height())
        return Step::noMatch();

    const int h = image.height();
    if (h <= 0)
        return Step::unchanged();
    const int tol = tolerance(*sig);

    int d = 0;
    while (d < h && rowsMatch(*lastSig, *sig, d, tol))
        ++d;
    if (d == h)
        return Step::unchanged();
    int k = d;
    for (int r = d + 1; r < h; ++r)
        k += rowsMatch(*lastSig, *sig, r, tol) ? 1 : 0;
    // A change confined to fewer than 15 % of the rows (a caret, a hover effect) is not movement.
    if (static_cast<long long>(k) * 100 >= static_cast<long long>(h) * 85)
        return Step::unchanged();

    int f = 0;
    while (f < h && rowsMatch(*lastSig, *sig, h - 1 - f, tol))
        ++f;
    const int cap = (2 * h) / 5;
    const int header = std::min(d, cap);
    const int footer = std::min(f, cap);
    const int bandEnd = h - footer;
    if (bandEnd - header < 25)
        return Step::noMatch();

    const std::optional<int> shift = findShift(*lastSig, *sig, header, bandEnd, hint, noHint);
    if (!shift)
        return Step::noMatch();

    // The reference is the first frame: its rows down to the band's end, header included, are
    // the first strip, already in place in the canvas.
    const bool firstStrip = committedStrips.empty() && committed == 0;
    const int committedBefore = firstStrip ? bandEnd : committed;
    const int at = firstStrip ? stripsHeight + bandEnd : stripsHeight;
    const int start = std::max(header, committedBefore - *shift);
    const int count = start < bandEnd ? bandEnd - start : 0;
    // Rows that cannot be stored leave the stitcher as it was rather than leave a gap.
    if (count > 0 && !writeRows(image, start, count, at))
        return Step::noMatch();

    if (firstStrip) {
        committedStrips.emplace_back(stripsHeight, bandEnd);
        stripsHeight += bandEnd;
    }
    if (count > 0) {
        committedStrips.emplace_back(stripsHeight, count);
        stripsHeight += count;
    }
    // What the reference had committed lies `shift` rows higher in the new frame. When the band
    // shrank below it (rows at the bottom that happen to match in place, such as the blank end of a
    // page), the committed end stays there, so that those rows are not added a second time.
    committed = std::max(bandEnd, committedBefore - *shift);
    last = image;
    lastSig = std::move(sig);
    total = stripsHeight + (h - committed);
    shiftFound = *shift;
    return Step::appended(count);
}

std::optional<QImage> Stitcher::image()
{
    if (!last)
        return std::nullopt;
    const QImage reference = *last;
    std::optional<QImage> output;
    if (!committedStrips.empty()) {
        int rows = stripsHeight;
        // The last frame's rows below what was committed: its footer and what lies under the band.
        if (committed < reference.height()
            && writeRows(reference, committed, reference.height() - committed, stripsHeight))
            rows += reference.height() - committed;
        const int height = std::min(rows, heightLimit);
        if (height >= 1) {
            // Returning the unused rows is a courtesy: when it fails, the buffer stays as it is.
            if (canvas.resize(static_cast<size_t>(frameWidth) * 4 * static_cast<size_t>(height)))
                canvasRows = height;
            // The image owns the rows from here on.
            QImage wrapped = canvas.toImage(
                frameWidth, height, static_cast<qsizetype>(frameWidth) * 4, StitcherLocal::canvasFormat);
            canvasRows = 0;
            touchedRows = 0;
            if (wrapped.isNull())
                return std::nullopt;
            wrapped.setColorSpace(
                reference.colorSpace().isValid() ? reference.colorSpace() : QColorSpace(QColorSpace::SRgb));
            output = std::move(wrapped);
        }
    }
    clearCanvas();
    last.reset();
    lastSig.reset();
    shiftFound.reset();
    return output ? output : reference;
}
