/*
 * Turns a selection and its scale into the overlay's label texts. Points are multiplied by the
 * scale first and rounded after, so a side of 50.5 points at factor 2 reads 51 points and 101
 * pixels, not 102.
 */
#include "KivCapture/OverlayView/OverlayLabels.h"

#include "KivKit/Language/Lang.h"
#include "Platform/Numbers.h"

#include <cmath>

namespace OverlayLabelsLocal {

QString whole(double value)
{
    return QString::number(static_cast<long long>(std::round(value)));
}

QString size(double width, double height)
{
    return whole(width) + QStringLiteral(" × ") + whole(height);
}

} // namespace OverlayLabelsLocal

using namespace OverlayLabelsLocal;

namespace OverlayLabels {

QList<Run> sizeReadout(const QRectF& s, double f)
{
    QList<Run> runs { { size(s.width(), s.height()) } };
    // At one pixel per point both sizes would be equal, so a single one is shown.
    if (f == 1) {
        runs.append({ QStringLiteral(" px"), true });
        return runs;
    }
    // A whole factor is printed without decimals, as in "@2x"; others go through Numbers::format.
    const QString scale
        = f == std::floor(f) ? QString::number(static_cast<long long>(f)) : Numbers::format(f, 1);
    runs.append({ QStringLiteral(" "), true, true });
    runs.append({ QStringLiteral("·"), true });
    runs.append({ QStringLiteral(" "), true, true });
    runs.append({ size(s.width() * f, s.height() * f) + QStringLiteral(" px @") + scale + QStringLiteral("x"),
        true });
    return runs;
}

QString plainText(const QList<Run>& runs)
{
    QString text;
    for (const Run& run : runs)
        text += run.text;
    return text;
}

QString textInfo(const QRectF& s, double f, int lines, const QString& languageTag)
{
    // Only English has a singular here, and zero takes the plural.
    const QString unit
        = Lang::pick(lines == 1 ? QStringLiteral("line") : QStringLiteral("lines"), QStringLiteral("dòng"));
    return size(s.width() * f, s.height() * f) + QStringLiteral(" · ") + QString::number(lines)
        + QStringLiteral(" ") + unit + QStringLiteral(" · ") + languageTag;
}

} // namespace OverlayLabels
