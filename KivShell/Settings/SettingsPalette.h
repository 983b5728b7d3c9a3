#pragma once

#include "KivKit/UI/Theme.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

// The colour pairs of the settings window: each is the first colour in the dark scheme and the
// second otherwise (written fog/slate and so on where the window is described).
namespace SettingsPalette {

inline QColor fogSlate(bool dark)
{
    return dark ? Theme::fog() : Theme::slate();
}
inline QColor snowInk(bool dark)
{
    return dark ? Theme::snow() : Theme::ink();
}
inline QColor navyMist(bool dark)
{
    return dark ? Theme::navy() : Theme::mist();
}
inline QColor navyWhite(bool dark)
{
    return dark ? Theme::navy() : QColor(Qt::white);
}
inline QColor steelCloud(bool dark)
{
    return dark ? Theme::steel() : Theme::cloud();
}
inline QColor nightWhite(bool dark)
{
    return dark ? Theme::night() : QColor(Qt::white);
}

// A panel of the controls: `rect` with rounded corners of `radius`, filled, and outlined by a line
// 1 wide inside its edge.
inline void paintPanel(
    QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& outline)
{
    QPainterPath panel;
    panel.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.fillPath(panel, fill);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(panel);
}

// The page's own font (Inter 13 regular) and the other faces of the window.
inline QFont body()
{
    return Theme::nsUIFont(13, Theme::Weight::regular);
}

} // namespace SettingsPalette
