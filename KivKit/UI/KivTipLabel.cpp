/*
 * Measures and paints one row: the text after a side margin, then a chip if there is a key. The
 * constructor fixes the widget's size from sizeHint(), which takes the chip's width from
 * chipRect(); paintEvent() draws into that same rectangle, so layout and painting agree. Text and
 * key stay as constructed.
 */
#include "KivKit/UI/KivTipLabel.h"

#include "KivKit/UI/KitText.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double rowHeight = 26;
constexpr double sidePadding = 9;
constexpr double itemSpacing = 7;
constexpr double chipHeight = 17;
constexpr double chipMinWidth = 18;
constexpr double chipPadding = 5;

QFont textFont()
{
    return Theme::nsUIFont(12, Theme::Weight::medium);
}

QFont keyFont()
{
    return Theme::nsMonoFont(11, Theme::Weight::semibold);
}

QColor white(double alpha)
{
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

KivTipLabel::KivTipLabel(const QString& text, const std::optional<QString>& key, QWidget* parent)
    : QWidget(parent)
    , labelText(text)
    , keyText(key)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

QRectF KivTipLabel::chipRect() const
{
    if (!hasChip())
        return {};
    const double textWidth = KitText::singleLineWidth(labelText, textFont());
    // A key 6 wide would need 6 + 10 = 16 and gets the minimum of 18; one 30 wide gets 40.
    const double chipWidth
        = std::max(chipMinWidth, KitText::singleLineWidth(*keyText, keyFont()) + 2 * chipPadding);
    return { sidePadding + textWidth + itemSpacing, (rowHeight - chipHeight) / 2, chipWidth, chipHeight };
}

QSize KivTipLabel::sizeHint() const
{
    double width = KitText::singleLineWidth(labelText, textFont()) + 2 * sidePadding;
    if (hasChip())
        width += itemSpacing + chipRect().width();
    // Rounded up, since dropping the fraction could clip the end of the row. A text 40.2 wide
    // without a chip gives 58.2, hence 59.
    return { static_cast<int>(std::ceil(width)), static_cast<int>(rowHeight) };
}

void KivTipLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    // The half-pixel inset keeps the one-pixel outline, which is centred on the path, wholly
    // inside the widget.
    ground.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    painter.fillPath(ground, Theme::ink());
    painter.strokePath(ground, QPen(white(0.12), 1));

    const QFontMetricsF metrics(textFont());
    painter.setFont(textFont());
    painter.setPen(Qt::white);
    // Drawing at a point takes the baseline, not the top: a font 16 high with ascent 12 gives 5 +
    // 12 = 17.
    const double baseline = (rowHeight - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(sidePadding, baseline), labelText);

    if (hasChip()) {
        const QRectF chip = chipRect();
        QPainterPath chipShape;
        chipShape.addRoundedRect(chip, 4, 4);
        painter.fillPath(chipShape, white(0.16));
        painter.setFont(keyFont());
        painter.setPen(white(0.8));
        painter.drawText(chip, Qt::AlignCenter | Qt::TextSingleLine, *keyText);
    }
}
