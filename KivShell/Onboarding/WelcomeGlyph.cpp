/*
 * Draws each symbol from coordinates on a 24-unit grid scaled to the caller's frame. The static
 * paint does the work for the widget and for other painters alike. Filled symbols go through an
 * off-screen layer, because their mark is a hole and not a second colour; the others are stroked
 * straight onto the painter.
 */
#include "KivShell/Onboarding/WelcomeGlyph.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace WelcomeGlyphLocal {

QPainterPath checkPath()
{
    QPainterPath path;
    path.moveTo(6, 12.5);
    path.lineTo(10.2, 16.5);
    path.lineTo(18, 7.5);
    return path;
}

// Four separate corners between 3 and 21 on the grid, each with arms 5 long. Each moveTo lifts the
// pen, so the corners stay unconnected.
QPainterPath brackets()
{
    QPainterPath path;
    const double a = 3, b = 21, l = 5;
    path.moveTo(a, a + l), path.lineTo(a, a), path.lineTo(a + l, a);
    path.moveTo(b - l, a), path.lineTo(b, a), path.lineTo(b, a + l);
    path.moveTo(b, b - l), path.lineTo(b, b), path.lineTo(b - l, b);
    path.moveTo(a + l, b), path.lineTo(a, b), path.lineTo(a, b - l);
    return path;
}

QPen pen(const QColor& color, double width)
{
    QPen line(color, width);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    return line;
}

// Draws a filled shape with a mark cut out of it (the mark shows what lies beneath).
void knockOut(QPainter& painter, const QRectF& frame, const QColor& color,
    const std::function<void(QPainter&)>& fill, const std::function<void(QPainter&)>& mark)
{
    // The layer is made in device pixels so that it stays sharp on scaled screens: a frame of 16
    // at a ratio of 1.5 gives 24 pixels.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(int(std::ceil(frame.width() * ratio)), int(std::ceil(frame.height() * ratio)));
    // A frame without width or height draws nothing; a painter could not be opened on an empty
    // image.
    if (pixels.isEmpty())
        return;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so it must be emptied before anything is blended into
    // it.
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        // The layer's pixel ratio is applied by the painter already, so this only maps the grid to
        // logical units: in a frame of 16 one unit is 2/3.
        p.scale(frame.width() / 24.0, frame.height() / 24.0);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        fill(p);
        // Clear mode erases wherever the mark is drawn, whatever its colour. On the target painter
        // it would erase the background too, hence the separate layer.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        mark(p);
    }
    painter.drawImage(frame.topLeft(), layer);
}

} // namespace WelcomeGlyphLocal

WelcomeGlyph::WelcomeGlyph(Kind kind, double size, std::function<QColor()> colorOf, QWidget* parent)
    : QWidget(parent)
    , glyph(kind)
    , side(size)
    , color(std::move(colorOf))
{
    // The widget takes whole pixels, so a side of 15.5 gives 16, while paintEvent still draws at
    // exactly 15.5 from the top left corner.
    setFixedSize(sizeHint());
    // Clicks on the glyph go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize WelcomeGlyph::sizeHint() const
{
    const int length = int(std::ceil(side));
    return { length, length };
}

void WelcomeGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, glyph, QRectF(QPointF(0, 0), QSizeF(side, side)), color ? color() : QColor(Qt::black));
}

void WelcomeGlyph::paint(
    QPainter& painter, Kind kind, const QRectF& frame, const QColor& color, double weight)
{
    using namespace WelcomeGlyphLocal;
    // The caller's pen, brush, transform and hints come back at restore, so each way out of this
    // method has to call it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // At the default weight of 1.3 the stroke is 2.34 grid units, and it scales with the frame.
    const double stroke = 1.8 * weight;
    switch (kind) {
    case Kind::checkmarkCircleFill:
        knockOut(
            painter, frame, color, [](QPainter& p) { p.drawEllipse(QPointF(12, 12), 10.5, 10.5); },
            [stroke](QPainter& p) {
                p.setPen(pen(Qt::black, stroke * 1.1));
                p.setBrush(Qt::NoBrush);
                p.drawPath(checkPath());
            });
        painter.restore();
        return;
    case Kind::exclamationTriangleFill:
        knockOut(
            painter, frame, color,
            [](QPainter& p) {
                QPainterPath triangle;
                triangle.moveTo(12, 2.5);
                triangle.lineTo(22.5, 21);
                triangle.lineTo(1.5, 21);
                triangle.closeSubpath();
                // Outlining the triangle in its own fill colour rounds its corners and grows it by
                // 1.25 on each side, which still stays inside the 24 units.
                p.setPen(pen(p.brush().color(), 2.5));
                p.drawPath(triangle);
            },
            [](QPainter& p) {
                p.setPen(pen(Qt::black, 2.4));
                p.drawLine(QPointF(12, 9), QPointF(12, 14));
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                p.drawEllipse(QPointF(12, 17.6), 1.4, 1.4);
            });
        painter.restore();
        return;
    default:
        break;
    }
    // Only the stroked kinds get here. From now on coordinates are grid units, so the pen width
    // scales too.
    painter.translate(frame.topLeft());
    painter.scale(frame.width() / 24.0, frame.height() / 24.0);
    painter.setPen(pen(color, stroke));
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case Kind::checkmark:
        painter.drawPath(checkPath());
        break;
    case Kind::arrowRight: {
        painter.drawLine(QPointF(4, 12), QPointF(20, 12));
        QPainterPath head;
        head.moveTo(13.5, 5.5);
        head.lineTo(20, 12);
        head.lineTo(13.5, 18.5);
        painter.drawPath(head);
        break;
    }
    case Kind::cameraViewfinder:
        painter.drawPath(brackets());
        painter.drawRoundedRect(QRectF(7, 9, 10, 7.5), 1.6, 1.6);
        painter.drawLine(QPointF(10, 9), QPointF(11, 7.5));
        painter.drawLine(QPointF(11, 7.5), QPointF(13, 7.5));
        painter.drawLine(QPointF(13, 7.5), QPointF(14, 9));
        painter.drawEllipse(QPointF(12, 12.75), 2, 2);
        break;
    case Kind::lockLaptop:
        painter.drawRoundedRect(QRectF(4, 5, 16, 11), 1.5, 1.5);
        painter.drawLine(QPointF(2, 19), QPointF(22, 19));
        painter.drawRoundedRect(QRectF(9.5, 10, 5, 4), 0.8, 0.8);
        // Angles of drawArc are sixteenths of a degree: 180 * 16 from 0 is the upper half of the
        // ellipse, whose ends at y 9.7 meet the box that begins at 10.
        painter.drawArc(QRectF(10.3, 7.4, 3.4, 4.6), 0, 180 * 16);
        break;
    case Kind::textViewfinder:
        painter.drawPath(brackets());
        painter.drawLine(QPointF(8, 9), QPointF(16, 9));
        painter.drawLine(QPointF(8, 12), QPointF(16, 12));
        painter.drawLine(QPointF(8, 15), QPointF(13, 15));
        break;
    case Kind::cloudSlash: {
        QPainterPath cloud;
        cloud.moveTo(7, 18);
        // Negative sweeps run clockwise: up the left side, over the top, then down the right side
        // to (18, 18). arcTo joins each arc to the last by a line, and closing the path draws the
        // flat base.
        cloud.arcTo(QRectF(2.5, 10.5, 8, 7.5), 270, -180);
        cloud.arcTo(QRectF(6.5, 5, 10, 10), 160, -150);
        cloud.arcTo(QRectF(14, 9.5, 8, 8.5), 90, -180);
        cloud.closeSubpath();
        painter.drawPath(cloud);
        painter.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        break;
    }
    default:
        break;
    }
    painter.restore();
}
