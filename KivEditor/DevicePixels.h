#pragma once

#include <QTransform>

class QPainter;

// The pixels of the device a painter draws on, as a drawing that lays down pixels one to one
// (a shadow's bitmap, a picture of an annotation) needs them.
namespace DevicePixels {

// Device pixels per logical pixel of the painter's device, as the painter scales by it.
double ratio(const QPainter& painter);

// From the painter's coordinates to its device's pixels. Unlike QPainter::deviceTransform(), it
// leaves out where a widget lies in its window: a widget painted into its window's buffer is
// shifted there by the painter underneath every transform, so a position that held that shift
// and was drawn again under a transform of our own was shifted twice.
QTransform transform(const QPainter& painter);

} // namespace DevicePixels
