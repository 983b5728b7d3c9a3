#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class ClipboardImage;

// The system clipboard (the CLIPBOARD selection on X11). Main thread only.
namespace Clipboard {

// Puts the image on the clipboard as PNG (and TIFF when this Qt can write it) and returns at
// once: the PNG is encoded in the background and served from memory when an application asks;
// a request that comes first encodes it on the spot. Replaces the previous image provider.
void copyImage(const QImage& image, double scale);

// Replaces the clipboard's contents with plain text.
void copyString(const QString& text);

// Replaces the clipboard's contents with plain text and, when given, PNG data of an image, in one
// offer (an application pasting text gets the text, one pasting an image the PNG).
void copyText(const QString& text, const std::optional<QByteArray>& png);

// The image on the clipboard: PNG data, else TIFF data, else the first local image file among
// the copied file links. When PNG or TIFF data is there, its decoding is the answer (none when it
// is no image) and files are not tried. The image keeps its alpha channel; whether it really
// carries transparency is ImageCodec::hasTransparency.
std::optional<QImage> readImage();

// What readImage would decode, undecoded: PNG or TIFF data, or a local image file. Reading it
// may wait for the clipboard's owner; decoding it (ImageCodec::decodeBounded) belongs off the
// main thread.
struct ImageSource {
    QByteArray data;
    QString file;
    bool isEmpty() const { return data.isEmpty() && file.isEmpty(); }
};
ImageSource readImageSource();

// The provider of the latest image copy, none before the first.
std::shared_ptr<ClipboardImage> currentImageProvider();

} // namespace Clipboard
