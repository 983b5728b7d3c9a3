#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The number texts of the inspector's readouts and measurement labels, in the C locale. The
// unit follows the "measure.usePixels" setting, read at each call; the overloads with
// `pixelsPreferred` take it as given.

// A whole number when within 0.05 of one ("12"), else one decimal ("12.3").
QString readoutNumber(double value);
// A position: pixels as a whole number, or points (pixels / scale).
QString readoutCoordinate(double pixels, double scale);
QString readoutCoordinate(double pixels, double scale, bool pixelsPreferred);
// A length: "12.5 pt · 25 px" (the preferred unit first); at scale 1 the preferred unit alone.
QString readoutLength(int pixels, double scale);
QString readoutLength(int pixels, double scale, bool pixelsPreferred);
// A size: "640 × 480 px" or "320 × 240 pt".
QString readoutSize(int width, int height, double scale);
QString readoutSize(int width, int height, double scale, bool pixelsPreferred);

// The 21 × 13 pixels around (x, y) of the image, the picked pixel at column 10, row 6; pixels
// outside the image are black. None when the area lies wholly outside the image.
std::optional<QImage> loupeImage(const QImage& image, int x, int y);
