/*
 * Draws an input's rounded frame and, in the same pass, hands matching colours to the inner
 * editor's palette.
 */
#include "KivPlus/Kit/PlusFieldFrame.h"

#include "KivKit/UI/EditorTokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace PlusFieldFrame {

void paint(QWidget& field, QWidget& edit)
{
    QPainter painter(&field);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(field.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, Ed::background().resolve(&field));
    painter.setPen(QPen(Ed::line().resolve(&field), 1));
    painter.drawPath(shape);
    // Set only on a change: a new palette repaints the editor.
    QPalette palette = edit.palette();
    const QColor text = Ed::text().resolve(&field);
    // The text colour stands for the whole scheme: the base and placeholder are refreshed along
    // with it, so a change in the placeholder colour alone is not noticed.
    if (palette.color(QPalette::Text) != text) {
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::PlaceholderText, Ed::textMuted().resolve(&field));
        edit.setPalette(palette);
    }
}

} // namespace PlusFieldFrame
