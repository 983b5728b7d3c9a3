#pragma once

#include <QColor>
#include <QImage>

class QWidget;

// Looking at drawn menu pieces: a widget rendered on a transparent ground, and colours compared
// with a little room for antialiasing.
namespace MenuLook {

QImage render(QWidget* widget);
bool near(const QColor& a, const QColor& b, int tolerance = 6);

} // namespace MenuLook
