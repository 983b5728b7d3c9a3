// Opening plain image files from outside as shots: asked what they are and how large before a
// pixel is decoded, then decoded within the document's bounds.
#include "KivEditor/EditorDocument.h"

#include "KivEditor/DocumentBounds.h"
#include "KivEditor/SRGBColorSpace.h"
#include "KivKit/Files/OutsideFileText.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Language/Lang.h"
#include "Platform/OutsideFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace EditorDocumentImageFileLocal {

// Counted as the editor holds a picture, four bytes a pixel: a grey or two-colour file decodes
// into less, and would be saved into a package that could not be read back.
OutsideFile::ImageCaps editorCaps()
{
    OutsideFile::ImageCaps caps;
    caps.maxFileBytes = DocumentBounds::maxImageBytes;
    caps.maxSide = ImageCodec::maxDecodeSide;
    caps.maxPixels = DocumentBounds::maxImageBytes / 4;
    return caps;
}

QString memoryRefusal()
{
    return Lang::pick(
        QStringLiteral("The image needs more than %1 MB of memory, more than the editor can hold."),
        QStringLiteral("Ảnh cần hơn %1 MB bộ nhớ, vượt quá giới hạn của trình chỉnh sửa."))
        .arg(DocumentBounds::maxImageMegabytes);
}

QString refusalText(OutsideFile::Refusal refusal)
{
    return refusal == OutsideFile::Refusal::tooLarge ? memoryRefusal() : OutsideFileText::reason(refusal);
}

// The resolution a PNG (pHYs in metres) or a JPEG (JFIF density) states; none when it states none.
std::optional<double> statedDPI(const QByteArray& data)
{
    const auto u32 = [&](qsizetype at) {
        return (quint32(quint8(data[at])) << 24) | (quint32(quint8(data[at + 1])) << 16)
            | (quint32(quint8(data[at + 2])) << 8) | quint32(quint8(data[at + 3]));
    };
    if (data.startsWith("\x89PNG\r\n\x1a\n")) {
        qsizetype at = 8;
        while (at + 8 <= data.size()) {
            const quint32 length = u32(at);
            const QByteArray type = data.mid(at + 4, 4);
            if (type == "IDAT" || type == "IEND" || qint64(at) + 12 + length > data.size())
                break;
            if (type == "pHYs" && length == 9) {
                const quint32 x = u32(at + 8);
                if (quint8(data[at + 16]) == 1 && x > 0)
                    return x * 0.0254;
                break;
            }
            at += 12 + length;
        }
        return std::nullopt;
    }
    if (data.startsWith("\xFF\xD8") && data.size() > 18 && data.mid(6, 5) == QByteArray("JFIF\0", 5)) {
        const int units = quint8(data[13]);
        const int x = (quint8(data[14]) << 8) | quint8(data[15]);
        if (x > 0 && units == 1)
            return double(x);
        if (x > 0 && units == 2)
            return x * 2.54;
    }
    return std::nullopt;
}

} // namespace EditorDocumentImageFileLocal

std::optional<QString> EditorDocument::imageFileRefusal(const QString& path)
{
    using namespace EditorDocumentImageFileLocal;
    const std::variant<QSize, OutsideFile::Refusal> size = OutsideFile::imageSize(path, editorCaps());
    if (const auto* refusal = std::get_if<OutsideFile::Refusal>(&size))
        return refusalText(*refusal);
    return std::nullopt;
}

std::variant<ShotPtr, QString> EditorDocument::readImageFile(const QString& path)
{
    using namespace EditorDocumentImageFileLocal;
    const OutsideFile::ImageCaps caps = editorCaps();
    auto opened = OutsideFile::open(path, caps.maxFileBytes);
    if (const auto* refusal = std::get_if<OutsideFile::Refusal>(&opened))
        return refusalText(*refusal);
    const QByteArray head = std::get<std::unique_ptr<QFile>>(opened)->read(64 * 1024);
    opened = {};
    std::variant<QImage, OutsideFile::Refusal> decoded = OutsideFile::decodeImage(path, caps);
    if (const auto* refusal = std::get_if<OutsideFile::Refusal>(&decoded))
        return refusalText(*refusal);
    QImage image = std::move(std::get<QImage>(decoded));
    decoded = QImage();
    // Tagged as the editor draws it while nothing else holds its pixels (a tag set later copies
    // them): an untagged picture rendered into a tagged copy was held twice.
    if (!image.colorSpace().isValid())
        image.setColorSpace(sRGBColorSpace());
    const double dpi = statedDPI(head).value_or(72);
    const double scale = std::clamp(std::round(dpi / 72), 1.0, 3.0);
    const QFileInfo info(path);
    // The earliest time the file tells: many file systems keep no birth time, and a copy made
    // with its times kept (a history's private copy, a download) is born after its picture.
    QDateTime date = info.lastModified();
    if (const QDateTime born = info.birthTime(); born.isValid() && (!date.isValid() || born < date))
        date = born;
    if (!date.isValid())
        date = QDateTime::currentDateTime();
    const bool alpha = image.hasAlphaChannel();
    return std::make_shared<Shot>(
        std::move(image), scale, date, ShotContext {}, std::nullopt, info.absoluteFilePath(), alpha);
}

ShotPtr EditorDocument::shotFromImageFile(const QString& path)
{
    std::variant<ShotPtr, QString> read = readImageFile(path);
    if (ShotPtr* shot = std::get_if<ShotPtr>(&read))
        return *shot;
    return nullptr;
}
