#pragma once

#include "KivKit/Shot/Shot.h"
#include "KivKit/Shot/ShotContext.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// Where a remembered click lands in a captured step, and the step's first caption. Pure functions.
namespace StepsRules {

// A click older than this (seconds) belongs to no step.
inline constexpr double clickLifetime = 30.0;

// Whether a click `age` seconds old at `point` (global points, top left) belongs to a capture of
// `source`: strictly younger than the lifetime, and inside the rectangle with its right and bottom
// edges outside.
bool clickFits(const QRectF& source, const QPointF& point, double age);

// The click in the shot image's pixels (top left), clamped to the image. A window capture that keeps
// its transparent shadow margins centres the window across and puts it at 35 % down the margin.
QPointF clickInImage(const Shot& shot, const QRectF& source, const QPointF& point);

// The application and window title, each when present and not empty, joined by " › ".
QString caption(const ShotContext& context);

} // namespace StepsRules
