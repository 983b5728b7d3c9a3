#include "KivEditor/EditorChrome/ReadoutButton.h"

#include "KivKit/EditorTokens.h"
#include "KivKit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ReadoutButtonLocal {

QFont valueFont()
{
    return Theme::mono(13, Theme::Weight::medium);
}
QFont captionFont()
{
    return Theme::ui(11, Theme::Weight::regular);
}

} // namespace ReadoutButtonLocal

ReadoutButton::ReadoutButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ReadoutButton::setTexts(const QString& value, const QString& caption)
{
    if (value == valueText && caption == captionText)
        return;
    const QSize before = sizeHint();
    valueText = value;
    captionText = caption;
    if (sizeHint() != before)
        updateGeometry();
    update();
}

QSize ReadoutButton::sizeHint() const
{
    const double width = std::max(QFontMetricsF(ReadoutButtonLocal::valueFont()).horizontalAdvance(valueText),
        QFontMetricsF(ReadoutButtonLocal::captionFont()).horizontalAdvance(captionText));
    return { int(std::ceil(width)) + 16, 34 };
}

void ReadoutButton::paintEvent(QPaintEvent*)
{
    using namespace ReadoutButtonLocal;
    QPainter painter(this);
    const QFontMetricsF valueMetrics(valueFont());
    const QFontMetricsF captionMetrics(captionFont());
    const double total = valueMetrics.height() + 1 + captionMetrics.height();
    double y = (height() - total) / 2;
    const double width = this->width() - 16;
    painter.setFont(valueFont());
    painter.setPen(Ed::text().resolve(this));
    painter.drawText(QRectF(8, y, width, valueMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        valueMetrics.elidedText(valueText, Qt::ElideRight, width));
    y += valueMetrics.height() + 1;
    painter.setFont(captionFont());
    painter.setPen(Ed::textMuted().resolve(this));
    painter.drawText(QRectF(8, y, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        captionMetrics.elidedText(captionText, Qt::ElideRight, width));
}
