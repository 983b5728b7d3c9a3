#include "OutsideFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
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
    reader.setAllocationLimit(static_cast<int>(std::min<qint64>(megabytes, INT_MAX)));
    const QSize announced = reader.size();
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

std::variant<std::unique_ptr<QFile>, Refusal> open(const QString& path, qint64 maxBytes, Links links)
{
    if (path.isEmpty())
        return Refusal::missing;
    const QByteArray name = QFile::encodeName(path);
    // Asked first by name, so that a device is never opened at all; asked again of the open file,
    // which is what is read.
    struct stat byName { };
    const int asked
        = links == Links::follow ? ::stat(name.constData(), &byName) : ::lstat(name.constData(), &byName);
    if (asked != 0)
        return refusalOf(errno);
    if (!S_ISREG(byName.st_mode))
        return Refusal::notAFile;
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == Links::refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(name.constData(), flags);
    if (fd < 0)
        return refusalOf(errno);
    struct stat opened { };
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return Refusal::notAFile;
    }
    if (opened.st_size > maxBytes) {
        ::close(fd);
        return Refusal::tooLarge;
    }
    // A regular file blocks no read; the flag only had to keep the open itself from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Refusal::unreadable;
    }
    return file;
}

std::variant<QByteArray, Refusal> read(const QString& path, qint64 maxBytes, Links links)
{
    auto opened = open(path, maxBytes, links);
    if (const Refusal* refusal = std::get_if<Refusal>(&opened))
        return *refusal;
    QFile& file = *std::get<std::unique_ptr<QFile>>(opened);
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(std::min(file.size(), maxBytes)));
    char chunk[64 * 1024];
    while (true) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0)
            return Refusal::unreadable;
        if (got == 0)
            return bytes;
        if (bytes.size() + got > maxBytes)
            return Refusal::tooLarge;
        bytes.append(chunk, static_cast<qsizetype>(got));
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
