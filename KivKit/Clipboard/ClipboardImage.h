#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

// The data behind one copied image. The clipboard only promises PNG (and TIFF) at copy time; the
// PNG is encoded once, by a background job or by the first request that arrives before it, and
// the bitmap is released as soon as the PNG exists. Shared between the clipboard's data object on
// the main thread and the background job, so every member is guarded by one lock.
class ClipboardImage {
public:
    static const QString pngType; // "image/png"
    static const QString tiffType; // "image/tiff"

    ClipboardImage(QImage image, double scale);

    ClipboardImage(const ClipboardImage&) = delete;
    ClipboardImage& operator=(const ClipboardImage&) = delete;

    // Whether this Qt build can write TIFF (an optional image-format plugin); TIFF is offered only then.
    static bool canWriteTiff();
    // The types offered for this image, PNG first.
    static QStringList offeredTypes();

    double scale() const { return m_scale; }

    // Encodes the PNG at 72 × scale dots per inch, once; later calls do nothing.
    void encode();

    // The data for one offered type: the PNG; a TIFF made from the bitmap, or from the PNG once the
    // bitmap is gone; none for a failed encoding of that type or any other type.
    std::optional<QByteArray> data(const QString& mimeType);

    // State, for the clipboard and for checks.
    bool isDone() const;
    bool hasPng() const;
    bool holdsImage() const;

private:
    const double m_scale;
    mutable std::mutex m_lock;
    std::optional<QImage> m_image;
    bool m_done = false;
    std::optional<QByteArray> m_png;

    void encodeLocked();
};
