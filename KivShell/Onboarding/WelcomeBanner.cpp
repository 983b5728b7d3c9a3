/*
 * Measures and paints a glyph-and-text banner whose size follows from its text. The width of the
 * text column is settled first, and the size hint, the reported lines and the painting each lay
 * the text out again in that same width, so they agree with each other. The fixed size policy
 * makes a layout keep to the size hint, and painting centres the content in the height the widget
 * really has.
 */
#include "KivShell/Onboarding/WelcomeBanner.h"

#include "KivKit/UI/KitText.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

WelcomeBanner::WelcomeBanner(const QString& text, Style bannerStyle, QWidget* parent)
    : QWidget(parent)
    , label(text)
    , style(std::move(bannerStyle))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double WelcomeBanner::textWidth() const
{
    // With the default style this is 14 + 14 + 16 + 8 = 52, which leaves the text at most 420 - 52
    // = 368.
    const double chrome = style.padding.left() + style.padding.right() + style.glyphSize + style.spacing;
    // Rounded up with one to spare, so a fraction of a pixel cannot wrap a text that fits on one
    // line.
    const double natural = std::ceil(KitText::singleLineWidth(label, style.font)) + 1;
    // The floor of 1 keeps the width positive when the padding and glyph use up maxWidth.
    return std::min(natural, std::max(1.0, style.maxWidth - chrome));
}

QStringList WelcomeBanner::shownLines() const
{
    return KitText(label, style.font, textWidth(), style.maxLines).lines();
}

bool WelcomeBanner::isCut() const
{
    return KitText(label, style.font, textWidth(), style.maxLines).isTruncated();
}

QSize WelcomeBanner::sizeHint() const
{
    const KitText text(label, style.font, textWidth(), style.maxLines);
    const double width
        = style.padding.left() + style.glyphSize + style.spacing + textWidth() + style.padding.right();
    const double height
        = style.padding.top() + std::max(style.glyphSize, text.size().height()) + style.padding.bottom();
    return { int(std::ceil(width)), int(std::ceil(height)) };
}

void WelcomeBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the 1-wide outline lies on whole pixels and inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, style.radius, style.radius);
    if (style.fill)
        painter.fillPath(shape, style.fill(this));
    if (style.outline) {
        painter.setPen(QPen(style.outline(this), 1));
        painter.drawPath(shape);
    }
    const KitText text(label, style.font, textWidth(), style.maxLines);
    const double contentHeight = std::max(style.glyphSize, text.size().height());
    const double top = style.padding.top()
        + (height() - style.padding.top() - style.padding.bottom() - contentHeight) / 2.0;
    // A text lower than the glyph is centred on it: with a glyph of 16 and a text of 14 it starts
    // 1 below top.
    const double textTop = top + (contentHeight - text.size().height()) / 2.0;
    // The glyph sits by the first line.
    const double glyphTop = text.lines().size() > 1 ? textTop + (text.lineHeight() - style.glyphSize) / 2.0
                                                    : top + (contentHeight - style.glyphSize) / 2.0;
    const QRectF glyph(style.padding.left(), glyphTop, style.glyphSize, style.glyphSize);
    const QColor glyphColor = style.glyphColor ? style.glyphColor(this) : QColor(Qt::black);
    if (style.glyph) {
        WelcomeGlyph::paint(painter, *style.glyph, glyph, glyphColor);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(glyphColor);
        painter.drawEllipse(glyph);
    }
    text.draw(painter, QPointF(glyph.right() + style.spacing, textTop),
        style.textColor ? style.textColor(this) : QColor(Qt::black));
}
