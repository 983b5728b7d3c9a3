/*
 * Writes PNG bytes by hand, without an image library, and puts them in a folder beside special
 * files that block, never end or cannot be resolved. The picture is built in layers: rows of zeros
 * are compressed, each part is wrapped as a chunk with its length and checksum, and the chunks
 * follow the PNG signature. The folder gets one such picture whole and another cut in half.
 */
#include "HostileFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bitwise CRC-32 as PNG wants it, low bit first: the mask is all ones when the low bit is set, so
// the polynomial is mixed in just then.
quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// The length counts the data alone, while the checksum covers type and data; a decoder rejects the
// chunk if either is computed otherwise. `type` must have four characters.
QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32Of(body), crc.data());
    return out + body + crc;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

namespace HostileFiles {

QByteArray flatPng(int side)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(side), header.data());
    qToBigEndian<quint32>(static_cast<quint32>(side), header.data() + 4);
    header[8] = 1; // one bit a pixel
    header[9] = 0; // grey
    // Each row is a filter byte (0, none) and its pixels packed eight to a byte: side 400 gives 1
    // + 50 = 51 bytes, side 16000 gives 2001.
    const qsizetype row = 1 + (side + 7) / 8;
    const QByteArray raw(row * side, '\0');
    // qCompress puts a four-byte length before the zlib stream PNG wants.
    const QByteArray packed = qCompress(raw, 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed)
        + chunk("IEND", {});
}

QList<HostileFile> make(const QString& folder, const QString& suffix)
{
    QList<HostileFile> files;
    const QString fifo = folder + QStringLiteral("/fifo") + suffix;
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    files.append({ QStringLiteral("a FIFO"), fifo });
    const QString zero = folder + QStringLiteral("/zero") + suffix;
    QFile::link(QStringLiteral("/dev/zero"), zero);
    files.append({ QStringLiteral("a link to /dev/zero"), zero });
    const QString loop = folder + QStringLiteral("/loop") + suffix;
    // The link points at itself, so opening it fails in the kernel's link resolution.
    QFile::link(loop, loop);
    files.append({ QStringLiteral("a link loop"), loop });
    const QString huge = folder + QStringLiteral("/huge") + suffix;
    writeFile(huge, flatPng(16000));
    files.append({ QStringLiteral("a 16000-pixel-square PNG"), huge });
    const QString cut = folder + QStringLiteral("/cut") + suffix;
    const QByteArray whole = flatPng(400);
    // Signature and header survive the cut, so the size still reads as 400 by 400 and the failure
    // comes later, in the pixel data.
    writeFile(cut, whole.left(whole.size() / 2));
    files.append({ QStringLiteral("a PNG cut short"), cut });
    return files;
}

} // namespace HostileFiles
