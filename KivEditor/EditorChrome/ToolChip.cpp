/*
 * Shows a title with a key cap child after it in a rounded frame. setTool does all the measuring:
 * it places the cap and fixes the chip's width, and paintEvent then reads the title's room back
 * from the cap's position.
 */
#include "KivEditor/EditorChrome/ToolChip.h"

#include "KivKit/UI/EdKbd.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

ToolChip::ToolChip(QWidget* parent)
    : QWidget(parent)
    , keyChip(new EdKbd(QString(), this))
{
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(Theme::ui(13, Theme::Weight::semibold));
}

void ToolChip::setTool(const QString& title, const QString& key, const QString& hint)
{
    if (title == titleText && key == keyChip->text())
        return;
    titleText = title;
    keyChip->setText(key);
    // The cap has to take its new size before its width and height are used below. A title 50 wide
    // puts it at 66; with a cap of 20 the chip becomes 96 wide.
    keyChip->adjustSize();
    setToolTip(hint);
    const int titleWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(titleText)));
    keyChip->move(10 + titleWidth + 6, (height() - keyChip->height()) / 2);
    setFixedWidth(10 + titleWidth + 6 + keyChip->width() + 10);
    update();
}

QString ToolChip::key() const
{
    return keyChip->text();
}

void ToolChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the 1 px stroke on whole pixels.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, Ed::background().resolve(this));
    painter.strokePath(shape, QPen(Ed::line().resolve(this), 1));
    painter.setPen(Ed::text().resolve(this));
    // Taking off the 10 px margin and the 6 px gap leaves exactly the title's measured width.
    painter.drawText(QRect(10, 0, keyChip->x() - 16, height()), Qt::AlignLeft | Qt::AlignVCenter, titleText);
}
