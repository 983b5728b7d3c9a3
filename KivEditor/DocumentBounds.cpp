/*
 * Measures what a document holds and compares it with fixed limits, then words the outcome for the
 * user. A Measure is filled from the annotations, and from the images when they are given; over()
 * tests it alone, while grownOver() tests an edit by its measures before and after. Both walk one
 * ordered table and return the first limit broken, which refusal() or heldAtMost() turns into a
 * message. The table is constant, so no call depends on an earlier one.
 */
#include "KivEditor/DocumentBounds.h"

#include "KivKit/Language/Lang.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace DocumentBoundsLocal {

using Limit = DocumentBounds::Limit;
using Measure = DocumentBounds::Measure;

// One row of the table: the member pointer says which count of a Measure to read, so a single loop
// can test all the limits.
struct Bound {
    Limit limit;
    qint64 Measure::*value;
    qint64 most;
};

qint64 valueOf(const Measure& measure, const Bound& bound)
{
    return measure.*bound.value;
}

// In the order a refusal names them: the first over is the one the message gives.
const std::array<Bound, 7>& bounds()
{
    // The limits on a single stroke or text stand before those on the totals: one stroke of
    // 250,000 points breaks both, and is reported as too long a stroke. A new limit needs a row
    // here, a larger array size and a case in both message functions; a size larger than the rows
    // given would leave a row with a null member pointer.
    static const std::array<Bound, 7> table { {
        { Limit::annotations, &Measure::annotations, DocumentBounds::maxAnnotations },
        { Limit::images, &Measure::images, DocumentBounds::maxImages },
        { Limit::strokePoints, &Measure::longestStroke, DocumentBounds::maxStrokePoints },
        { Limit::textLength, &Measure::longestText, DocumentBounds::maxTextLength },
        { Limit::points, &Measure::points, DocumentBounds::maxPoints },
        { Limit::text, &Measure::text, DocumentBounds::maxText },
        { Limit::imageBytes, &Measure::imageBytes, DocumentBounds::maxImageBytes },
    } };
    return table;
}

} // namespace DocumentBoundsLocal

using namespace DocumentBoundsLocal;

// Takes the longest stroke and text as well as the sums in one pass. The image counts stay 0, so a
// measure made this way cannot break an image limit; an empty list gives all zeros.
DocumentBounds::Measure DocumentBounds::Measure::of(const QList<Annotation>& annotations)
{
    Measure measure;
    measure.annotations = annotations.size();
    for (const Annotation& a : annotations) {
        measure.longestStroke = std::max(measure.longestStroke, qint64(a.points.size()));
        measure.points += a.points.size();
        measure.longestText = std::max(measure.longestText, qint64(a.text.size()));
        measure.text += a.text.size();
    }
    return measure;
}

DocumentBounds::Measure DocumentBounds::Measure::of(
    const QImage& base, const QList<Annotation>& annotations, const QHash<QUuid, QImage>& images)
{
    Measure measure = of(annotations);
    // Counts the entries of the hash, so a picture used by several annotations counts once. The
    // base is not among them, though its bytes are added below.
    measure.images = images.size();
    // Bytes follow from the size in pixels, whatever the image's own depth: a 3840 × 2160 base
    // counts as 33,177,600. A null image adds 0.
    measure.imageBytes = DocumentBounds::imageBytes(base.width(), base.height());
    for (const QImage& image : images)
        measure.imageBytes += DocumentBounds::imageBytes(image.width(), image.height());
    return measure;
}

std::optional<DocumentBounds::Limit> DocumentBounds::over(const Measure& measure)
{
    for (const Bound& bound : bounds()) {
        // A count equal to its limit passes: 10,000 annotations are accepted and 10,001 are not.
        if (valueOf(measure, bound) > bound.most)
            return bound.limit;
    }
    return std::nullopt;
}

std::optional<DocumentBounds::Limit> DocumentBounds::grownOver(const Measure& before, const Measure& after)
{
    for (const Bound& bound : bounds()) {
        const qint64 value = valueOf(after, bound);
        // Each limit is judged by itself. Going from 199,990 to 200,010 points is refused, while
        // going from 200,010 to 200,005 passes although still over, so a document past a limit can
        // be cut down step by step. Fewer annotations do not make up for text that grows past its
        // own limit.
        if (value > bound.most && value > valueOf(before, bound))
            return bound.limit;
    }
    return std::nullopt;
}

// The locales are named outright, so the grouping of digits does not follow the system's regional
// settings.
QString DocumentBounds::countText(qint64 number)
{
    return Lang::pick(
        QLocale(QLocale::English).toString(number), QLocale(QLocale::Vietnamese).toString(number));
}

// The language is picked before the number goes in, so both wordings of a case must hold the same
// %1.
QString DocumentBounds::refusal(Limit limit)
{
    switch (limit) {
    case Limit::annotations:
        return Lang::pick(QStringLiteral("more than %1 annotations."), QStringLiteral("hơn %1 chú thích."))
            .arg(countText(maxAnnotations));
    case Limit::images:
        return Lang::pick(QStringLiteral("more than %1 images."), QStringLiteral("hơn %1 ảnh."))
            .arg(countText(maxImages));
    case Limit::strokePoints:
        return Lang::pick(QStringLiteral("a drawing with more than %1 points."),
            QStringLiteral("một nét vẽ có hơn %1 điểm."))
            .arg(countText(maxStrokePoints));
    case Limit::points:
        return Lang::pick(QStringLiteral("drawings with more than %1 points in all."),
            QStringLiteral("các nét vẽ có tổng cộng hơn %1 điểm."))
            .arg(countText(maxPoints));
    case Limit::textLength:
        return Lang::pick(QStringLiteral("a text longer than %1 characters."),
            QStringLiteral("một đoạn chữ dài hơn %1 ký tự."))
            .arg(countText(maxTextLength));
    case Limit::text:
        return Lang::pick(QStringLiteral("texts of more than %1 characters in all."),
            QStringLiteral("các đoạn chữ có tổng cộng hơn %1 ký tự."))
            .arg(countText(maxText));
    // Leaves the switch for the return below it, which also gives a value outside the enum a text.
    case Limit::imageBytes:
        break;
    }
    return Lang::pick(QStringLiteral("its images need more than %1 MB of memory."),
        QStringLiteral("ảnh của nó cần hơn %1 MB bộ nhớ."))
        .arg(maxImageMegabytes);
}

// The numbers come from the same constants as the table, so changing a limit changes its messages
// with it.
QString DocumentBounds::heldAtMost(Limit limit)
{
    switch (limit) {
    case Limit::annotations:
        return Lang::pick(QStringLiteral("A document holds at most %1 annotations."),
            QStringLiteral("Một tài liệu chứa tối đa %1 chú thích."))
            .arg(countText(maxAnnotations));
    case Limit::images:
        return Lang::pick(QStringLiteral("A document holds at most %1 pasted images."),
            QStringLiteral("Một tài liệu chứa tối đa %1 ảnh dán vào."))
            .arg(countText(maxImages));
    case Limit::strokePoints:
        return Lang::pick(QStringLiteral("A drawing holds at most %1 points."),
            QStringLiteral("Một nét vẽ chứa tối đa %1 điểm."))
            .arg(countText(maxStrokePoints));
    case Limit::points:
        return Lang::pick(QStringLiteral("A document holds at most %1 points of drawing."),
            QStringLiteral("Một tài liệu chứa tối đa %1 điểm nét vẽ."))
            .arg(countText(maxPoints));
    case Limit::textLength:
        return Lang::pick(QStringLiteral("A text holds at most %1 characters."),
            QStringLiteral("Một đoạn chữ chứa tối đa %1 ký tự."))
            .arg(countText(maxTextLength));
    case Limit::text:
        return Lang::pick(QStringLiteral("A document holds at most %1 characters of text."),
            QStringLiteral("Một tài liệu chứa tối đa %1 ký tự chữ."))
            .arg(countText(maxText));
    case Limit::imageBytes:
        break;
    }
    // The megabyte constant is shown rather than the byte count derived from it; one megabyte here
    // is 1,048,576 bytes.
    return Lang::pick(QStringLiteral("A document's images hold at most %1 MB."),
        QStringLiteral("Ảnh của một tài liệu chiếm tối đa %1 MB."))
        .arg(maxImageMegabytes);
}
