/*
 * Breaks a text into lines once, with QTextLayout, and keeps the resulting strings with the font's
 * measures. Size and drawing work from those alone, so a new text, font or width needs a new
 * object.
 */
#include "KivKit/UI/KitText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

KitText::KitText(const QString& text, const QFont& font, double width, int maxLines)
    : font(font)
{
    const QFontMetricsF metrics(font);
    lineSpacing = std::ceil(metrics.height());
    ascent = metrics.ascent();
    width = std::max(1.0, width);

    // Line feeds end lines, as they do in any label.
    QString shown = text;
    // One character replaces one, so positions in the layout's copy also hold in `text`, which the
    // lines are cut from.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line has no extent until its width is set; textLength below depends on this.
        line.setLineWidth(width);
        // With `maxLines` 3 this holds once two lines are stored.
        if (maxLines > 0 && shownLines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text and ends in an ellipsis if needed.
            const QString rest = text.mid(line.textStart()).simplified();
            const QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
            // Compared with the simplified rest, so collapsed spaces alone do not count as
            // truncation.
            truncated = elided != rest;
            shownLines.append(elided);
            break;
        }
        shownLines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    for (const QString& line : shownLines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
}

QSizeF KitText::size() const
{
    return { std::ceil(widest), lineSpacing * shownLines.size() };
}

void KitText::draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // drawText takes the baseline at this point, not the top of the line.
    double y = topLeft.y() + ascent;
    for (const QString& line : shownLines) {
        painter.drawText(QPointF(topLeft.x(), y), line);
        y += lineSpacing;
    }
    painter.restore();
}

double KitText::singleLineWidth(const QString& text, const QFont& font)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}
