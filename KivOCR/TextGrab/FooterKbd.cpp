/*
 * Paints a fixed text on a small rounded ground, sized from the text's own font metrics.
 */
#include "KivOCR/TextGrab/FooterKbd.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QPainter>
#include <QPainterPath>

FooterKbd::FooterKbd(const QString& text, QWidget* parent)
    : QWidget(parent)
    , keys(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FooterKbd::sizeHint() const
{
    const QFontMetrics metrics(Theme::nsMonoFont(11, Theme::Weight::medium));
    // Leaves 6 pixels on each side and 1 above and below. The font must be the one paintEvent
    // sets, or the centred text could outgrow the chip.
    return { metrics.horizontalAdvance(keys) + 12, metrics.height() + 2 };
}

void FooterKbd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(path, Ed::line().resolve(this));
    painter.setPen(Ed::text().resolve(this));
    painter.setFont(Theme::nsMonoFont(11, Theme::Weight::medium));
    painter.drawText(rect(), Qt::AlignCenter, keys);
}
