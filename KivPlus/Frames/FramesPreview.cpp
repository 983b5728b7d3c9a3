/*
 * Paints the preview image and its size label over the dotted backdrop. display() only stores the
 * two and asks for a repaint; paintEvent() works out all positions from the widget's current size,
 * so resizing needs no extra code.
 */
#include "KivPlus/Frames/FramesPreview.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

FramesPreview::FramesPreview(QWidget* parent)
    : DotGrid(parent)
{ }

void FramesPreview::display(const QImage& shown, const QString& text)
{
    image = shown;
    size = text;
    update();
}

void FramesPreview::paintEvent(QPaintEvent* event)
{
    // The backdrop comes first, as everything after it is painted on top.
    DotGrid::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image.isNull()) {
        const QRectF room = QRectF(rect()).adjusted(32, 32, -32, -32);
        // The smaller ratio keeps the whole image visible, and may enlarge it. A room of 400 × 600
        // and an image of 500 × 1000 give k = 0.6, so 300 × 600.
        const double k = std::min(room.width() / image.width(), room.height() / image.height());
        // In a widget under 64 points the padding leaves no room and k is not positive.
        if (k > 0) {
            const QSizeF shown(image.width() * k, image.height() * k);
            const QRectF target(room.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
            QPainterPath clip;
            clip.addRoundedRect(target, 10, 10);
            // Without the restore the rounded clip would also cut the size label.
            painter.save();
            painter.setClipPath(clip);
            painter.drawImage(target, image);
            painter.restore();
        }
    }
    if (size.isEmpty())
        return;
    // Light text on ink reads in both appearances.
    const QFont font = Theme::nsMonoFont(11, Theme::Weight::medium);
    const QSizeF text = QFontMetricsF(font).size(Qt::TextSingleLine, size);
    // Leaves 14 points to the right edge and 7 on each side of the text. In a width of 300, a text
    // of 80 starts its label at 192 and ends it at 286.
    const QRectF label(width() - 14 - text.width() - 14, 14, text.width() + 14, text.height() + 6);
    QPainterPath shape;
    shape.addRoundedRect(label, 5, 5);
    painter.fillPath(shape, Theme::ink());
    painter.setFont(font);
    painter.setPen(Theme::snow());
    painter.drawText(label, Qt::AlignCenter, size);
}
