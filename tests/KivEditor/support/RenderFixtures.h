#pragma once

#include "KivEditor/Annotation.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <string>

// Annotations and images for renderer tests: every value fixed (seed included), so renders repeat.
namespace RenderFixtures {

Annotation annotation(AnnotationKind kind, const QRectF& rect = {}, const QList<QPointF>& points = {});
RGBA rgb(int red, int green, int blue, double alpha = 1);

// A light application window: title bar, side panel, rows of dark "text" strokes and two buttons.
QImage screen(int width, int height);
// A one-pixel black and white checkerboard with lines of fine red text-like strokes over it.
QImage fineCheckerboard(int width, int height);
QImage filled(int width, int height, QColor color);

// How many pixels of two same-sized images differ by more than `tolerance` in any channel.
int differingPixels(const QImage& a, const QImage& b, int tolerance);
// The first pixel where two renders differ, as "x,y"; empty when they are identical.
std::string firstDifference(const QImage& a, const QImage& b);

} // namespace RenderFixtures
