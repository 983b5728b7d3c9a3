#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <variant>

// Stateless image helpers shared by every module: encoding with resolution metadata, decoding of
// files and data from outside, shrinking, flattening onto white and the photo-like test.
// Every function may be called from any thread.
namespace ImageCodec {

// Decoded images are bounded, because files and clipboard data come from outside: a longer side
// than this, or a picture that needs more memory than the limit, fails cleanly as "no image".
// The side limit leaves room for the longest scrolling capture (200,000 px).
inline constexpr int maxDecodeSide = 262144;
inline constexpr int maxDecodeMegabytes = 1024;

// PNG with both resolutions set to `dpi` (the pHYs chunk, in dots per metre).
std::optional<QByteArray> pngData(const QImage& image, double dpi);

// JPEG of the image flattened onto white; `quality` is 0…1, both resolutions set to `dpi`.
std::optional<QByteArray> jpegData(const QImage& image, double quality, double dpi);

// The image with its transparency composited onto white; the image itself when it has no alpha
// channel or cannot be redrawn.
QImage flattened(const QImage& image);

// The first image of a file or of data; none when it cannot be opened, holds no image or is
// larger than the decode limits.
std::optional<QImage> decodeFile(const QString& path);
std::optional<QImage> decodeData(const QByteArray& data);

// Tighter bounds for images that arrive unasked (the clipboard, a link): room for the largest
// real screen shot, not for a picture built to exhaust memory.
struct Limits {
    int maxSide = 16384;
    int maxMegabytes = 256;
};
enum class DecodeFailure { notAnImage, tooLarge };
// The first image of a file or of data within the limits, or why there is none. `file` wins
// when not empty.
std::variant<QImage, DecodeFailure> decodeBounded(const QByteArray& data, const QString& file, Limits limits);

// The image redrawn at 1/`factor` of its size (each side truncated, at least 1); the image itself
// when the factor is not a positive number or the smaller bitmap cannot be made.
QImage downscale(const QImage& image, double factor);

// Whether the image looks like a photograph rather than a screen of flat colours.
bool isPhotoLike(const QImage& image);

// Whether any pixel is less than fully opaque. An alpha channel alone is not enough: screen grabs
// and many PNG files carry one that is opaque everywhere.
bool hasTransparency(const QImage& image);

} // namespace ImageCodec
