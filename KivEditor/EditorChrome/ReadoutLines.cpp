/*
 * Measures and paints the two-line readout. Both jobs take their fonts from the same two helpers,
 * so a width measured here matches what is painted later; a change of font belongs in the helpers.
 */
#include "KivEditor/EditorChrome/ReadoutLines.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace ReadoutLinesLocal {

QFont valueFont()
{
    return Theme::mono(13, Theme::Weight::medium);
}
QFont captionFont()
{
    return Theme::ui(11, Theme::Weight::regular);
}

} // namespace ReadoutLinesLocal

double ReadoutLines::width(const QString& value, const QString& caption)
{
    return std::max(QFontMetricsF(ReadoutLinesLocal::valueFont()).horizontalAdvance(value),
        QFontMetricsF(ReadoutLinesLocal::captionFont()).horizontalAdvance(caption));
}

void ReadoutLines::paint(QPainter& painter, const QWidget& widget, double x, double width,
    const QString& value, const QString& caption)
{
    const QFont valueFont = ReadoutLinesLocal::valueFont();
    const QFont captionFont = ReadoutLinesLocal::captionFont();
    const QFontMetricsF valueMetrics(valueFont);
    const QFontMetricsF captionMetrics(captionFont);
    // Centres both lines with a gap of 1 between them. With a height of 34 and lines of 17 and 14,
    // the value starts at 1 and the caption at 19. In a widget too low for both, the start is
    // negative and the pair overflows equally at top and bottom.
    double y = (widget.height() - valueMetrics.height() - 1 - captionMetrics.height()) / 2;
    painter.setFont(valueFont);
    painter.setPen(Ed::text().resolve(&widget));
    painter.drawText(QRectF(x, y, width, valueMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        valueMetrics.elidedText(value, Qt::ElideRight, width));
    y += valueMetrics.height() + 1;
    painter.setFont(captionFont);
    painter.setPen(Ed::textMuted().resolve(&widget));
    painter.drawText(QRectF(x, y, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        captionMetrics.elidedText(caption, Qt::ElideRight, width));
}
