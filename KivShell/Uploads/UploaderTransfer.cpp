// The upload itself: the file read, hashed and signed off the main thread, sent from memory, its
// thumbnail made while the bytes travel, and the answer turned into a record or an error.
#include "KivShell/Uploads/Uploader.h"
#include "Platform/StandardFolders.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivShell/Uploads/UploaderAnswer.h"
#include "Platform/AtomicFile.h"
#include "Platform/MainQueue.h"
#include "Platform/Numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

// The thumbnail of one upload, made on a worker while the request runs. Main thread only.
struct Uploader::ThumbnailJob {
    // Becomes true even when no thumbnail could be made, so an empty `path` means "none" once this
    // is set and "not yet" before.
    bool done = false;
    std::optional<QString> path;
    // The upload's answer came first: the record that takes the thumbnail, or that it failed.
    std::optional<QUuid> recordId;
    bool uploadFailed = false;
};

// Goes by the extension alone and never opens the file. "shot.PNG" gives "png", which is looked up
// under the made-up name "x.png" and yields image/png; a missing or unknown extension yields the
// fallback.
QString Uploader::contentType(const QString& file)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    const QString fallback = QStringLiteral("application/octet-stream");
    if (ext.isEmpty())
        return fallback;
    const QMimeType type
        = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : fallback;
}

// Runs on a worker and uses only its arguments. Any step that fails gives no thumbnail, which does
// not affect the upload itself.
std::optional<QString> Uploader::makeThumbnail(const QByteArray& bytes, const QString& folder)
{
    const std::optional<QImage> image = ImageCodec::decodeData(bytes);
    if (!image || image->isNull())
        return std::nullopt;
    if (!QFileInfo::exists(folder))
        StandardFolders::makePrivateFolder(folder);
    const int longer = std::max(image->width(), image->height());
    // The factor is how many times too long the longer side is: 1200 × 600 gives 1200 / 240 = 5.
    // An image of at most 240 on both sides is used as it is.
    const QImage small = longer <= 240 ? *image : ImageCodec::downscale(*image, longer / 240.0);
    const std::optional<QByteArray> jpeg = ImageCodec::jpegData(small, 0.75, 72);
    if (!jpeg)
        return std::nullopt;
    // A fresh UUID as the name keeps uploads running side by side from overwriting each other's
    // thumbnails.
    const QString path = QDir(folder).filePath(UuidText::text(QUuid::createUuid()) + QStringLiteral(".jpg"));
    if (!AtomicFile::write(path, *jpeg, AtomicFile::OwnerOnly))
        return std::nullopt;
    return path;
}

// Runs on a worker, so it works from copies and touches no member of the uploader. The one `now`
// goes into both the object name and the signature.
std::variant<Uploader::PreparedUpload, UploadError> Uploader::prepareUpload(
    const QString& file, const S3Config& config, const QDateTime& now)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return UploadError::unreadableFile();
    PreparedUpload prepared;
    prepared.body = input.readAll();
    // readAll() can return part of a file when reading fails, and only this check tells that from
    // a complete read.
    if (input.error() != QFileDevice::NoError)
        return UploadError::unreadableFile();
    const QFileInfo info(file);
    const QString ext = info.suffix().toLower();
    // An object name needs an extension, so a file without one is named as png.
    prepared.key = config.objectKey(S3Config::objectName(ext.isEmpty() ? QStringLiteral("png") : ext, now));
    const std::optional<S3Config::Target> target = config.target(prepared.key);
    const std::optional<QUrl> link = config.publicURL(prepared.key);
    if (!target || !link)
        return UploadError::badEndpoint();
    prepared.url = target->url;
    prepared.link = *link;
    prepared.fileName = info.fileName();
    const SigV4::Headers headers {
        { QStringLiteral("Content-Type"), contentType(file) },
        { QStringLiteral("Cache-Control"), QStringLiteral("public, max-age=31536000") },
    };
    // The signature covers the headers and the hash of the body, so startUpload() has to send
    // exactly `signature.headers` and `prepared.body`; a change to either after this point would
    // make it invalid.
    const SigV4::Signed signature = SigV4::sign(QStringLiteral("PUT"), target->host, target->canonicalURI, {},
        headers, SigV4::sha256Hex(prepared.body), config.accessKey.trimmed(), config.secretKey,
        config.region.trimmed(), QStringLiteral("s3"), now);
    prepared.headers = signature.headers;
    return prepared;
}

// Hops from the configuration callback to a worker for prepareUpload(), then back to the main
// thread for startUpload(). An error at either stage goes to `completion` and ends the upload
// there.
void Uploader::upload(const QString& file, Completion completion)
{
    QPointer<Uploader> self(this);
    withConfiguration([self, file, completion](std::variant<S3Config, UploadError> got) {
        if (const UploadError* error = std::get_if<UploadError>(&got)) {
            completion(UploadResult::failure(*error));
            return;
        }
        const S3Config config = std::get<S3Config>(got);
        GlobalQueue::async([self, file, config, completion] {
            auto prepared = prepareUpload(file, config, QDateTime::currentDateTimeUtc());
            MainQueue::async([self, prepared, config, completion] {
                if (const UploadError* error = std::get_if<UploadError>(&prepared)) {
                    completion(UploadResult::failure(*error));
                    return;
                }
                // The uploader may be gone by now. The request is then not started and
                // `completion` is not called, whereas the error above is reported either way.
                if (self)
                    self->startUpload(std::get<PreparedUpload>(prepared), config, completion);
            });
        });
    });
}

void Uploader::startUpload(PreparedUpload prepared, S3Config config, Completion completion)
{
    QNetworkReply* reply = UploaderAnswer::start(*session, QStringLiteral("PUT"), prepared.url,
        prepared.headers, prepared.body, limits.transferMs, limits.totalMs);
    auto thumbnail = std::make_shared<ThumbnailJob>();
    // With `this` as context the handler is dropped if the uploader goes away. The shared pointer
    // keeps the job alive until both this handler and the worker's have let go of it.
    connect(reply, &QNetworkReply::finished, this, [this, reply, prepared, config, thumbnail, completion] {
        completeUpload(reply, prepared, config, thumbnail, completion);
    });

    // Made while the bytes travel, so that the link is handed over the moment the answer comes.
    QPointer<Uploader> self(this);
    // QByteArray shares its data, so the worker gets the image without a second copy in memory.
    const QByteArray bytes = prepared.body;
    const QString folder = thumbsFolder();
    GlobalQueue::async([self, bytes, folder, thumbnail] {
        const std::optional<QString> path = makeThumbnail(bytes, folder);
        MainQueue::async([self, path, thumbnail] {
            thumbnail->done = true;
            thumbnail->path = path;
            if (!path)
                return;
            // After a failed upload, or without an uploader, nothing would refer to the file, so
            // it is removed. With a record id the answer came first and the listed record gets its
            // thumbnail now. With neither, the path waits in the job for completeUpload().
            if (thumbnail->uploadFailed || !self)
                QFile::remove(*path);
            else if (thumbnail->recordId)
                self->setThumbnail(*thumbnail->recordId, *path);
        });
    });
}

// Runs when the request finishes, before or after the thumbnail is ready. Both handlers run on the
// main thread, so they can settle the order through the job's plain fields without a lock.
void Uploader::completeUpload(QNetworkReply* reply, const PreparedUpload& prepared, const S3Config& config,
    const std::shared_ptr<ThumbnailJob>& thumbnail, const Completion& completion)
{
    reply->deleteLater();
    const UploaderAnswer::Answer answer = UploaderAnswer::read(reply);
    if (answer.failure) {
        // A thumbnail still being made is removed by its own handler, which sees this flag; one
        // already written is removed here.
        thumbnail->uploadFailed = true;
        if (thumbnail->path)
            QFile::remove(*thumbnail->path);
        completion(UploadResult::failure(*answer.failure));
        return;
    }
    QDateTime now = QDateTime::currentDateTimeUtc();
    // Cuts the time to whole seconds: 12:30:45.678 becomes 12:30:45.000.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const UploadRecord record { QUuid::createUuid(), prepared.link, prepared.key, config.bucket,
        config.endpoint, prepared.fileName, now, thumbnail->path };
    // The record was built without a path in this case, and the id lets the thumbnail's handler
    // find it later. If the job is done, the record already holds its final path or none.
    if (!thumbnail->done)
        thumbnail->recordId = record.id;
    // Listed (and announced) before the caller hears of the success.
    add(record);
    completion(UploadResult::success(prepared.link));
}
