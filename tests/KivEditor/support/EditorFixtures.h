#pragma once

#include "KivEditor/EditorDocument.h"

#include <QColor>
#include <QImage>

#include <random>

namespace EditorFixtures {

// An opaque image of one colour (premultiplied ARGB, sRGB).
QImage solidImage(int width, int height, QColor color = QColor(40, 120, 200));
// A shot of that image.
ShotPtr makeShot(int width, int height, double scale = 1, bool hasAlpha = false);
EditorDocumentPtr makeDocument(int width, int height, double scale = 1, KitClock* clock = nullptr);

// An annotation of the kind with random values in every field a document edit may touch.
Annotation randomAnnotation(std::mt19937& random, AnnotationKind kind, QSizeF area);

// Rectangles and points equal to within 1e-9 in every coordinate.
void expectRect(const QRectF& actual, const QRectF& expected);
void expectPoint(const QPointF& actual, const QPointF& expected);

} // namespace EditorFixtures
