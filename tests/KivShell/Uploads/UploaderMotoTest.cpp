// Uploads, tests and deletions against a real S3 server (moto with IAM authentication on), which
// checks every Signature Version 4; the bucket is read back through botocore.
#include "KivKit/Notifications.h"
#include "KivShell/Uploads/Uploader.h"
#include "MotoS3.h"
#include "Platform/NotificationCenter.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace UploaderMotoTestLocal {

// Encodes a two-coloured picture in memory, the top left quarter standing out from the rest. The
// result is a real PNG, so it can be decoded for a thumbnail, and callers choose the size when the
// scaled result matters.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(30, 60, 90));
    painter.fillRect(QRect(0, 0, width / 2, height / 2), QColor(250, 200, 10));
    // Drawing has to be finished before the image is encoded, so the painter lets go of it here
    // and not at the end of the function.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The server object is shared by the whole suite, while gtest builds a new fixture, and so two new
// temporary folders, for each test. Objects uploaded by one test can still be in the bucket during
// the next, which is why the tests look for their own key and never count what the bucket holds.
class UploaderMotoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { moto = new MotoS3; }
    static void TearDownTestSuite()
    {
        delete moto;
        moto = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the server
        // without checking it again.
        ASSERT_TRUE(moto->error().isEmpty())
            << "the S3 test server is needed: " << moto->error().toStdString();
    }

    // Builds a working configuration for one key; the key decides what the server permits. Path
    // style puts the bucket in the URL path instead of the host name, so no host name per bucket
    // has to resolve.
    static S3Config configFor(const MotoS3::Key& key)
    {
        S3Config config;
        config.endpoint = moto->endpoint;
        config.bucket = moto->bucket;
        config.region = moto->region;
        config.accessKey = key.accessKey;
        config.secretKey = key.secretKey;
        config.pathStyle = true;
        return config;
    }

    // The lambda holds its own copy of the configuration, so a test that later changes its
    // variable does not affect an uploader it has already built.
    std::unique_ptr<Uploader> uploaderWith(const S3Config& config)
    {
        return std::make_unique<Uploader>(data.path(), [config] { return config; });
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        TestSupport::writeFile(path, bytes);
        return path;
    }

    // Runs one upload to its end. An empty return means that 30 seconds passed without a
    // completion; a failed upload is a filled result whose isSuccess() is false. Tests have to
    // tell the two apart before they read the error.
    static std::optional<UploadResult> uploadAndWait(Uploader& uploader, const QString& file)
    {
        std::optional<UploadResult> result;
        uploader.upload(file, [&](UploadResult outcome) { result = outcome; });
        TestSupport::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(30));
        return result;
    }

    // Turns a call that reports through an ErrorCompletion into a return value with two levels.
    // The outer optional is empty if no answer came within 30 seconds; the inner one is empty if
    // the answer was a success.
    static std::optional<std::optional<UploadError>> waitFor(
        const std::function<void(Uploader::ErrorCompletion)>& start)
    {
        std::optional<std::optional<UploadError>> result;
        // Assigning an empty inner optional still fills the outer one, so a success ends the wait
        // just as an error does.
        start([&](std::optional<UploadError> error) { result = error; });
        TestSupport::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(30));
        return result;
    }

    static inline MotoS3* moto = nullptr;
    QTemporaryDir data;
    QTemporaryDir files;
};

TEST_F(UploaderMotoTest, FilesLandByteExactWithTheirTypes)
{
    struct Case {
        const char* name;
        QString fileName;
        QString prefix;
        QString keyStart;
        QString keyEnd;
        QString contentType;
    };
    // The key's ending and the content type are decided separately: "shot" without an extension
    // gets a key ending in .png but is sent as application/octet-stream. In the prefix " /my
    // shots" the leading blank and slash go and the inner blank stays, so the key starts with "my
    // shots/".
    const QList<Case> cases {
        { "upper-case PNG extension", QStringLiteral("shot.PNG"), QString(), QString(),
            QStringLiteral(".png"), QStringLiteral("image/png") },
        { "no extension", QStringLiteral("shot"), QString(), QString(), QStringLiteral(".png"),
            QStringLiteral("application/octet-stream") },
        { "prefix with a blank", QStringLiteral("shot.jpg"), QStringLiteral(" /my shots"),
            QStringLiteral("my shots/"), QStringLiteral(".jpg"), QStringLiteral("image/jpeg") },
    };
    // All cases send the same PNG bytes, shot.jpg too, which shows that the content type follows
    // the file name and not the content.
    const QByteArray bytes = pngBytes(1000, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S3Config config = configFor(moto->full);
        config.prefix = c.prefix;
        auto uploader = uploaderWith(config);
        QStringList events;
        QObject context;
        NotificationCenter::defaultCenter().observe(KivShellUploadsDidChange, &context,
            [&](const QVariant&) { events << QStringLiteral("changed"); });
        std::optional<UploadResult> result;
        // The upload is started by hand instead of through uploadAndWait because the completion
        // also has to enter itself in the list of events.
        uploader->upload(writeFile(c.fileName, bytes), [&](UploadResult outcome) {
            events << QStringLiteral("completed");
            result = outcome;
        });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(30)));
        ASSERT_TRUE(result->isSuccess()) << result->error()->errorDescription().toStdString();
        // Only the first two events are compared, so a further change announced later does not
        // disturb the check.
        EXPECT_EQ(events.mid(0, 2), (QStringList { QStringLiteral("changed"), QStringLiteral("completed") }))
            << "the record is listed before the caller hears of the success";

        ASSERT_EQ(uploader->records().size(), 1);
        const UploadRecord record = uploader->records().first();
        EXPECT_TRUE(record.key.startsWith(c.keyStart)) << record.key.toStdString();
        EXPECT_TRUE(record.key.endsWith(c.keyEnd)) << record.key.toStdString();
        EXPECT_EQ(record.link, *result->link());
        // The link given to the caller, the one in the record and the one computed from the
        // configuration and key must all agree.
        EXPECT_EQ(record.link, config.publicURL(record.key));
        EXPECT_EQ(record.fileName, c.fileName);
        EXPECT_EQ(record.bucket, config.bucket);
        EXPECT_EQ(record.endpoint, config.endpoint);

        QString why;
        const std::optional<MotoS3::Object> stored = moto->object(record.key, &why);
        ASSERT_TRUE(stored) << why.toStdString();
        EXPECT_TRUE(stored->body == bytes) << "the bucket holds exactly the file";
        EXPECT_EQ(stored->contentType, c.contentType);
        EXPECT_EQ(stored->cacheControl, QStringLiteral("public, max-age=31536000"));
        // The cases share one data folder. A list left behind would be loaded by the next case's
        // uploader, and its check for exactly one record would fail.
        QFile::remove(uploader->storePath());
    }
}

TEST_F(UploaderMotoTest, RecordAndThumbnailAreKeptOnDisk)
{
    auto uploader = uploaderWith(configFor(moto->full));
    const std::optional<UploadResult> result
        = uploadAndWait(*uploader, writeFile(QStringLiteral("wide.png"), pngBytes(1000, 500)));
    ASSERT_TRUE(result && result->isSuccess());
    // The thumbnail is made while the bytes travel; it joins the record when it is ready.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return uploader->records().value(0).thumbPath.has_value(); }));
    const UploadRecord record = uploader->records().first();

    // The path comes from the record, so the checks below follow what the uploader noted and do
    // not search the folder for a file.
    const QString thumb = *record.thumbPath;
    EXPECT_EQ(QFileInfo(thumb).absolutePath(), QDir(data.path()).filePath(QStringLiteral("UploadThumbs")));
    EXPECT_NE(QFileInfo(thumb).completeBaseName(), record.id.toString(QUuid::WithoutBraces).toUpper())
        << "named by a fresh identifier, not the record's";
    QImageReader reader(thumb);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    // The source is 1000 by 500, a ratio of two to one. Half of 239 is 119.5, and the expected
    // height is the whole number below it, not a rounded 120.
    EXPECT_EQ(reader.size(), QSize(239, 119));

    const QByteArray file = TestSupport::readFile(uploader->storePath());
    EXPECT_FALSE(file.contains('\n')) << "written compactly";
    const QJsonObject stored = QJsonDocument::fromJson(file).array().first().toObject();
    // The identifier is compared as text, so its stored form is fixed too: upper case and without
    // braces.
    EXPECT_EQ(
        stored.value(QStringLiteral("id")).toString(), record.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(stored.value(QStringLiteral("thumbPath")).toString(), thumb);
    // The stored time is in UTC with whole seconds: 2025-01-02T03:04:05Z matches, while a fraction
    // such as 05.5Z or an offset such as +07:00 does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(stored.value(QStringLiteral("date")).toString())
                    .hasMatch());

    // A second uploader over the same folder reads the same list.
    Uploader reread(data.path(), [] { return S3Config {}; });
    // The second uploader has an empty configuration, which shows that reading the list does not
    // depend on a store being set up.
    EXPECT_EQ(reread.records(), uploader->records());
}

TEST_F(UploaderMotoTest, RefusalsGiveTheirTextsAndNoRecord)
{
    // An empty file stands for the shared valid picture. Status 0 belongs to failures that carry
    // no HTTP answer. Only the start of the text is compared, since the server's own wording may
    // follow it.
    struct Case {
        const char* name;
        std::function<void(S3Config&)> change;
        QString file;
        UploadError::Kind kind;
        int status;
        QString textStart;
    };
    // The first three cases get as far as the server and carry its status; the last three fail
    // over the file, the endpoint or the settings and have kinds of their own.
    const QList<Case> cases {
        { "wrong secret",
            [](S3Config& c) { c.secretKey = QStringLiteral("wrongSecretWrongSecretWrongSecret0000000"); },
            QString(), UploadError::Kind::http, 403,
            QStringLiteral("Access denied (403). Check the access key, secret and bucket policy. "
                           "SignatureDoesNotMatch: ") },
        { "key without PutObject", [](S3Config& c) { c = configFor(moto->noPut); }, QString(),
            UploadError::Kind::http, 403,
            QStringLiteral(
                "Access denied (403). Check the access key, secret and bucket policy. AccessDenied") },
        { "missing bucket", [](S3Config& c) { c.bucket = QStringLiteral("no-such-bucket"); }, QString(),
            UploadError::Kind::http, 404, QStringLiteral("Bucket not found (404). NoSuchBucket") },
        { "unreadable file", [](S3Config&) {}, QStringLiteral("/nonexistent/shot.png"),
            UploadError::Kind::unreadableFile, 0, QStringLiteral("The file could not be read.") },
        { "endpoint without host", [](S3Config& c) { c.endpoint = QStringLiteral("https://"); }, QString(),
            UploadError::Kind::badEndpoint, 0, QStringLiteral("The endpoint address is not valid.") },
        { "not configured", [](S3Config& c) { c.secretKey.clear(); }, QString(),
            UploadError::Kind::notConfigured, 0, QStringLiteral("Upload is not set up.") },
    };
    const QString file = writeFile(QStringLiteral("shot.png"), pngBytes(40, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a configuration that works and spoils at most one thing, so the
        // error can only come from that change or from the file.
        S3Config config = configFor(moto->full);
        c.change(config);
        auto uploader = uploaderWith(config);
        const std::optional<UploadResult> result = uploadAndWait(*uploader, c.file.isEmpty() ? file : c.file);
        ASSERT_TRUE(result);
        ASSERT_FALSE(result->isSuccess());
        const UploadError error = *result->error();
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.status, c.status);
        EXPECT_TRUE(error.errorDescription().startsWith(c.textStart))
            << error.errorDescription().toStdString();
        // A failure must leave no trace in memory or on disk; the list file is not even created.
        EXPECT_TRUE(uploader->records().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(uploader->storePath()));
    }
    // The condition never holds, so the full 300 ms pass. That gives a thumbnail begun alongside a
    // failed upload time to appear before the folder is inspected.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    // All cases used the same data folder, so one look covers them together. A folder that was
    // never created also lists as empty and passes.
    EXPECT_TRUE(
        QDir(QDir(data.path()).filePath(QStringLiteral("UploadThumbs"))).entryList(QDir::Files).isEmpty())
        << "a failed upload leaves no thumbnail behind";
}

// The configuration to test is handed over as an argument. The uploader itself keeps the working
// one throughout, so the two refusals below show that the argument is used and not the uploader's
// own settings.
TEST_F(UploaderMotoTest, ConnectionTestAnswersForTheBucket)
{
    auto uploader = uploaderWith(configFor(moto->full));
    S3Config good = configFor(moto->full);
    auto answer = waitFor([&](Uploader::ErrorCompletion done) { uploader->testConnection(good, done); });
    ASSERT_TRUE(answer);
    // The text after the check is evaluated only if the check fails, that is when there is an
    // error to read, so the empty inner optional of a success is never dereferenced.
    EXPECT_FALSE(answer->has_value()) << (*answer)->errorDescription().toStdString();

    S3Config missing = good;
    missing.bucket = QStringLiteral("not-there");
    answer = waitFor([&](Uploader::ErrorCompletion done) { uploader->testConnection(missing, done); });
    ASSERT_TRUE(answer && answer->has_value());
    EXPECT_EQ((*answer)->status, 404);

    S3Config wrong = good;
    wrong.secretKey = QStringLiteral("x");
    answer = waitFor([&](Uploader::ErrorCompletion done) { uploader->testConnection(wrong, done); });
    ASSERT_TRUE(answer && answer->has_value());
    EXPECT_EQ((*answer)->status, 403);
}

TEST_F(UploaderMotoTest, DeletionRemovesTheObjectOnlyFromItsOwnStore)
{
    const S3Config config = configFor(moto->full);
    auto uploader = uploaderWith(config);
    ASSERT_TRUE(
        uploadAndWait(*uploader, writeFile(QStringLiteral("a.png"), pngBytes(300, 200)))->isSuccess());
    // The record is copied only after its thumbnail has joined it; the copy's thumbPath is needed
    // at the end, when the record itself has left the list.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return uploader->records().value(0).thumbPath.has_value(); }));
    const UploadRecord record = uploader->records().first();
    // The object has to be in the bucket now, or its absence after the deletion would prove
    // nothing.
    ASSERT_TRUE(moto->keys().contains(record.key));

    // Another bucket or endpoint configured: nothing is deleted there, so nothing is reported gone.
    for (const auto& [name, change] : QList<std::pair<const char*, std::function<void(S3Config&)>>> {
             { "other bucket", [](S3Config& c) { c.bucket = QStringLiteral("other"); } },
             { "other endpoint", [](S3Config& c) { c.endpoint = QStringLiteral("http://127.0.0.2:1"); } },
             { "no configuration", [](S3Config& c) { c = S3Config {}; } },
         }) {
        SCOPED_TRACE(name);
        S3Config other = config;
        change(other);
        // This uploader reads the same data folder and so knows the record, but its configuration
        // points to another store or to none.
        Uploader elsewhere(data.path(), [other] { return other; });
        const auto answer
            = waitFor([&](Uploader::ErrorCompletion done) { elsewhere.deleteRecord(record, done); });
        ASSERT_TRUE(answer && answer->has_value());
        EXPECT_EQ((*answer)->kind, UploadError::Kind::otherStore);
        // A refused deletion keeps the record in the list, so the user can still delete it once
        // the right store is configured.
        EXPECT_EQ(elsewhere.records().size(), 1);
    }
    EXPECT_TRUE(moto->keys().contains(record.key));

    // With the matching configuration one call removes all three parts: the object in the bucket,
    // the entry in the list and the thumbnail file.
    const auto answer
        = waitFor([&](Uploader::ErrorCompletion done) { uploader->deleteRecord(record, done); });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->has_value());
    EXPECT_FALSE(moto->keys().contains(record.key));
    EXPECT_TRUE(uploader->records().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(*record.thumbPath));
}

} // namespace UploaderMotoTestLocal
