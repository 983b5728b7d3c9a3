// Reading ".vantle" packages, which come from outside and are checked at every step, and opening
// plain image files as shots.
#include "KivEditor/EditorDocument.h"

#include "KivKit/ImageCodec.h"
#include "KivKit/RecognizedLine.h"
#include "Platform/ContainedFile.h"

#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace EditorDocumentPackageReadLocal {

constexpr qint64 maxManifestBytes = 64LL * 1024 * 1024;
constexpr qint64 maxImageFileBytes = 1024LL * 1024 * 1024;
// Values no editor makes: beyond these an annotation is dropped like a non-finite one.
constexpr double maxCoordinate = 1'000'000;
constexpr double maxLength = 100'000;
constexpr double maxMagnification = 16;
constexpr qsizetype maxPoints = 1'000'000;

using FileError = EditorDocument::FileError;

FileError notADocument()
{
    return FileError { FileError::Code::notADocument, {} };
}

FileError missingImage()
{
    return FileError { FileError::Code::missingImage, {} };
}

bool finiteWithin(double value, double limit)
{
    return std::isfinite(value) && std::abs(value) <= limit;
}

// Finite numbers everywhere that drawing reads them, and nothing past what an editor makes.
bool plausible(const Annotation& a)
{
    const QRectF& r = a.rect;
    if (!finiteWithin(r.x(), maxCoordinate) || !finiteWithin(r.y(), maxCoordinate)
        || !finiteWithin(r.width(), maxCoordinate) || !finiteWithin(r.height(), maxCoordinate))
        return false;
    if (!finiteWithin(a.width, maxLength) || !finiteWithin(a.fontSize, maxLength)
        || !finiteWithin(a.corner, maxLength) || !std::isfinite(a.opacity) || !std::isfinite(a.param))
        return false;
    if (a.kind == AnnotationKind::pixelate && !finiteWithin(a.param, maxLength))
        return false;
    if (a.kind == AnnotationKind::magnifier && a.param > maxMagnification)
        return false;
    if (a.points.size() > maxPoints)
        return false;
    for (const QPointF& p : a.points) {
        if (!finiteWithin(p.x(), maxCoordinate) || !finiteWithin(p.y(), maxCoordinate))
            return false;
    }
    return true;
}

std::optional<QImage> decodeInside(const QString& folder, const QString& relativePath)
{
    const auto file = ContainedFile::read(folder, relativePath, maxImageFileBytes);
    if (file.status != ContainedFile::Status::ok)
        return std::nullopt;
    auto image = ImageCodec::decodeData(file.data);
    if (!image || image->width() < 1 || image->height() < 1)
        return std::nullopt;
    return image;
}

std::optional<QDateTime> internetDate(const QJsonValue& value)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!value.isString() || !form.match(value.toString()).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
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

} // namespace EditorDocumentPackageReadLocal

using namespace EditorDocumentPackageReadLocal;

std::variant<EditorDocumentPtr, EditorDocument::FileError> EditorDocument::readPackage(
    const QString& packagePath)
{
    const auto manifestFile
        = ContainedFile::read(packagePath, QStringLiteral("document.json"), maxManifestBytes);
    if (manifestFile.status == ContainedFile::Status::tooLarge)
        return notADocument();
    if (manifestFile.status != ContainedFile::Status::ok)
        return FileError { FileError::Code::fileSystem, manifestFile.error };

    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(manifestFile.data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        return notADocument();
    const QJsonObject manifest = json.object();
    const QJsonValue format = manifest.value(QStringLiteral("format"));
    const QJsonValue version = manifest.value(QStringLiteral("version"));
    const QJsonValue scaleValue = manifest.value(QStringLiteral("scale"));
    const QJsonValue hasAlpha = manifest.value(QStringLiteral("hasAlpha"));
    const QJsonValue annotationArray = manifest.value(QStringLiteral("annotations"));
    const QJsonValue imageArray = manifest.value(QStringLiteral("images"));
    const auto date = internetDate(manifest.value(QStringLiteral("date")));
    const auto context = ShotContext::fromJson(manifest.value(QStringLiteral("context")));
    std::optional<QRectF> sourceRect;
    if (manifest.contains(QStringLiteral("sourceRect"))) {
        sourceRect = rectFromJson(manifest.value(QStringLiteral("sourceRect")));
        if (!sourceRect)
            return notADocument();
    }
    const bool versionIsInteger = version.isDouble() && std::trunc(version.toDouble()) == version.toDouble();
    if (!format.isString() || !versionIsInteger || !scaleValue.isDouble() || !hasAlpha.isBool()
        || !annotationArray.isArray() || !imageArray.isArray() || !date || !context)
        return notADocument();
    QList<Annotation> decoded;
    for (const QJsonValue& item : annotationArray.toArray()) {
        auto annotation = Annotation::fromJson(item);
        if (!annotation)
            return notADocument();
        decoded.append(std::move(*annotation));
    }
    QStringList imageNames;
    for (const QJsonValue& item : imageArray.toArray()) {
        if (!item.isString())
            return notADocument();
        imageNames.append(item.toString());
    }
    if (format.toString() != QStringLiteral("vantle") || version.toDouble() < 1)
        return notADocument();

    const auto base = decodeInside(packagePath, QStringLiteral("base.png"));
    if (!base)
        return missingImage();
    const double rawScale = scaleValue.toDouble();
    const double scale = (rawScale >= 0.5 && rawScale <= 8) ? rawScale : 2;

    QHash<QUuid, QImage> images;
    for (const QString& name : std::as_const(imageNames)) {
        // Only a UUID names a file, so no entry can reach outside the images folder.
        const auto id = uuidFromText(name);
        if (!id)
            continue;
        const auto image
            = decodeInside(packagePath, QStringLiteral("images/") + name + QStringLiteral(".png"));
        if (image)
            images.insert(*id, *image);
    }

    QList<Annotation> kept;
    kept.reserve(decoded.size());
    for (Annotation& a : decoded) {
        if (!plausible(a))
            continue;
        if (a.kind == AnnotationKind::image && (!a.imageID || !images.contains(*a.imageID)))
            continue;
        kept.append(std::move(a));
    }

    const QString absolute = QFileInfo(packagePath).absoluteFilePath();
    auto shot
        = std::make_shared<Shot>(*base, scale, *date, *context, sourceRect, absolute, hasAlpha.toBool());
    auto document = create(shot, kept, images);
    document->url = absolute;
    return document;
}

ShotPtr EditorDocument::shotFromImageFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray head = file.read(64 * 1024);
    file.close();
    const auto image = ImageCodec::decodeFile(path);
    if (!image || image->isNull())
        return nullptr;
    const double dpi = statedDPI(head).value_or(72);
    const double scale = std::clamp(std::round(dpi / 72), 1.0, 3.0);
    const QFileInfo info(path);
    // When the file was made stands for when the shot was; a file system that keeps no birth
    // time gives its last change, never the time of opening (a later save would be named after it).
    QDateTime date = info.birthTime();
    if (!date.isValid())
        date = info.lastModified();
    if (!date.isValid())
        date = QDateTime::currentDateTime();
    return std::make_shared<Shot>(
        *image, scale, date, ShotContext {}, std::nullopt, info.absoluteFilePath(), image->hasAlphaChannel());
}
