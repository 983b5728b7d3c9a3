#pragma once

#include "KivKit/Files/JsonListFile.h"
#include "KivKit/Uploads/UploadError.h"
#include "KivShell/Uploads/S3Config.h"
#include "KivShell/Uploads/SigV4.h"
#include "KivShell/Uploads/UploadRecord.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Sends image files to the user's S3-compatible store, keeps the list of what was uploaded
// ("uploads.json" and small thumbnails in "UploadThumbs" in the data folder), tests the store's
// settings and deletes uploaded objects again. The records, their file and the change
// notification "KivShellUploadsDidChange" belong to the main thread; reading, hashing and signing
// run on worker threads.
class Uploader : public QObject {
    Q_OBJECT
public:
    // The process's uploader over the data folder and the settings, created on first use.
    static Uploader& shared();

    // The store's configuration now. Main thread.
    using ConfigurationSource = std::function<S3Config()>;
    // Reads the secret off the GUI thread and answers on the main thread.
    using SecretSource = std::function<void(std::function<void(Keychain::Answer)>)>;
    // An uploader keeping its list in `dataFolder`, reading the store's configuration from
    // `configuration` and its secret from `secret` (none: the configuration's own secret).
    Uploader(const QString& dataFolder, ConfigurationSource configuration, SecretSource secret = {},
        QObject* parent = nullptr);
    ~Uploader() override;

    using Completion = std::function<void(UploadResult)>;
    using ErrorCompletion = std::function<void(std::optional<UploadError>)>;

    // Newest first. Main thread.
    const QList<UploadRecord>& records() const { return list; }
    // What to tell the user when the list read at start had uploads that could not be read, and
    // where they are kept; none when it read whole.
    std::optional<QString> unreadNotice() const;
    // Whether the settings describe a store; the secret is only known once the keyring answered.
    bool isConfigured() const;

    // Uploads the file; the completion runs once, on the main thread, always after this returns.
    void upload(const QString& file, Completion completion);
    // The upload with progress and result toasts, the link copied to the clipboard. Main thread.
    void uploadAndCopyLink(const QString& file, Completion completion = {});
    // A signed HEAD of the bucket: no error when it answers with success.
    void testConnection(const S3Config& config, ErrorCompletion completion);
    // Deletes the stored object, then the record. Main thread.
    void deleteRecord(const UploadRecord& record, ErrorCompletion completion);
    // Drops the record and its thumbnail from the list; the stored object stays. Main thread.
    void remove(const UploadRecord& record);

    QString storePath() const { return store.path(); }
    QString thumbsFolder() const;
    // Whether a stored thumbnail path names a file inside this uploader's thumbnail folder (paths
    // from the list file are read or deleted only there).
    bool ownsThumbnail(const QString& path) const;

    // The text between the first "<tag>" and the first "</tag>" after it, unchanged.
    static std::optional<QString> xmlValue(const QString& body, const QString& tag);
    // The MIME type of the file's own extension, else "application/octet-stream".
    static QString contentType(const QString& file);
    // A JPEG of at most 240 pixels on its longer side in `folder`; its path, or none.
    static std::optional<QString> makeThumbnail(const QByteArray& bytes, const QString& folder);

    // Everything an upload sends, made off the main thread.
    struct PreparedUpload {
        QUrl url;
        SigV4::Headers headers;
        QByteArray body;
        QUrl link;
        QString key;
        QString fileName;
    };
    static std::variant<PreparedUpload, UploadError> prepareUpload(
        const QString& file, const S3Config& config, const QDateTime& now);

    // Time limits of every store request: without progress, and in all.
    struct Limits {
        int transferMs = 60'000;
        int totalMs = 600'000;
    };
    Limits limits;

signals:
    // The list could not be written (it stays in memory).
    void saveFailed();

private:
    struct ThumbnailJob;

    // The configuration with its secret, or why there is none (an incomplete store, a keyring that
    // failed); `use` runs on the main thread, always after this returns.
    void withConfiguration(std::function<void(std::variant<S3Config, UploadError>)> use);
    void deleteFrom(const S3Config& config, const UploadRecord& record, ErrorCompletion completion);

    void startUpload(PreparedUpload prepared, S3Config config, Completion completion);
    void completeUpload(QNetworkReply* reply, const PreparedUpload& prepared, const S3Config& config,
        const std::shared_ptr<ThumbnailJob>& thumbnail, const Completion& completion);
    void completeDelete(QNetworkReply* reply, const UploadRecord& record, const ErrorCompletion& completion);
    QNetworkReply* send(const QString& method, const S3Config& config, const S3Config::Target& target,
        const SigV4::Headers& headers, const QByteArray& body, const QString& payloadHash);
    void add(const UploadRecord& record);
    void save();
    void load();
    void setThumbnail(const QUuid& id, const QString& path);

    JsonListFile store;
    ConfigurationSource configuration;
    SecretSource secret;
    QList<UploadRecord> list;
    std::unique_ptr<QNetworkAccessManager> session;
};
