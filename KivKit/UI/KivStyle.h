#pragma once

#include <QProxyStyle>

// The desktop's widget style with the few marks it draws too faintly on the kit's dark palettes:
// the style takes the edge of a check box or radio button from a darkened window colour, which on
// a dark window is darker still and leaves an unticked box without an edge to be seen by.
class KivStyle : public QProxyStyle {
public:
    // Wraps `base` (owned from then on); none: the desktop's default style.
    explicit KivStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};
