/*
 * Keeps the list of uploaded images in memory and in a JSON file, and sends signed requests that
 * test the store or delete from it. A deletion first gets the settings and the keyring's secret
 * from withConfiguration, then checks that the record belongs to that store, then goes out through
 * send; the finished reply is read by UploaderAnswer, and success drops the record. The list is
 * loaded once by the constructor, and each later change to it ends in save, which writes the whole
 * list and posts the change notification.
 */
#include "KivShell/Uploads/Uploader.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Uploads/UploaderAnswer.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

// The two sources are functions, so the settings and the keyring are asked again whenever they are
// needed, and a changed setting counts from the next request on.
Uploader& Uploader::shared()
{
    // Lives for the process: uploads and their completions may still arrive at its end.
    static Uploader* const uploader = new Uploader(
        AppSettings::appSupportDirectory().value_or(QString()),
        [] { return S3Config::fromSettings(AppSettings::shared()); },
        [](std::function<void(Keychain::Answer)> answer) {
            Keychain::readAsync(S3Config::secretAccount, std::move(answer));
        });
    return *uploader;
}

Uploader::Uploader(
    const QString& dataFolder, ConfigurationSource configuration, SecretSource secret, QObject* parent)
    : QObject(parent)
    , store(QDir(dataFolder).filePath(QStringLiteral("uploads.json")), lcUpload())
    , configuration(std::move(configuration))
    , secret(std::move(secret))
    , session(std::make_unique<QNetworkAccessManager>())
{
    // Redirects are answers like any other: a 301 or 307 means the wrong region or endpoint,
    // never a reason to send the signed request to another host.
    session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Loaded here so that records() and unreadNotice() can answer from the first call on.
    load();
}

Uploader::~Uploader() = default;

// With a secret source the answer covers the store settings only, because the keyring answers
// later. True is therefore no promise: withConfiguration can still end in notConfigured or a
// keyring error.
bool Uploader::isConfigured() const
{
    const S3Config config = configuration();
    return secret ? config.hasStore() : config.isConfigured();
}

void Uploader::withConfiguration(std::function<void(std::variant<S3Config, UploadError>)> use)
{
    // Read once and copied into the callbacks, so settings edited while the keyring is being asked
    // do not mix with the older ones.
    const S3Config config = configuration();
    if (!secret || !config.hasStore()) {
        // Queued even though the answer is already known, so that callers see the same order on
        // both paths: this method returns first, then use runs.
        MainQueue::async([config, use = std::move(use)] {
            if (config.isConfigured())
                use(config);
            else
                use(UploadError::notConfigured());
        });
        return;
    }
    secret([config, use = std::move(use)](Keychain::Answer answer) {
        if (answer.status != Keychain::Status::ok) {
            use(UploadError::keyring(Keychain::failureText(answer.status)));
            return;
        }
        S3Config withSecret = config;
        // An ok answer without a value becomes an empty secret, and isConfigured below decides
        // whether that will do.
        withSecret.secretKey = answer.value.value_or(QString());
        if (withSecret.isConfigured())
            use(withSecret);
        else
            use(UploadError::notConfigured());
    });
}

// The folder sits beside the list file: /data/uploads.json gives /data/UploadThumbs.
QString Uploader::thumbsFolder() const
{
    return QFileInfo(store.path()).absolutePath() + QStringLiteral("/UploadThumbs");
}

bool Uploader::ownsThumbnail(const QString& path) const
{
    const QFileInfo file(path);
    if (!file.isAbsolute())
        return false;
    // Compared after resolving links and "..", so that no path leads out of the folder.
    const QString folder = QFileInfo(thumbsFolder()).canonicalFilePath();
    const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so without the isEmpty test two
    // missing folders would compare equal. Only direct children of the folder pass, and since the
    // file's own name is not resolved above, a symbolic link is refused separately.
    return !folder.isEmpty() && parent == folder && !file.isSymLink();
}

void Uploader::load()
{
    list.clear();
    store.load([this](const QJsonValue& value) {
        const std::optional<UploadRecord> record = UploadRecord::fromJson(value);
        if (record)
            list.append(*record);
        // Tells the store whether this entry was read; an unreadable one is left out of the list
        // and the loading goes on.
        return record.has_value();
    });
}

std::optional<QString> Uploader::unreadNotice() const
{
    if (!store.lastLoadSkipped())
        return std::nullopt;
    return Lang::pick(QStringLiteral("Some earlier uploads could not be read. The old list is kept in %1."),
        QStringLiteral("Không đọc được một số ảnh đã tải lên trước đây. Danh sách cũ vẫn được giữ ở %1."))
        .arg(QDir::toNativeSeparators(store.skippedContentFile()));
}

void Uploader::save()
{
    QJsonArray array;
    for (const UploadRecord& record : std::as_const(list))
        array.append(record.toJson());
    if (!store.save(array)) {
        const auto toast = Kiv::shared().toast;
        toast(Lang::pick(QStringLiteral("Couldn't save the list of uploads"),
                  QStringLiteral("Không lưu được danh sách ảnh đã tải lên")),
            QDir::toNativeSeparators(store.path()), KivMood::error);
        emit saveFailed();
    }
    // Posted after a failed write too, because the list in memory has changed either way.
    NotificationCenter::defaultCenter().post(KivShellUploadsDidChange);
}

void Uploader::add(const UploadRecord& record)
{
    // Put in front to keep the list newest first.
    list.prepend(record);
    save();
}

void Uploader::setThumbnail(const QUuid& id, const QString& path)
{
    for (UploadRecord& record : list) {
        if (record.id == id) {
            record.thumbPath = path;
            save();
            return;
        }
    }
    // The record went before its thumbnail was ready.
    QFile::remove(path);
}

void Uploader::remove(const UploadRecord& record)
{
    if (record.thumbPath && ownsThumbnail(*record.thumbPath))
        QFile::remove(*record.thumbPath);
    // Matched by id, not by ==, because the caller's copy may differ from the entry, for example
    // when setThumbnail ran after it was taken.
    list.removeIf([&](const UploadRecord& entry) { return entry.id == record.id; });
    save();
}

std::optional<QString> Uploader::xmlValue(const QString& body, const QString& tag)
{
    return UploaderAnswer::xmlValue(body, tag);
}

// The payload hash must be that of the body, since it goes into the signature. The caller owns the
// reply and has to release it.
QNetworkReply* Uploader::send(const QString& method, const S3Config& config, const S3Config::Target& target,
    const SigV4::Headers& headers, const QByteArray& body, const QString& payloadHash)
{
    // The access key and region are trimmed as they are signed, while the secret goes in as it is.
    // The time is taken at the moment of sending, because S3 refuses signatures whose time is too
    // far from its own clock.
    const SigV4::Signed signature = SigV4::sign(method, target.host, target.canonicalURI, {}, headers,
        payloadHash, config.accessKey.trimmed(), config.secretKey, config.region.trimmed(),
        QStringLiteral("s3"), QDateTime::currentDateTimeUtc());
    return UploaderAnswer::start(
        *session, method, target.url, signature.headers, body, limits.transferMs, limits.totalMs);
}

// Works on the given configuration, secret included, and asks neither the settings nor the
// keyring. The two early failures call the completion before this returns; a network answer comes
// later.
void Uploader::testConnection(const S3Config& config, ErrorCompletion completion)
{
    if (!config.isConfigured()) {
        completion(UploadError::notConfigured());
        return;
    }
    const std::optional<S3Config::Target> target = config.target(QString());
    if (!target) {
        completion(UploadError::badEndpoint());
        return;
    }
    QNetworkReply* reply
        = send(QStringLiteral("HEAD"), config, *target, {}, {}, QString(SigV4::emptyPayloadHash));
    connect(reply, &QNetworkReply::finished, this, [reply, completion] {
        // Deleted later, not at once: this runs inside the reply's own signal, and the reply is
        // still read below.
        reply->deleteLater();
        const UploaderAnswer::Answer answer = UploaderAnswer::read(reply);
        if (answer.failure)
            completion(answer.failure);
        else
            completion(std::nullopt);
    });
}

void Uploader::deleteRecord(const UploadRecord& record, ErrorCompletion completion)
{
    // The keyring may answer after the uploader is gone. The callback then stops without calling
    // the completion.
    QPointer<Uploader> self(this);
    withConfiguration([self, record, completion](std::variant<S3Config, UploadError> got) {
        if (!self)
            return;
        if (const UploadError* error = std::get_if<UploadError>(&got)) {
            // A keyring that failed says so; without a store only the record's own store matters.
            completion(error->kind == UploadError::Kind::keyring ? *error : UploadError::otherStore());
            return;
        }
        self->deleteFrom(std::get<S3Config>(got), record, completion);
    });
}

void Uploader::deleteFrom(const S3Config& config, const UploadRecord& record, ErrorCompletion completion)
{
    // Only the store the record was uploaded to can delete it; any other answer (a 404 from
    // another store above all) would report an image gone that is still online.
    const bool sameStore = config.isConfigured() && config.bucket.trimmed() == record.bucket.trimmed()
        && config.endpoint.trimmed() == record.endpoint.trimmed();
    // The comparison above trims both sides, as records keep their settings untrimmed: "photos "
    // matches "photos". Otherwise the text must be equal, so an endpoint with an added slash
    // counts as another store. Region and access key are not compared, so new credentials can
    // still delete old uploads.
    const std::optional<S3Config::Target> target = sameStore ? config.target(record.key) : std::nullopt;
    if (!target) {
        completion(UploadError::otherStore());
        return;
    }
    QNetworkReply* reply
        = send(QStringLiteral("DELETE"), config, *target, {}, {}, QString(SigV4::emptyPayloadHash));
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, record, completion] { completeDelete(reply, record, completion); });
}

// The record leaves the list before the completion runs. On any other failure it stays, so that
// the deletion can be tried again.
void Uploader::completeDelete(
    QNetworkReply* reply, const UploadRecord& record, const ErrorCompletion& completion)
{
    reply->deleteLater();
    const UploaderAnswer::Answer answer = UploaderAnswer::read(reply);
    // 404: the object is already gone from this very store.
    if (!answer.failure || answer.status == 404) {
        remove(record);
        completion(std::nullopt);
        return;
    }
    completion(answer.failure);
}
