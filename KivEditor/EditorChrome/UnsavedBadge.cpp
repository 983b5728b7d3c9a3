/*
 * Paints a short fixed label centred on a tinted pill whose size is set once, in the constructor.
 */
#include "KivEditor/EditorChrome/UnsavedBadge.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

UnsavedBadge::UnsavedBadge(QWidget* parent)
    : QWidget(parent)
    , label(Lang::pick(QStringLiteral("unsaved"), QStringLiteral("chưa lưu")))
{
    setFont(Theme::ui(12, Theme::Weight::medium));
    // Comes after setFont, because sizeHint measures the label with the widget's font.
    setFixedSize(sizeHint());
}

QSize UnsavedBadge::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The extra leaves 7 px on the left and right and 2 px above and below the text.
    return { int(std::ceil(metrics.horizontalAdvance(label))) + 14, int(std::ceil(metrics.height())) + 4 };
}

void UnsavedBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 5, 5);
    QColor fill = Theme::sun();
    fill.setAlphaF(0.14);
    painter.fillPath(shape, fill);
    painter.setPen(Ed::warning().resolve(this));
    painter.drawText(rect(), Qt::AlignCenter, label);
}
