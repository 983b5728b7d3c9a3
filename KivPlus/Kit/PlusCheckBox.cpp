/*
 * Replaces the drawing, size hint and click area of QCheckBox, while the toggling and the checked
 * state stay Qt's. The box and gap constants tie the size hint to the painting, so the label
 * starts where the hint assumed.
 */
#include "KivPlus/Kit/PlusCheckBox.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusChipStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace PlusCheckBoxLocal {

constexpr int box = 14;
constexpr int gap = 6;

} // namespace PlusCheckBoxLocal

PlusCheckBox::PlusCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize PlusCheckBox::sizeHint() const
{
    using namespace PlusCheckBoxLocal;
    const QFontMetrics metrics(font());
    // A label 50 wide in a font 15 high gives 14 + 6 + 50 + 1 = 71 by 18.
    return { box + gap + metrics.horizontalAdvance(text()) + 1, std::max(box + 4, metrics.height()) };
}

bool PlusCheckBox::hitButton(const QPoint& position) const
{
    // Qt's own test follows the desktop style's layout, which does not know where this class
    // paints its box and label.
    return rect().contains(position);
}

void PlusCheckBox::paintEvent(QPaintEvent*)
{
    using namespace PlusCheckBoxLocal;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(PlusChipStyle::opacity(isEnabled(), isDown()));
    const QColor muted = Ed::textMuted().resolve(this);
    // In a widget 18 high the top is (18 - 14) / 2 + 0.5 = 2.5 and the side 13, so the 1-wide
    // outline spans 14 units.
    const QRectF square(0.5, (height() - box) / 2.0 + 0.5, box - 1, box - 1);
    QPainterPath shape;
    shape.addRoundedRect(square, 3.5, 3.5);
    if (isChecked()) {
        painter.fillPath(shape, Theme::accent());
        QPainterPath tick;
        // The offsets are fixed for a side of 13 and need adjusting if the box size changes.
        tick.moveTo(square.left() + 3, square.center().y());
        tick.lineTo(square.left() + 5.6, square.bottom() - 3.4);
        tick.lineTo(square.right() - 2.8, square.top() + 3.4);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    } else {
        painter.fillPath(shape, Ed::background().resolve(this));
        painter.setPen(QPen(muted, 1));
        painter.drawPath(shape);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(square.adjusted(-1.5, -1.5, 1.5, 1.5), 4.5, 4.5);
    }
    painter.setFont(font());
    painter.setPen(muted);
    painter.drawText(
        QRectF(box + gap, 0, width() - box - gap, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
