/*
 * Opens, reads and decodes files under byte and pixel limits, returning either the result or a
 * Refusal. Paths go through openRegular, which turns system errors and file checks into refusals;
 * the image functions then wrap the descriptor in a QFile for QImageReader. Image data already in
 * memory skips the opening and joins the same decoding step.
 */
#include "Platform/OutsideFile.h"

#include "Platform/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace OutsideFile {

namespace {

Refusal refusalOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return Refusal::missing;
    case ELOOP: // a link loop, or a link where none is taken
    case ENXIO: // a socket, or a device with nothing behind it
    case ENODEV:
    case EISDIR:
        return Refusal::notAFile;
    default:
        return Refusal::unreadable;
    }
}

bool withinCaps(QSize size, const ImageCaps& caps)
{
    // Widened before multiplying: 50000 by 50000 is 2.5 billion, more than a 32-bit int holds.
    return size.width() <= caps.maxSide && size.height() <= caps.maxSide
        && qint64(size.width()) * size.height() <= caps.maxPixels;
}

std::variant<QImage, Refusal> decodeFrom(QIODevice* device, const ImageCaps& caps)
{
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    // The decoders' own check, for a format whose header tells no size.
    const qint64 megabytes = (caps.maxPixels * 4 + 1024 * 1024 - 1) / (1024 * 1024);
    // Four bytes a pixel, rounded up to whole megabytes: a cap of 40,000,000 pixels is 160,000,000
    // bytes, so 153. The setter takes an int, hence the clamp.
    reader.setAllocationLimit(static_cast<int>(std::min<qint64>(megabytes, INT_MAX)));
    const QSize announced = reader.size();
    // Refuses by the header's size before any pixels are decoded. An invalid size means the format
    // announced none, so the decoded image is measured again below.
    if (announced.isValid() && !withinCaps(announced, caps))
        return Refusal::tooLarge;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return Refusal::notAnImage;
    if (!withinCaps(image.size(), caps))
        return Refusal::tooLarge;
    return image;
}

} // namespace

namespace {

std::variant<RegularFile::Open, Refusal> openRegular(const QString& path, qint64 maxBytes, Links links)
{
    if (path.isEmpty())
        return Refusal::missing;
    RegularFile::Open opened = RegularFile::openAt(
        AT_FDCWD, QFile::encodeName(path).constData(), maxBytes, links == Links::follow);
    switch (opened.failure) {
    case RegularFile::Failure::none:
        return opened;
    case RegularFile::Failure::system:
        return refusalOf(opened.error);
    case RegularFile::Failure::notRegular:
        return Refusal::notAFile;
    case RegularFile::Failure::tooLarge:
        return Refusal::tooLarge;
    }
    // Reached only by a failure value outside the cases above.
    return Refusal::unreadable;
}

} // namespace

std::variant<std::unique_ptr<QFile>, Refusal> open(const QString& path, qint64 maxBytes, Links links)
{
    std::variant<RegularFile::Open, Refusal> opened = openRegular(path, maxBytes, links);
    if (const Refusal* refusal = std::get_if<Refusal>(&opened))
        return *refusal;
    // From here the descriptor is no longer owned by the opened object: the QFile closes it once
    // opened with AutoCloseHandle, and the failure branch closes it by hand.
    const int fd = std::get<RegularFile::Open>(opened).release();
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Refusal::unreadable;
    }
    return file;
}

std::variant<QByteArray, Refusal> read(const QString& path, qint64 maxBytes, Links links)
{
    std::variant<RegularFile::Open, Refusal> opened = openRegular(path, maxBytes, links);
    if (const Refusal* refusal = std::get_if<Refusal>(&opened))
        return *refusal;
    // The limit is given again for the read, as a file can grow after it was opened.
    RegularFile::Read read = RegularFile::readAll(std::get<RegularFile::Open>(opened), maxBytes);
    switch (read.failure) {
    case RegularFile::Failure::none:
        // The move is explicit because a member of a local, unlike the local itself, would be
        // copied on return.
        return std::move(read.data);
    case RegularFile::Failure::tooLarge:
        return Refusal::tooLarge;
    default:
        return Refusal::unreadable;
    }
}

std::variant<QSize, Refusal> imageSize(const QString& path, const ImageCaps& caps)
{
    auto opened = open(path, caps.maxFileBytes);
    if (const Refusal* refusal = std::get_if<Refusal>(&opened))
        return *refusal;
    QImageReader reader(std::get<std::unique_ptr<QFile>>(opened).get());
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return Refusal::notAnImage;
    // An unknown size is not a refusal: the invalid QSize is returned as a result, so callers have
    // to test isValid().
    const QSize size = reader.size();
    if (size.isValid() && !withinCaps(size, caps))
        return Refusal::tooLarge;
    return size;
}

std::variant<QImage, Refusal> decodeImage(const QString& path, const ImageCaps& caps)
{
    auto opened = open(path, caps.maxFileBytes);
    if (const Refusal* refusal = std::get_if<Refusal>(&opened))
        return *refusal;
    return decodeFrom(std::get<std::unique_ptr<QFile>>(opened).get(), caps);
}

std::variant<QImage, Refusal> decodeImageData(const QByteArray& data, const ImageCaps& caps)
{
    if (data.size() > caps.maxFileBytes)
        return Refusal::tooLarge;
    QBuffer buffer;
    buffer.setData(data);
    if (data.isEmpty() || !buffer.open(QIODevice::ReadOnly))
        return Refusal::notAnImage;
    return decodeFrom(&buffer, caps);
}

} // namespace OutsideFile
