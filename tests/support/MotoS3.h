#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A real S3-compatible server for a test: moto on a free loopback port with IAM authentication
// on (tests/support/moto_s3.py), one bucket, a key that may do everything and a key that may do
// everything but put objects. The bucket is read back through botocore, an implementation of
// the signing of its own. Stops with the object.
class MotoS3 {
public:
    struct Key {
        QString accessKey;
        QString secretKey;
    };
    struct Object {
        QByteArray body;
        QString contentType;
        QString cacheControl;
    };

    // Starts the server and waits for its keys (moto takes seconds to start on a busy machine).
    MotoS3();
    ~MotoS3();
    MotoS3(const MotoS3&) = delete;
    MotoS3& operator=(const MotoS3&) = delete;

    // Empty once the server runs; else why it does not (moto missing, no answer).
    const QString& error() const { return failure; }

    QString endpoint;
    QString region;
    QString bucket;
    Key full;
    Key noPut;

    // The keys in the bucket; the object under a key, or none with the server's reason in `why`.
    QStringList keys();
    std::optional<Object> object(const QString& key, QString* why = nullptr);

private:
    std::optional<QByteArray> ask(const QByteArray& command);

    std::unique_ptr<QProcess> process;
    QString failure;
};
