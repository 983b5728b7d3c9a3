// Where a match lies on the image: the boxes the recogniser gave its words, and the margin that
// takes in the anti-aliased edge of its letters.
#include "KivOCR/SensitiveScanner/SensitiveScanner.h"

#include "KivOCR/OCRText.h"

#include <algorithm>

namespace SensitiveScanner {

namespace SensitiveScannerCoverLocal {

// The line's text [from, to) as a share of `box`, which holds `text` drawn evenly.
QRectF share(const QRectF& box, const QString& text, int from, int to)
{
    const std::vector<int> bounds = OCRText::characterBoundaries(text);
    const int count = std::max(1, static_cast<int>(bounds.size()) - 1);
    const auto at = [&](int offset) {
        const auto it = std::lower_bound(bounds.begin(), bounds.end(), offset);
        return static_cast<double>(std::distance(bounds.begin(), it));
    };
    const double lo = std::clamp(at(from), 0.0, double(count));
    const double hi = std::clamp(at(to), lo, double(count));
    return QRectF(
        box.left() + box.width() * lo / count, box.top(), box.width() * (hi - lo) / count, box.height());
}

} // namespace SensitiveScannerCoverLocal

QRectF matchBox(const RecognizedLine& line, int from, int to)
{
    using namespace SensitiveScannerCoverLocal;
    if (line.words && !line.words->isEmpty()) {
        // The words must spell the line, in order, for their boxes to say where its characters lie.
        std::optional<QRectF> box;
        qsizetype at = 0;
        bool spelled = true;
        for (const RecognizedLine& word : *line.words) {
            const qsizetype start = line.text.indexOf(word.text, at);
            if (word.text.isEmpty() || start < 0) {
                spelled = false;
                break;
            }
            const qsizetype end = start + word.text.size();
            at = end;
            if (end <= from || start >= to)
                continue;
            const int lo = std::max(0, from - static_cast<int>(start));
            const int hi = std::min(static_cast<int>(word.text.size()), to - static_cast<int>(start));
            const QRectF part
                = lo == 0 && hi == word.text.size() ? word.rect : share(word.rect, word.text, lo, hi);
            box = OCRText::unite(box, part);
        }
        if (spelled && box)
            return *box;
    }
    return share(line.rect, line.text, from, to);
}

QRectF coverOf(const QRectF& box, double lineHeight)
{
    // The recogniser's boxes come from an enlarged image brought back to the shot's pixels, and
    // the anti-aliased edge of a letter lies outside them: a fifth of the line's height takes it in.
    const double pad = std::max(2.0, 0.2 * lineHeight);
    return box.adjusted(-pad, -pad, pad, pad);
}

} // namespace SensitiveScanner
