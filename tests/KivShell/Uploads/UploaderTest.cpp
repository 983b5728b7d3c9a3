// The uploader's answers and its list, against a small HTTP server of the test's own that answers
// what S3 would in the cases a real server is hard to bring to (redirects, errors, slowness).
#include "KivShell/Uploads/Uploader.h"
#include "KivKit/Notifications.h"
#include "Platform/NotificationCenter.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace UploaderTestLocal {

// The server and both folders are members, so each test begins with no requests, no list and no
// thumbnails. Tests that need an existing list write it to the data folder before they build the
// uploader.
class UploaderTest : public ::testing::Test {
protected:
    // The blanks around the access key are deliberate; the signature test expects them to be gone.
    // pathStyle is left at its default, and the requests are still expected under /b/.
    S3Config config() const
    {
        S3Config c;
        c.endpoint = server.baseURL();
        c.bucket = QStringLiteral("b");
        c.region = QStringLiteral("eu-west-1");
        c.accessKey = QStringLiteral(" AK ");
        c.secretKey = QStringLiteral("secret");
        return c;
    }
    std::unique_ptr<Uploader> uploader()
    {
        const S3Config c = config();
        return std::make_unique<Uploader>(data.path(), [c] { return c; });
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        TestSupport::writeFile(path, bytes);
        return path;
    }
    // Waits up to 20 seconds for the completion; an empty return means that it never came, not
    // that the upload failed.
    static std::optional<UploadResult> uploadAndWait(Uploader& uploader, const QString& path)
    {
        std::optional<UploadResult> result;
        uploader.upload(path, [&](UploadResult outcome) { result = outcome; });
        TestSupport::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(20));
        return result;
    }
    // Bucket and endpoint carry extra blanks although the configuration has none in either.
    // DeletionAnswers still expects such a record to count as belonging to the configured store,
    // so the comparison has to ignore blanks at the ends. The time is in UTC with whole seconds, a
    // form the list can read back.
    UploadRecord record(const QString& key, std::optional<QString> thumb = std::nullopt) const
    {
        return UploadRecord { QUuid::createUuid(), QUrl(QStringLiteral("https://cdn/x")), key,
            QStringLiteral(" b "), config().endpoint + QLatin1Char(' '), QStringLiteral("x.png"),
            QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), QTimeZone::utc()), std::move(thumb) };
    }
    // Takes raw bytes instead of records, so a test can also plant text that is not valid JSON.
    // The name has to be the one the uploader uses for its list.
    void writeList(const QByteArray& json)
    {
        TestSupport::writeFile(QDir(data.path()).filePath(QStringLiteral("uploads.json")), json);
    }

    TestHttpServer server;
    QTemporaryDir data;
    QTemporaryDir files;
};

TEST_F(UploaderTest, SendsExactlyTheSignedRequest)
{
    auto up = uploader();
    const QByteArray bytes("not an image, just bytes");
    // The extension is one without a known type, which leads to application/octet-stream below,
    // and the bytes cannot be decoded as a picture.
    const std::optional<UploadResult> result = uploadAndWait(*up, file(QStringLiteral("notes.qqq"), bytes));
    ASSERT_TRUE(result && result->isSuccess());
    ASSERT_EQ(server.requests.size(), 1);
    const TestHttpServer::Request& request = server.requests.first();
    EXPECT_EQ(request.method, QByteArray("PUT"));
    // The record's key must be the path that was really requested; otherwise a later deletion
    // would ask for a different object.
    EXPECT_EQ(QString::fromUtf8(request.target), QStringLiteral("/b/") + up->records().first().key);
    EXPECT_EQ(request.body, bytes);
    EXPECT_EQ(request.headers.value("content-type"), QByteArray("application/octet-stream"));
    EXPECT_EQ(request.headers.value("cache-control"), QByteArray("public, max-age=31536000"));
    // The hash in the header is that of the body that arrived, so the signature covers the content
    // itself.
    EXPECT_EQ(request.headers.value("x-amz-content-sha256"), SigV4::sha256Hex(bytes).toLatin1());
    // The port is part of the host header. This header is signed, so the value sent and the value
    // signed must not differ.
    EXPECT_EQ(request.headers.value("host"), QStringLiteral("127.0.0.1:%1").arg(server.port()).toLatin1());
    const QByteArray authorization = request.headers.value("authorization");
    EXPECT_TRUE(authorization.startsWith("AWS4-HMAC-SHA256 Credential=AK/")) << "the access key is trimmed";
    // Signature Version 4 wants the signed header names in lower case and in alphabetical order.
    // The string also fixes the region and shows that the type and the caching rule are signed,
    // not merely sent.
    EXPECT_TRUE(
        authorization.contains("/eu-west-1/s3/aws4_request,SignedHeaders=cache-control;content-type;host;"
                               "x-amz-content-sha256;x-amz-date,Signature="));
    EXPECT_FALSE(request.headers.contains("cookie"));
    // Not an image: the upload counts, the record has no thumbnail.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(up->records().first().thumbPath.has_value());
    // A missing thumbnail is stored by leaving the name out of the object, not as a null or an
    // empty text.
    EXPECT_FALSE(QJsonDocument::fromJson(TestSupport::readFile(up->storePath()))
                     .array()
                     .first()
                     .toObject()
                     .contains(QStringLiteral("thumbPath")));
}

TEST_F(UploaderTest, ServerAnswersBecomeErrorTexts)
{
    struct Case {
        const char* name;
        TestHttpServer::Response response;
        bool success;
        QString text;
    };
    const QByteArray body("<Error><Code>AccessDenied</Code><Message>Access Denied</Message></Error>");
    // The error text is a fixed sentence for the status, then the code and message joined by a
    // colon. With only a message, as in the 404 case, the message stands alone; an empty code adds
    // nothing. The redirects drop the detail altogether, even though the 301 carries the same body
    // as the 403.
    const QList<Case> cases {
        { "any 2xx is success", { 204, {}, "<whatever/>" }, true, {} },
        { "403 with code and message", { 403, {}, body }, false,
            QStringLiteral("Access denied (403). Check the access key, secret and bucket policy. "
                           "AccessDenied: Access Denied") },
        { "301 never shows its detail, nor is it followed",
            { 301, { { "Location", "http://127.0.0.1:9/elsewhere" } }, body }, false,
            QStringLiteral("Wrong region or endpoint for this bucket.") },
        { "307", { 307, { { "Location", "http://127.0.0.1:9/elsewhere" } }, {} }, false,
            QStringLiteral("Wrong region or endpoint for this bucket.") },
        { "500 without body", { 500, {}, {} }, false, QStringLiteral("The server answered 500.") },
        { "503 with an empty code", { 503, {}, "<Code></Code>" }, false,
            QStringLiteral("The server answered 503.") },
        { "404 with a message only", { 404, {}, "<Message>gone</Message>" }, false,
            QStringLiteral("Bucket not found (404). gone") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.handler = [&](const TestHttpServer::Request&) { return c.response; };
        // Clearing the requests of the case before lets the count below speak for this upload
        // alone.
        server.requests.clear();
        auto up = uploader();
        const std::optional<UploadResult> result = uploadAndWait(*up, file(QStringLiteral("a.png"), "x"));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->isSuccess(), c.success);
        // The count covers only this server. A redirect that was followed would go to port 9
        // instead, and would show up as a different error text in the next check.
        EXPECT_EQ(server.requests.size(), 1) << "one request, no retries and no redirects";
        if (!c.success) {
            EXPECT_EQ(result->error()->errorDescription(), c.text);
        }
        EXPECT_EQ(up->records().size(), c.success ? 1 : 0);
        // The successful case leaves a list in the shared data folder; without this the next
        // uploader would load its record and the expected count of 0 would fail.
        QFile::remove(up->storePath());
    }
}

TEST_F(UploaderTest, SlowDownOrBrokenServersAreNetworkErrors)
{
    // Listening on port 0 lets the system choose a free port. Once closed again, it is a port
    // where nobody listens, so a connection to it is refused at once instead of timing out.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 closedPort = closed.serverPort();
    closed.close();

    struct Case {
        const char* name;
        TestHttpServer::Response response;
        bool down;
        UploadError::Kind kind;
        QString text;
    };
    // The values after a response's body tell the cases apart: -1 for the answer that does not
    // come in time, the first flag for a body cut short, the second for a connection dropped
    // before any answer. Once a status has arrived the kind is http; without one it is network.
    const QList<Case> cases {
        { "no answer in time", { 200, {}, {}, -1 }, false, UploadError::Kind::network,
            QStringLiteral("The server did not answer in time.") },
        { "server down", {}, true, UploadError::Kind::network,
            QStringLiteral("The server refused the connection.") },
        // Qt's own words for this are "Unknown error".
        { "connection dropped before the answer", { 200, {}, {}, 0, false, true }, false,
            UploadError::Kind::network,
            QStringLiteral("The server closed the connection before it answered.") },
        // The status arrived: that is the server's answer, whatever happened to its body.
        { "answer cut short", { 500, {}, QByteArray(400, 'x'), 0, true }, false, UploadError::Kind::http,
            QStringLiteral("The server answered 500.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.handler = [&](const TestHttpServer::Request&) { return c.response; };
        S3Config cfg = config();
        if (c.down)
            cfg.endpoint = QStringLiteral("http://127.0.0.1:") + QString::number(closedPort);
        // The uploader is built directly because the fixture's helper would always use the running
        // server's address.
        Uploader up(data.path(), [cfg] { return cfg; });
        // The limit has to be set before the upload starts. At 400 ms it ends the unanswered
        // request long before the 20 seconds of uploadAndWait, which would otherwise return
        // nothing and fail the next assertion.
        up.limits.transferMs = 400;
        std::optional<UploadResult> result = uploadAndWait(up, file(QStringLiteral("a.png"), "x"));
        ASSERT_TRUE(result);
        ASSERT_FALSE(result->isSuccess());
        const UploadError error = *result->error();
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_FALSE(error.errorDescription().isEmpty());
        // An empty text in the table would leave the wording unchecked; the kind is compared in
        // either case.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(error.errorDescription(), c.text);
        }
        EXPECT_TRUE(up.records().isEmpty());
    }
}

TEST_F(UploaderTest, DeletionAnswers)
{
    struct Case {
        const char* name;
        int status;
        bool removed;
    };
    // A 404 counts as a success: the object is not in the store, which is what the deletion was
    // meant to achieve, and keeping the record would leave an entry that could never be removed
    // this way.
    const QList<Case> cases {
        { "deleted", 204, true },
        { "already gone from this store", 404, true },
        { "refused", 500, false },
        { "forbidden", 403, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.handler
            = [&](const TestHttpServer::Request&) { return TestHttpServer::Response { c.status }; };
        server.requests.clear();
        // The list is written anew for each case, so it does not matter whether the case before
        // removed its record.
        writeList(QJsonDocument(QJsonArray { record(QStringLiteral("k y.png")).toJson() }).toJson());
        auto up = uploader();
        ASSERT_EQ(up->records().size(), 1);
        std::optional<std::optional<UploadError>> answer;
        up->deleteRecord(up->records().first(), [&](std::optional<UploadError> error) { answer = error; });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return answer.has_value(); }));
        // An empty inner optional means deleted, so its negation is compared with the expectation.
        // The list must agree: the record goes only when the deletion counts as done.
        EXPECT_EQ(!answer->has_value(), c.removed);
        EXPECT_EQ(up->records().isEmpty(), c.removed);
        ASSERT_EQ(server.requests.size(), 1);
        EXPECT_EQ(server.requests.first().method, QByteArray("DELETE"));
        // The blank in the key "k y.png" is sent as %20 and not as a plus sign, which in a path
        // would stand for itself and name another object.
        EXPECT_EQ(server.requests.first().target, QByteArray("/b/k%20y.png"));
        // A deletion has no content type or caching rule to sign, so three headers are listed here
        // instead of the five of an upload.
        EXPECT_TRUE(server.requests.first()
                        .headers.value("authorization")
                        .contains(",SignedHeaders=host;x-amz-content-sha256;x-amz-date,"));
        // Only a failed deletion has an error to look into; after a success the inner optional is
        // empty and must not be dereferenced.
        if (!c.removed) {
            EXPECT_EQ((*answer)->status, c.status);
        }
    }
}

TEST_F(UploaderTest, ListLoadsEntryByEntryAndKeepsWhatItCouldNotRead)
{
    const QJsonObject good = record(QStringLiteral("good.png")).toJson();
    QJsonObject noDate = record(QStringLiteral("nodate.png")).toJson();
    noDate.remove(QStringLiteral("date"));
    QJsonObject fractional = record(QStringLiteral("frac.png")).toJson();
    fractional.insert(QStringLiteral("date"), QStringLiteral("2025-01-02T03:04:05.5Z"));
    // One entry without a date, one that is fine, a bare number and one with half a second in its
    // date. The good one is not first, so a bad entry must not stop the loading. The text is
    // indented, unlike the compact form the uploader writes, so any rewrite would change the
    // bytes.
    const QByteArray original = QJsonDocument(QJsonArray { noDate, good, 7, fractional }).toJson();
    writeList(original);

    auto up = uploader();
    ASSERT_EQ(up->records().size(), 1) << "the readable entry loads; the others are skipped";
    EXPECT_EQ(up->records().first().key, QStringLiteral("good.png"));
    EXPECT_EQ(TestSupport::readFile(up->storePath()), original) << "nothing is rewritten at start";

    // The first save after such a load would drop the three unread entries for good, so the old
    // file is kept under .bak as it was, byte for byte, including the entry now removed.
    up->remove(up->records().first());
    EXPECT_EQ(TestSupport::readFile(up->storePath() + QStringLiteral(".bak")), original)
        << "the entries that could not be read survive beside the list";
    // The new list is an empty array: the unread entries live on only in the copy and are not
    // carried over.
    EXPECT_EQ(QJsonDocument::fromJson(TestSupport::readFile(up->storePath())).array().size(), 0);

    // The same holds if the whole file is unreadable: the list starts out empty and the text is
    // left alone until something is saved.
    writeList("{ not json");
    Uploader corrupt(data.path(), [] { return S3Config {}; });
    EXPECT_TRUE(corrupt.records().isEmpty());
    // This record is not in the list, but a removal saves regardless, and the save is what makes
    // the copy. It replaces the .bak from the first half of the test.
    corrupt.remove(record(QStringLiteral("x")));
    EXPECT_EQ(TestSupport::readFile(corrupt.storePath() + QStringLiteral(".bak")), QByteArray("{ not json"));
}

TEST_F(UploaderTest, RemovalTouchesOnlyOwnThumbnailsAndIsRepeatable)
{
    const QString outside = file(QStringLiteral("precious.jpg"), "keep me");
    QDir(data.path()).mkpath(QStringLiteral("UploadThumbs"));
    const QString inside = QDir(data.path()).filePath(QStringLiteral("UploadThumbs/A.jpg"));
    TestSupport::writeFile(inside, "thumb");
    // The path begins with the thumbnail folder but leaves it through "..", ending at
    // uploads.json.keep in the data folder. Comparing the beginnings of the texts alone would take
    // it for a thumbnail and delete the file.
    const QString escaping = QDir(data.path()).filePath(QStringLiteral("UploadThumbs/../uploads.json.keep"));
    TestSupport::writeFile(escaping, "also keep");
    const UploadRecord own = record(QStringLiteral("a"), inside);
    const UploadRecord foreign = record(QStringLiteral("b"), outside);
    const UploadRecord sneaky = record(QStringLiteral("c"), escaping);
    writeList(QJsonDocument(QJsonArray { own.toJson(), foreign.toJson(), sneaky.toJson() }).toJson());

    auto up = uploader();
    ASSERT_EQ(up->records().size(), 3);
    int changes = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        KivShellUploadsDidChange, &context, [&](const QVariant&) { ++changes; });
    // The two records with foreign paths go first; they must leave the list like any other while
    // their files stay.
    up->remove(foreign);
    up->remove(sneaky);
    up->remove(own);
    // Removing the same record again finds neither an entry nor a thumbnail file and must still go
    // through quietly. With it the count of changes is four for three records.
    up->remove(own);
    EXPECT_TRUE(up->records().isEmpty());
    EXPECT_EQ(changes, 4) << "every removal saves and announces, even one that finds nothing";
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(escaping));
    EXPECT_FALSE(QFileInfo::exists(inside));
}

TEST_F(UploaderTest, AListThatCannotBeWrittenIsReported)
{
    // A folder in the place of the list makes writing fail for any user, which taking away write
    // permission would not do for an administrator.
    QDir(data.path()).mkpath(QStringLiteral("uploads.json"));
    auto up = uploader();
    int failures = 0;
    QObject::connect(up.get(), &Uploader::saveFailed, [&] { ++failures; });
    const std::optional<UploadResult> result = uploadAndWait(*up, file(QStringLiteral("a.png"), "x"));
    // The object has reached the server, so the upload counts as a success even though its record
    // could not be saved; the failure is reported through the signal alone.
    ASSERT_TRUE(result && result->isSuccess());
    // The content "x" is not a picture, so no thumbnail joins the record later and no second save
    // can fail.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(up->records().size(), 1) << "the list stays in memory";
}

// The lookup works on plain text, not as an XML parser: it takes what stands between the first
// opening tag and a closing tag after it, needs no root element and leaves entities such as &amp;
// undecoded.
TEST(UploaderXmlTest, XmlValueTable)
{
    struct Case {
        const char* name;
        QString body;
        std::optional<QString> code;
    };
    // In "</Code><Code>A" the only closing tag comes before the opening one, so nothing is found.
    // An empty element is a filled optional with an empty text, which differs from std::nullopt
    // for an element that is absent or unfinished.
    const QList<Case> cases {
        { "plain", QStringLiteral("<Error><Code>NoSuchKey</Code></Error>"), QStringLiteral("NoSuchKey") },
        { "first of two", QStringLiteral("<Code>A</Code><Code>B</Code>"), QStringLiteral("A") },
        { "no closing tag", QStringLiteral("<Code>A"), std::nullopt },
        { "closing before opening", QStringLiteral("</Code><Code>A"), std::nullopt },
        { "case-sensitive", QStringLiteral("<code>A</code>"), std::nullopt },
        { "untrimmed, entities kept", QStringLiteral("<Code> a &amp; b </Code>"),
            QStringLiteral(" a &amp; b ") },
        { "empty counts", QStringLiteral("<Code></Code>"), QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Uploader::xmlValue(c.body, QStringLiteral("Code")), c.code);
    }
}

// None of these paths exists, so the type must come from the name alone. Upper and lower case
// count the same, and a missing extension ends in the same general type as an unknown one.
TEST(UploaderContentTypeTest, ByTheFilesOwnExtension)
{
    EXPECT_EQ(Uploader::contentType(QStringLiteral("/x/shot.PNG")), QStringLiteral("image/png"));
    EXPECT_EQ(Uploader::contentType(QStringLiteral("/x/shot.jpeg")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(Uploader::contentType(QStringLiteral("/x/shot")), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(
        Uploader::contentType(QStringLiteral("/x/shot.qqqz")), QStringLiteral("application/octet-stream"));
}

} // namespace UploaderTestLocal
