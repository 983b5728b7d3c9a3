// Reading ".vantle" packages, which come from outside and are checked at every step.
#include "KivEditor/EditorDocument.h"

#include "KivEditor/DocumentBounds.h"
#include "KivEditor/EncodedBaseFiles.h"
#include "KivEditor/SRGBColorSpace.h"
#include "KivKit/Files/OutsideFileText.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Shot/RecognizedLine.h"
#include "Platform/ContainedFile.h"
#include "Platform/MainQueue.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace EditorDocumentPackageReadLocal {

// A description at every bound, as our own writer lays it out, takes about 30 MB.
constexpr qint64 maxManifestBytes = 64LL * 1024 * 1024;
constexpr qint64 maxImageFileBytes = DocumentBounds::maxImageBytes;
// Values no editor makes: beyond these an annotation is dropped like a non-finite one.
constexpr double maxCoordinate = 1'000'000;
constexpr double maxLength = 100'000;
constexpr double maxMagnification = 16;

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
    for (const QPointF& p : a.points) {
        if (!finiteWithin(p.x(), maxCoordinate) || !finiteWithin(p.y(), maxCoordinate))
            return false;
    }
    return true;
}

FileError tooLarge(const QString& what)
{
    return FileError { FileError::Code::tooLarge, what };
}

FileError tooLarge(DocumentBounds::Limit limit)
{
    return tooLarge(DocumentBounds::refusal(limit));
}

FileError imagesTooLarge()
{
    return tooLarge(DocumentBounds::Limit::imageBytes);
}

// One image file of the package, read but not decoded: its bytes and the size its header states.
struct MemberFile {
    QByteArray data;
    QSize size;
};

// Reads an image file inside the package; none when it is missing or unreadable (left out, as an
// editor that lost a pasted image would), the error when it is over the bounds.
std::variant<std::optional<MemberFile>, FileError> readMember(
    const QString& folder, const QString& relativePath, int maxSide)
{
    const auto file = ContainedFile::read(folder, relativePath, maxImageFileBytes);
    if (file.status == ContainedFile::Status::tooLarge)
        return imagesTooLarge();
    if (file.status != ContainedFile::Status::ok)
        return std::optional<MemberFile>();
    QBuffer buffer;
    buffer.setData(file.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::optional<MemberFile>();
    if (size.width() > maxSide || size.height() > maxSide)
        return tooLarge(Lang::pick(QStringLiteral("an image more than %1 pixels across."),
            QStringLiteral("một ảnh rộng hơn %1 điểm ảnh."))
                            .arg(DocumentBounds::countText(maxSide)));
    return std::optional<MemberFile>(MemberFile { file.data, size });
}

// The image a read file holds, decoded within what is left of the package's memory.
std::optional<QImage> decodeMember(const MemberFile& file, qint64 bytesLeft)
{
    const int megabytes
        = int(std::clamp<qint64>(bytesLeft / (1024 * 1024), 1, DocumentBounds::maxImageMegabytes));
    auto decoded = ImageCodec::decodeBounded(
        file.data, QString(), ImageCodec::Limits { ImageCodec::maxDecodeSide, megabytes });
    if (!std::holds_alternative<QImage>(decoded))
        return std::nullopt;
    QImage image = std::get<QImage>(std::move(decoded));
    if (image.width() < 1 || image.height() < 1)
        return std::nullopt;
    return image;
}

// The arrays the description opens outside its strings: each point is one, so more than the
// bounds allow are refused before the description is parsed into a tree that takes about
// 300 bytes for every one of them.
qint64 arraysOutsideStrings(const QByteArray& json)
{
    qint64 arrays = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[') {
            ++arrays;
        }
    }
    return arrays;
}

// Arrays an honest description holds besides its points: the lists, and a few in every annotation.
constexpr qint64 arraysBesidePoints = 8 * DocumentBounds::maxAnnotations + 16;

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

} // namespace EditorDocumentPackageReadLocal

using namespace EditorDocumentPackageReadLocal;

std::variant<EditorDocumentPtr, EditorDocument::FileError> EditorDocument::readPackage(
    const QString& packagePath)
{
    const auto manifestFile
        = ContainedFile::read(packagePath, QStringLiteral("document.json"), maxManifestBytes);
    if (manifestFile.status == ContainedFile::Status::tooLarge)
        return tooLarge(Lang::pick(
            QStringLiteral("a description larger than %1 MB."), QStringLiteral("phần mô tả lớn hơn %1 MB."))
                            .arg(maxManifestBytes / (1024 * 1024)));
    // Said in the interface language: the system's own words are English whatever it is set to.
    if (manifestFile.status == ContainedFile::Status::missing)
        return FileError { FileError::Code::fileSystem,
            Lang::pick(QStringLiteral("The document has no description (document.json) that can be read."),
                QStringLiteral("Tài liệu không có phần mô tả (document.json) đọc được.")) };
    if (manifestFile.status != ContainedFile::Status::ok)
        return FileError { FileError::Code::fileSystem,
            OutsideFileText::reason(OutsideFile::Refusal::unreadable) };

    if (arraysOutsideStrings(manifestFile.data) > DocumentBounds::maxPoints + arraysBesidePoints)
        return tooLarge(DocumentBounds::Limit::points);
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
    if (format.toString() != QStringLiteral("vantle") || version.toDouble() < 1)
        return notADocument();
    const QJsonArray annotationItems = annotationArray.toArray();
    if (annotationItems.size() > DocumentBounds::maxAnnotations)
        return tooLarge(DocumentBounds::Limit::annotations);
    QList<Annotation> decoded;
    decoded.reserve(annotationItems.size());
    for (const QJsonValue& item : annotationItems) {
        auto annotation = Annotation::fromJson(item);
        if (!annotation)
            return notADocument();
        decoded.append(std::move(*annotation));
    }
    if (const auto over = DocumentBounds::over(DocumentBounds::Measure::of(decoded)))
        return tooLarge(*over);
    // Each image once, however often it is listed.
    QList<std::pair<QUuid, QString>> imageIds;
    QSet<QUuid> listed;
    for (const QJsonValue& item : imageArray.toArray()) {
        if (!item.isString())
            return notADocument();
        // Only a UUID names a file, so no entry can reach outside the images folder.
        const auto id = uuidFromText(item.toString());
        if (!id || listed.contains(*id))
            continue;
        listed.insert(*id);
        imageIds.append({ *id, item.toString() });
    }
    if (imageIds.size() > DocumentBounds::maxImages)
        return tooLarge(DocumentBounds::Limit::images);

    // Every image's size is known from its header before any is decoded: a package whose images
    // need more memory than the bound is refused without taking it. The base may be a long
    // scrolled page: only its memory is bounded, not its sides.
    auto baseFile = readMember(packagePath, QStringLiteral("base.png"), ImageCodec::maxDecodeSide);
    if (const auto* error = std::get_if<FileError>(&baseFile))
        return *error;
    if (!std::get<std::optional<MemberFile>>(baseFile))
        return missingImage();
    const MemberFile& baseMember = *std::get<std::optional<MemberFile>>(baseFile);
    QList<std::pair<QUuid, MemberFile>> memberFiles;
    qint64 needed = DocumentBounds::imageBytes(baseMember.size.width(), baseMember.size.height());
    const qint64 budget = DocumentBounds::maxImageBytes;
    for (const auto& [id, name] : std::as_const(imageIds)) {
        auto member = readMember(packagePath, QStringLiteral("images/") + name + QStringLiteral(".png"),
            DocumentBounds::maxPastedSide);
        if (const auto* error = std::get_if<FileError>(&member))
            return *error;
        if (auto& file = std::get<std::optional<MemberFile>>(member)) {
            needed += DocumentBounds::imageBytes(file->size.width(), file->size.height());
            if (needed > budget)
                return imagesTooLarge();
            memberFiles.append({ id, std::move(*file) });
        }
    }
    if (needed > budget)
        return imagesTooLarge();

    qint64 left = budget;
    std::optional<QImage> base = decodeMember(baseMember, left);
    if (!base)
        return missingImage();
    // Tagged as the editor draws it while nothing else holds its pixels (a tag set later copies
    // them): an untagged base rendered into a tagged copy was held twice.
    if (!base->colorSpace().isValid())
        base->setColorSpace(sRGBColorSpace());
    left -= base->sizeInBytes();
    const double rawScale = scaleValue.toDouble();
    const double scale = (rawScale >= 0.5 && rawScale <= 8) ? rawScale : 2;

    QHash<QUuid, QImage> images;
    for (auto& [id, file] : memberFiles) {
        if (std::optional<QImage> image = decodeMember(file, left)) {
            left -= image->sizeInBytes();
            images.insert(id, std::move(*image));
        }
        file.data.clear();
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
    // Saved again unchanged, the base need not be encoded anew.
    EncodedBaseFiles::shared().remember(shot->image, 72 * scale, absolute + QStringLiteral("/base.png"));
    return document;
}

void EditorDocument::readPackageAsync(
    const QString& packagePath, std::function<void(std::variant<EditorDocumentPtr, FileError>)> completion)
{
    GlobalQueue::async([packagePath, completion = std::move(completion)] {
        auto result = readPackage(packagePath);
        MainQueue::async([result = std::move(result), completion] { completion(result); });
    });
}
