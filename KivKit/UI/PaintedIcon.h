#pragma once

#include <QIcon>
#include <QPainter>
#include <QRect>

#include <functional>

namespace PaintedIcon {

using Painter = std::function<void(QPainter& painter, const QRect& rect)>;

// An icon drawn whenever it is asked for, at the size asked, so it stays sharp at any tray or
// menu size and picks up the appearance of the moment it is drawn.
QIcon make(Painter paint);

} // namespace PaintedIcon
