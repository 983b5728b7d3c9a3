#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QString>

#include <optional>

// Two coordinate systems meet in capture code, both in points:
// - top-left coordinates: the desktop's global coordinates as Qt and the X server give them
//   (origin at the top-left of the primary screen in the usual layouts, y grows downwards). Shot
//   source rectangles, window frames, the stored last areas and the overlay's pointer use them.
// - bottom-left coordinates: origin at the bottom-left of the primary screen, y grows upwards.
//   `ScreenTarget::frame` keeps them for code that thinks in that system.
// flipCoordinates is the one conversion between them, the same in both directions.

// The height of the primary screen's frame (the first entry of ScreenTarget::all's order); the
// height of the whole desktop when there is no screen at all. Read anew on every call. Main thread.
double primaryScreenHeight();

// (x, y) becomes (x, height − y); a rectangle (minX, height − maxY, width, height).
QPointF flipCoordinates(const QPointF& point, double primaryHeight);
QRectF flipCoordinates(const QRectF& rect, double primaryHeight);
// The same with primaryScreenHeight(). Main thread.
QPointF flipCoordinates(const QPointF& point);
QRectF flipCoordinates(const QRectF& rect);

// The name of the colour space every screen is treated as.
inline const QString kColorSpaceSRGB = QStringLiteral("sRGB");

// One screen of a capture together with its still image.
struct ScreenTarget {
    QPointer<QScreen> screen;
    quint32 displayID = 0; // the screen's RandR monitor (ScreenGrabber::displayID)
    QRectF frame; // bottom-left coordinates
    QRectF cgFrame; // the same rectangle in top-left coordinates
    double scale = 1; // pixels per point, never below 1
    QString colorSpaceName = kColorSpaceSRGB;
    // The whole display as it was when the capture began; empty until the freeze fills it.
    std::optional<QImage> frozen;

    // One target per screen: the primary screen first, then the others in Qt's order. Main thread.
    static QList<ScreenTarget> all();
    // The target of one screen, built as all() builds each entry. Main thread.
    static ScreenTarget forScreen(QScreen* screen);
    // A target from its parts; `geometry` in top-left coordinates. Pure.
    static ScreenTarget make(QScreen* screen, quint32 displayID, const QRectF& geometry, double backingScale,
        double primaryHeight);
    // The target that holds the largest part of `rect` (top-left coordinates); the earlier one on
    // equal parts; none when no target holds any area of it. Pure.
    static std::optional<ScreenTarget> forRect(const QList<ScreenTarget>& targets, const QRectF& rect);
};
