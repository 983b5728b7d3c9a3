#pragma once

#include "KivFloat/RGBColor.h"

#include <QImage>
#include <QObject>
#include <QPointF>

#include <optional>

// What the inspector's colour readout shows: the pixel under the pointer, the text colour that
// contrast is judged for, the loupe around the pointer and whether it shows. One model serves
// every inspector window and outlives the sessions (the text colour and the loupe switch persist).
// Main thread.
class ColorHUDModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    RGBColor color() const { return pickedColor; }
    RGBColor textColor() const { return judgedText; }
    const std::optional<QImage>& loupe() const { return loupeImage; }
    // The picked pixel in frozen-image pixels, and that screen's pixels per point.
    QPointF point() const { return pickedPoint; }
    double scale() const { return pixelsPerPoint; }
    bool showLoupe() const { return loupeShown; }

    // What a pointer move writes, all at once.
    void setPick(const RGBColor& color, std::optional<QImage> loupe, const QPointF& point, double scale);
    void setTextColor(const RGBColor& color);
    void setShowLoupe(bool show);

    // #14213D, the kit's ink.
    static RGBColor defaultTextColor() { return RGBColor::fromBytes(20, 33, 61); }

signals:
    void changed();

private:
    RGBColor pickedColor = RGBColor::white();
    RGBColor judgedText = defaultTextColor();
    std::optional<QImage> loupeImage;
    QPointF pickedPoint;
    double pixelsPerPoint = 2;
    bool loupeShown = false;
};
