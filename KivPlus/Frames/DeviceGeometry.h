#pragma once

#include "KivPlus/Frames/DeviceKind.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// The measures of one vector-drawn device around a screen of a given size, and its drawing. All
// lengths are screen units: pixels of the screenshot as the composer scaled it. y grows downward.
struct DeviceGeometry {
    DeviceKind kind = DeviceKind::phone61;
    QSizeF screen;
    QSizeF body; // the device occupies (0, 0, body)
    QRectF glass; // where the screenshot goes
    double glassRadius = 0;
    double bodyRadius = 0; // laptop: of the lid; browser: of the window
    double lidHeight = 0; // laptop only
    double chrome = 0; // browser only: the tool bar above the page

    DeviceGeometry() = default;
    DeviceGeometry(DeviceKind kind, QSizeF screen);

    // Paints the device holding `image` with its top-left corner at (x, y), `scale` output units per
    // screen unit; `url` is shown in a browser's address bar. The painter's state is kept.
    void draw(QPainter& painter, const QImage& image, const std::optional<QString>& url, double x, double y,
        double scale) const;

    // What the browser's address bar shows for `url`: its host when it has one, else all of it.
    static QString addressText(const QString& url);

private:
    void drawPhoneLike(QPainter& painter, const QImage& image, double scale) const;
    void drawLaptop(QPainter& painter, const QImage& image, double scale) const;
    void drawBrowser(
        QPainter& painter, const QImage& image, const std::optional<QString>& url, double scale) const;
    void drawScreen(QPainter& painter, const QImage& image) const;
    void drawSideButtons(QPainter& painter, const QRectF& bodyRect, double m) const;
};
