#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

// Reads a PNG file a band of rows at a time and hands each band to a conversion, so that a large
// shot becomes a smaller image (8-bit grey for the text index) without the whole decoded colour
// picture in memory at once: a 4K shot decoded whole takes 33 MB beside its grey copy.
//
// Each band is the image Qt's own reader would give for those rows (Format_RGB32, or
// Format_ARGB32 when the file has an alpha channel, with the file's ICC profile as its colour
// space), so a conversion applied band by band gives the very pixels it gives on the whole image.
// Only the files this program writes are read so: 8-bit RGB or RGBA, not interlaced, without a
// transparent colour or a gamma, chromaticities or sRGB chunk in place of a profile. For any other
// file the answer is none and the caller decodes the usual way.
namespace PngBandReader {

// Rows in one band.
constexpr int bandRows = 128;

// Turns one band into a Format_Grayscale8 image of the same size.
using BandToGrey = std::function<QImage(const QImage& band)>;

// The whole image as `toGrey` makes it band by band; none when the file is not one of the above,
// is larger than the decode limits, cannot be read, or a band's conversion fails.
std::optional<QImage> readGrey(const QString& path, const BandToGrey& toGrey);

} // namespace PngBandReader
