/*
 * Draws a widget off screen into an image, and compares colours channel by channel.
 */
#include "MenuLookSupport.h"

#include <QWidget>

#include <cstdlib>

namespace MenuLook {

QImage render(QWidget* widget)
{
    widget->ensurePolished();
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; whatever the widget leaves undrawn must read as
    // transparent.
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace MenuLook
