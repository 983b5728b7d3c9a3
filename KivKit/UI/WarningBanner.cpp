/*
 * Paints a rounded, tinted strip with a warning sign at the left and wrapped text beside it, and
 * reports how tall that strip must be at a given width. Measuring and painting lay out the text
 * with the same font and width formula, so the reserved height fits the drawn lines; a change to
 * one must be made in the other.
 */
#include "KivKit/UI/WarningBanner.h"

#include "KivKit/UI/KitText.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double bannerPadding = 10;
constexpr double spacing = 8;

QFont textFont()
{
    return Theme::nsUIFont(13, Theme::Weight::regular);
}

// The sign is as tall as a line of the text around it.
double signSize()
{
    return std::round(QFontMetricsF(textFont()).height());
}

// A filled triangle with the exclamation mark cut out of it (the holes wind the other way).
SVGIcon warningSign()
{
    return SVGIcon::symbol(QStringLiteral("exclamationmark.triangle.fill"),
        { SVGPiece(QStringLiteral("M12 2.6Q13 2.6 13.6 3.6L22.6 19.4Q23.2 20.9 21.6 21H2.4Q0.8 20.9 1.4 "
                                  "19.4L10.4 3.6Q11 2.6 12 2.6Z"
                                  "M11 8.2V14.6H13V8.2Z"
                                  "M10.8 17.6a1.2 1.2 0 1 0 2.4 0a1.2 1.2 0 1 0 -2.4 0Z"),
            true, false) },
        signSize());
}

double textWidthFor(double totalWidth)
{
    // For a width of 360 and a sign of 16 this leaves 360 - 20 - 16 - 8 = 316 for the text.
    return totalWidth - 2 * bannerPadding - signSize() - spacing;
}

} // namespace

WarningBanner::WarningBanner(const QString& text, QWidget* parent)
    : QWidget(parent)
    , bannerText(text)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WarningBanner::setText(const QString& text)
{
    bannerText = text;
    // A new text may wrap onto a different number of lines, so the layout has to ask for the
    // height again; a repaint alone would keep the old one.
    updateGeometry();
    update();
}

int WarningBanner::heightForWidth(int width) const
{
    const KitText text(bannerText, textFont(), textWidthFor(width));
    // The sign sets the least height, so a short or empty text does not cut it off. Rounding up
    // keeps the last line whole: 47.2 + 20 becomes 68.
    return static_cast<int>(std::ceil(std::max(text.size().height(), signSize()) + 2 * bannerPadding));
}

QSize WarningBanner::sizeHint() const
{
    const int width = 360;
    return { width, heightForWidth(width) };
}

QSize WarningBanner::minimumSizeHint() const
{
    return { static_cast<int>(2 * bannerPadding + signSize() + spacing + 40),
        heightForWidth(width() > 0 ? width() : 360) };
}

void WarningBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the 1-pixel outline wholly inside the widget.
    shape.addRoundedRect(
        QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::Radius::medium, Theme::Radius::medium);
    QColor ground = Theme::sun();
    ground.setAlphaF(0.35f);
    painter.fillPath(shape, ground);
    painter.strokePath(shape, QPen(Theme::sun(), 1));

    const double sign = signSize();
    // Placed at the top padding, not centred, so the sign stays beside the first line when the
    // text wraps.
    warningSign().paint(painter, QRectF(bannerPadding, bannerPadding, sign, sign), Theme::ink());
    const KitText text(bannerText, textFont(), textWidthFor(width()));
    text.draw(painter, QPointF(bannerPadding + sign + spacing, bannerPadding), Theme::ink());
}
