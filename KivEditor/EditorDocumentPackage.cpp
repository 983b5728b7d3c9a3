// Writing a document as a ".vantle" package folder, in the foreground or the background.
#include "KivEditor/EditorDocument.h"

#include "KivEditor/EncodedBaseFiles.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Shot/RecognizedLine.h"
#include "Platform/AtomicFile.h"
#include "Platform/ContainedFile.h"
#include "Platform/MainQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#include <sys/stat.h>

namespace EditorDocumentPackageLocal {

// Writes to one destination run one after another, so the last save started is the last written.
struct Destination {
    QMutex mutex;
    // The ticket of the newest background save written here.
    quint64 lastTicket = 0;
};

std::shared_ptr<Destination> destination(const QString& path)
{
    static QMutex guard;
    static std::map<QString, std::weak_ptr<Destination>> table;
    QMutexLocker locker(&guard);
    auto& slot = table[path];
    auto entry = slot.lock();
    if (!entry) {
        entry = std::make_shared<Destination>();
        slot = entry;
    }
    return entry;
}

// Background saves take a ticket on the main thread, in the order the user asked for them.
quint64 nextTicket()
{
    static std::atomic<quint64> counter { 0 };
    return ++counter;
}

// JSON has no form for a number that is not finite; such a manifest cannot be written.
bool allFinite(const QJsonValue& value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::all_of(
            array.begin(), array.end(), [](const QJsonValue& item) { return allFinite(item); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::all_of(
            object.begin(), object.end(), [](const QJsonValue& item) { return allFinite(item); });
    }
    return true;
}

const QString stagingPrefix = QStringLiteral(".vantle-staging-");

// The staging folders this process is building now; any other one in a folder was left by a
// process that was killed while it wrote.
QMutex& stagingGuard()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& stagingInUse()
{
    static QSet<QString> paths;
    return paths;
}

class StagingClaim {
public:
    explicit StagingClaim(QString path)
        : claimed(std::move(path))
    {
        QMutexLocker locker(&stagingGuard());
        stagingInUse().insert(claimed);
    }
    ~StagingClaim()
    {
        QMutexLocker locker(&stagingGuard());
        stagingInUse().remove(claimed);
    }
    StagingClaim(const StagingClaim&) = delete;
    StagingClaim& operator=(const StagingClaim&) = delete;

private:
    QString claimed;
};

EditorDocument::FileError systemError(const QString& message)
{
    return EditorDocument::FileError { EditorDocument::FileError::Code::fileSystem, message };
}

QString dateText(const QDateTime& date)
{
    QDateTime utc = date.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

} // namespace EditorDocumentPackageLocal

using namespace EditorDocumentPackageLocal;

QString EditorDocument::FileError::description() const
{
    switch (code) {
    case Code::notADocument:
        return Lang::pick(QStringLiteral("This file is not an Vantle document."),
            QStringLiteral("Tệp này không phải tài liệu Vantle."));
    case Code::missingImage:
        return Lang::pick(
            QStringLiteral("The document's image is missing."), QStringLiteral("Tài liệu thiếu ảnh gốc."));
    case Code::tooLarge:
        return Lang::pick(QStringLiteral("This document holds more than Vantle can open: %1"),
            QStringLiteral("Tài liệu này chứa nhiều hơn mức Vantle mở được: %1"))
            .arg(systemMessage);
    case Code::fileSystem:
        break;
    }
    return systemMessage;
}

int EditorDocument::removeLeftoverStaging(const QString& folder)
{
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList({ stagingPrefix + QStringLiteral("*") },
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        const QString path = dir.absoluteFilePath(name);
        {
            QMutexLocker locker(&stagingGuard());
            if (stagingInUse().contains(path))
                continue;
        }
        // Never through a link: removeFolder leaves one (and what it points at) alone.
        if (ContainedFile::removeFolder(path))
            ++removed;
    }
    return removed;
}

EditorDocument::SaveSnapshot EditorDocument::makeSaveSnapshot() const
{
    return SaveSnapshot { shotRef->image, shotRef->scale, shotRef->date, shotRef->context,
        shotRef->sourceRect, shotRef->hasAlpha, annotationList, imageTable, versionCount };
}

std::optional<EditorDocument::FileError> EditorDocument::writePackage(
    const SaveSnapshot& snapshot, const QString& destination, FilePermissions permissions)
{
    const auto place = EditorDocumentPackageLocal::destination(QFileInfo(destination).absoluteFilePath());
    QMutexLocker locker(&place->mutex);
    return writeLocked(snapshot, destination, permissions);
}

std::optional<EditorDocument::FileError> EditorDocument::writeLocked(
    const SaveSnapshot& snapshot, const QString& destination, FilePermissions permissions)
{
    const QFileInfo target(destination);
    const QString staging = target.absolutePath() + QLatin1Char('/') + stagingPrefix
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".vantle");
    const StagingClaim claim(staging);
    // A save killed half-way left its staging folder here; this save clears it away.
    removeLeftoverStaging(target.absolutePath());
    const auto failWith = [&](FileError error) {
        ContainedFile::removeFolder(staging);
        return std::optional(error);
    };
    // Private while it is being built; the finished package keeps the folder private too.
    if (::mkdir(QFile::encodeName(staging).constData(), 0700) != 0
        || ::mkdir(QFile::encodeName(staging + QStringLiteral("/images")).constData(), 0700) != 0)
        return failWith(systemError(Lang::pick(QStringLiteral("The package folder could not be created."),
            QStringLiteral("Không tạo được thư mục tài liệu."))));
    const auto fileMode
        = permissions == FilePermissions::ownerOnly ? AtomicFile::OwnerOnly : AtomicFile::Default;
    const QString writeFailed = Lang::pick(
        QStringLiteral("The document could not be written."), QStringLiteral("Không ghi được tài liệu."));

    // The base of a draft or package written before is linked, or copied where no link may be
    // made; only a new one is encoded.
    const double baseDPI = 72 * snapshot.scale;
    const QString basePath = staging + QStringLiteral("/base.png");
    EncodedBaseFiles& encodedBases = EncodedBaseFiles::shared();
    const unsigned int baseMode
        = permissions == FilePermissions::ownerOnly ? 0600 : AtomicFile::usualFileMode();
    // A document the user keeps takes only its own earlier base, which the exchange below removes:
    // two of the user's files never share one, whatever is later done to either.
    const QString finalBase = target.absoluteFilePath() + QStringLiteral("/base.png");
    const std::optional<QString> linkOnlyFrom
        = permissions == FilePermissions::ownerOnly ? std::nullopt : std::optional(finalBase);
    if (!encodedBases.link(snapshot.base, baseDPI, basePath, baseMode, linkOnlyFrom)
        && !encodedBases.copy(snapshot.base, baseDPI, basePath, baseMode)) {
        const auto basePNG = ImageCodec::pngData(snapshot.base, baseDPI);
        if (!basePNG)
            return failWith(FileError { FileError::Code::missingImage, {} });
        if (!AtomicFile::write(basePath, *basePNG, fileMode))
            return failWith(systemError(writeFailed));
    }

    QList<QUuid> ids = snapshot.images.keys();
    std::sort(
        ids.begin(), ids.end(), [](const QUuid& a, const QUuid& b) { return uuidText(a) < uuidText(b); });
    QJsonArray imageList;
    for (const QUuid& id : ids) {
        const auto png = ImageCodec::pngData(snapshot.images.value(id), 144);
        if (!png)
            continue;
        if (!AtomicFile::write(
                staging + QStringLiteral("/images/") + uuidText(id) + QStringLiteral(".png"), *png, fileMode))
            return failWith(systemError(writeFailed));
        imageList.append(uuidText(id));
    }

    QJsonArray annotations;
    for (const Annotation& a : snapshot.annotations)
        annotations.append(a.toJson());
    QJsonObject manifest {
        { QStringLiteral("annotations"), annotations },
        { QStringLiteral("context"), snapshot.context.toJson() },
        { QStringLiteral("date"), dateText(snapshot.date) },
        { QStringLiteral("format"), QStringLiteral("vantle") },
        { QStringLiteral("hasAlpha"), snapshot.hasAlpha },
        { QStringLiteral("images"), imageList },
        { QStringLiteral("scale"), snapshot.scale },
        { QStringLiteral("version"), 1 },
    };
    if (snapshot.sourceRect)
        manifest.insert(QStringLiteral("sourceRect"), rectToJson(*snapshot.sourceRect));
    if (!allFinite(manifest))
        return failWith(
            systemError(Lang::pick(QStringLiteral("The document holds a value that cannot be saved."),
                QStringLiteral("Tài liệu có giá trị không lưu được."))));
    if (!AtomicFile::write(staging + QStringLiteral("/document.json"),
            QJsonDocument(manifest).toJson(QJsonDocument::Indented), fileMode))
        return failWith(systemError(writeFailed));

    // One exchange puts the whole package in place; the old one, now at the staging path, goes.
    if (!AtomicFile::exchange(staging, target.absoluteFilePath()))
        return failWith(systemError(writeFailed));
    ContainedFile::removeFolder(staging);
    encodedBases.remember(snapshot.base, baseDPI, finalBase);
    return std::nullopt;
}

void EditorDocument::saveAsync(
    const QString& destination, std::function<void(std::optional<FileError>)> completion)
{
    const SaveSnapshot snapshot = makeSaveSnapshot();
    const quint64 generation = ++saveGeneration;
    const quint64 ticket = nextTicket();
    auto self = shared_from_this();
    GlobalQueue::async([self, snapshot, destination, generation, ticket, completion = std::move(completion)] {
        std::optional<FileError> error;
        {
            const auto place
                = EditorDocumentPackageLocal::destination(QFileInfo(destination).absoluteFilePath());
            QMutexLocker locker(&place->mutex);
            // A newer save to the same place already wrote; this older content must not replace it.
            if (place->lastTicket < ticket) {
                error = writeLocked(snapshot, destination, FilePermissions::standard);
                if (!error)
                    place->lastTicket = ticket;
            }
        }
        MainQueue::async([self, error, destination, generation, version = snapshot.version, completion] {
            // A save that a later one superseded changes nothing about the document.
            if (!error && generation == self->saveGeneration) {
                self->url = destination;
                if (self->versionCount == version) {
                    self->dirty = false;
                    if (self->onChange)
                        self->onChange();
                }
            }
            if (completion)
                completion(error);
        });
    });
}
