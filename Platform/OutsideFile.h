#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <variant>

class QFile;

// Opening a path that came from outside the program (a launch argument, a link, a setting, a
// draft, a logo, a feed's file): only a regular file is read, and only up to a size stated by each
// caller. The file is opened without blocking, so a FIFO or a device is refused at once instead of
// holding the thread for good, and its kind and size are taken from the opened file itself, so a
// swap of the name after a check changes nothing. Images are read from the header first and their
// pixels counted before any is decoded.
//
// Opening and header reads are quick and safe on any thread; reading a large file and decoding
// belong on a worker.
namespace OutsideFile {

enum class Refusal {
    missing, // nothing at the path, or a link that leads nowhere
    notAFile, // a folder, FIFO, device, socket, a link where none is taken, or a link loop
    tooLarge, // more bytes than the caller takes, or more pixels
    unreadable, // no permission, or a read that failed
    notAnImage, // for images: no picture the decoders know, or a damaged one
};

enum class Links { follow, refuse };

// Opens `path` for reading: the file's own size is at most `maxBytes`.
std::variant<std::unique_ptr<QFile>, Refusal> open(
    const QString& path, qint64 maxBytes, Links links = Links::follow);

// The whole file, when it is a regular file of at most `maxBytes`; a file that grows while it is
// read is refused rather than read on.
std::variant<QByteArray, Refusal> read(const QString& path, qint64 maxBytes, Links links = Links::follow);

struct ImageCaps {
    qint64 maxFileBytes = 256LL * 1024 * 1024;
    int maxSide = 16384;
    // Counted as decoded at four bytes a pixel.
    qint64 maxPixels = 64LL * 1024 * 1024;
};

// The picture's size from its header, without decoding it; `tooLarge` over the caps.
std::variant<QSize, Refusal> imageSize(const QString& path, const ImageCaps& caps);

// The first picture of the file within the caps. On a worker for anything but a small picture.
std::variant<QImage, Refusal> decodeImage(const QString& path, const ImageCaps& caps);

// The first picture of bytes already read (a file read with `read`, say), within the caps.
std::variant<QImage, Refusal> decodeImageData(const QByteArray& data, const ImageCaps& caps);

} // namespace OutsideFile
