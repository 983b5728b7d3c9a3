#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

// The image of a share link brought under the service's size cap: PNG, else JPEG of the image
// flattened onto white at falling qualities, else a JPEG of half the size. Any thread.
namespace ShareEncoding {

// 4,096 bytes less than 10 MiB, inclusive.
inline constexpr qsizetype cap = 10'481'664;

struct Encoded {
    QByteArray data;
    QString contentType; // "image/png" or "image/jpeg"
};

// The codecs the ladder uses (the image codec's own by default; tests bring encoders of known sizes).
struct Codecs {
    std::function<std::optional<QByteArray>(const QImage&, double dpi)> png;
    std::function<std::optional<QByteArray>(const QImage&, double quality, double dpi)> jpeg;
    std::function<QImage(const QImage&)> flatten;
    std::function<QImage(const QImage&, double factor)> downscale;
    static Codecs standard();
};

// Every encoding carries 72 × scale dots per inch. None when nothing fits under the cap.
std::optional<Encoded> encode(const QImage& image, double scale, const Codecs& codecs = Codecs::standard());

} // namespace ShareEncoding
