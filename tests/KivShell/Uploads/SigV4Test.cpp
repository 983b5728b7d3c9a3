// Request signing against the published AWS Signature Version 4 examples, byte for byte at every
// step, and the signer's own choices where the standard leaves one.
#include "KivShell/Uploads/SigV4.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace SigV4TestLocal {

const QString exampleAccessKey = QStringLiteral("AKIAIOSFODNN7EXAMPLE");
const QString exampleSecret = QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");
const QString exampleHost = QStringLiteral("examplebucket.s3.amazonaws.com");
const QString emptyHash = QString(SigV4::emptyPayloadHash);

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// The S3 header-signing examples of the AWS documentation, signed through SigV4::sign.
struct S3Example {
    const char* name;
    QString method;
    QString canonicalURI;
    SigV4::QueryPairs query;
    SigV4::Headers headers;
    QString payloadHash;
    QString canonicalRequest;
    QString stringToSign;
    QString signature;
};

QList<S3Example> s3Examples()
{
    const QString putHash
        = QStringLiteral("44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072");
    const QString scope
        = QStringLiteral("AWS4-HMAC-SHA256\n20130524T000000Z\n20130524/us-east-1/s3/aws4_request\n");
    const QString plainHeaders = QStringLiteral("host:examplebucket.s3.amazonaws.com\nx-amz-content-sha256:")
        + emptyHash
        + QStringLiteral("\nx-amz-date:20130524T000000Z\n\nhost;x-amz-content-sha256;x-amz-date\n")
        + emptyHash;
    return {
        { "GET object with Range", QStringLiteral("GET"), QStringLiteral("/test.txt"), {},
            { { QStringLiteral("Range"), QStringLiteral("bytes=0-9") } }, emptyHash,
            QStringLiteral("GET\n/test.txt\n\nhost:examplebucket.s3.amazonaws.com\nrange:bytes=0-9\n"
                           "x-amz-content-sha256:")
                + emptyHash
                + QStringLiteral(
                    "\nx-amz-date:20130524T000000Z\n\nhost;range;x-amz-content-sha256;x-amz-date\n")
                + emptyHash,
            scope + QStringLiteral("7344ae5b7ee6c3e7e6b0fe0640412a37625d1fbfff95c48bbb2dc43964946972"),
            QStringLiteral("f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41") },
        { "PUT object test$file.text", QStringLiteral("PUT"),
            SigV4::uriEncode(QStringLiteral("/test$file.text"), false), {},
            { { QStringLiteral("Date"), QStringLiteral("Fri, 24 May 2013 00:00:00 GMT") },
                { QStringLiteral("x-amz-storage-class"), QStringLiteral("REDUCED_REDUNDANCY") } },
            putHash,
            QStringLiteral("PUT\n/test%24file.text\n\ndate:Fri, 24 May 2013 00:00:00 GMT\n"
                           "host:examplebucket.s3.amazonaws.com\nx-amz-content-sha256:")
                + putHash
                + QStringLiteral("\nx-amz-date:20130524T000000Z\nx-amz-storage-class:REDUCED_REDUNDANCY\n\n"
                                 "date;host;x-amz-content-sha256;x-amz-date;x-amz-storage-class\n")
                + putHash,
            scope + QStringLiteral("9e0e90d9c76de8fa5b200d8c849cd5b8dc7a3be3951ddb7f6a76b4158342019d"),
            QStringLiteral("98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd") },
        { "GET bucket lifecycle", QStringLiteral("GET"), QStringLiteral("/"),
            { { QStringLiteral("lifecycle"), QString() } }, {}, emptyHash,
            QStringLiteral("GET\n/\nlifecycle=\n") + plainHeaders,
            scope + QStringLiteral("9766c798316ff2757b517bc739a67f6213b4ab36dd5da2f94eaebf79c77395ca"),
            QStringLiteral("fea454ca298b7da1c68078a5d1bdbfbbe0d65c699e0f91ac7a200a0136783543") },
        { "GET bucket listing", QStringLiteral("GET"), QStringLiteral("/"),
            { { QStringLiteral("prefix"), QStringLiteral("J") },
                { QStringLiteral("max-keys"), QStringLiteral("2") } },
            {}, emptyHash, QStringLiteral("GET\n/\nmax-keys=2&prefix=J\n") + plainHeaders,
            scope + QStringLiteral("df57d21db20da04d7fa30298dd4488ba3a2b47ca3a489c74750e0f1e7df1b9b7"),
            QStringLiteral("34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7") },
    };
}

TEST(SigV4Test, SignsTheAwsS3ExamplesByteForByte)
{
    EXPECT_EQ(SigV4::sha256Hex(QByteArrayLiteral("Welcome to Amazon S3.")),
        QStringLiteral("44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072"));
    for (const S3Example& example : s3Examples()) {
        SCOPED_TRACE(example.name);
        const SigV4::Signed result = SigV4::sign(example.method, exampleHost, example.canonicalURI,
            example.query, example.headers, example.payloadHash, exampleAccessKey, exampleSecret,
            QStringLiteral("us-east-1"), QStringLiteral("s3"), utc(2013, 5, 24));
        EXPECT_EQ(result.canonicalRequest, example.canonicalRequest);
        EXPECT_EQ(result.stringToSign, example.stringToSign);
        EXPECT_EQ(result.signature, example.signature);

        const QString signedHeaders = result.canonicalRequest.section(QLatin1Char('\n'), -2, -2);
        EXPECT_EQ(result.headers.value(QStringLiteral("Authorization")),
            QStringLiteral(
                "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request,"
                "SignedHeaders=")
                + signedHeaders + QStringLiteral(",Signature=") + example.signature);
        EXPECT_EQ(result.headers.value(QStringLiteral("x-amz-date")), QStringLiteral("20130524T000000Z"));
        EXPECT_EQ(result.headers.value(QStringLiteral("x-amz-content-sha256")), example.payloadHash);
        for (auto it = example.headers.cbegin(); it != example.headers.cend(); ++it)
            EXPECT_EQ(result.headers.value(it.key()), it.value()) << "the caller's header is sent unchanged";
        EXPECT_FALSE(result.headers.contains(QStringLiteral("host")));
        EXPECT_EQ(result.headers.size(), example.headers.size() + 3);
    }
}

// The generic suite's requests carry no x-amz-content-sha256, which sign() always adds, so these
// go through the steps from the canonical headers on.
TEST(SigV4Test, GenericSuiteThroughTheSingleSteps)
{
    struct Case {
        const char* name;
        QString uri;
        SigV4::QueryPairs query;
        QString canonicalQuery;
        QString requestHash;
        QString signature;
    };
    const QString unreserved
        = QStringLiteral("-._~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QList<Case> cases {
        { "get-vanilla", QStringLiteral("/"), {}, QString(),
            QStringLiteral("bb579772317eb040ac9ed261061d46c1f17a8133879d6129b6e1c25292927e63"),
            QStringLiteral("5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31") },
        { "get-utf8", SigV4::uriEncode(QStringLiteral("/ሴ"), false), {}, QString(),
            QStringLiteral("2a0a97d02205e45ce2e994789806b19270cfbbb0921b278ccf58f5249ac42102"),
            QStringLiteral("8318018e0b0f223aa2bbf98705b62bb787dc9c0e678f255a891fd03141be5d85") },
        { "get-vanilla-query-order-key-case", QStringLiteral("/"),
            { { QStringLiteral("Param2"), QStringLiteral("value2") },
                { QStringLiteral("Param1"), QStringLiteral("value1") } },
            QStringLiteral("Param1=value1&Param2=value2"),
            QStringLiteral("816cd5b414d056048ba4f7c5386d6e0533120fb1fcfa93762cf0fc39e2cf19e0"),
            QStringLiteral("b97d918cfa904a5beff61c982a1b6f458b799221646efd99d3219ec94cdf2500") },
        { "get-vanilla-query-order-key", QStringLiteral("/"),
            { { QStringLiteral("Param1"), QStringLiteral("value2") },
                { QStringLiteral("Param1"), QStringLiteral("Value1") } },
            QStringLiteral("Param1=Value1&Param1=value2"),
            QStringLiteral("704b4cef673542d84cdff252633f065e8daeba5f168b77116f8b1bcaf3d38f89"),
            QStringLiteral("eedbc4e291e521cf13422ffca22be7d2eb8146eecf653089df300a15b2382bd1") },
        { "get-vanilla-query-unreserved", QStringLiteral("/"), { { unreserved, unreserved } },
            unreserved + QLatin1Char('=') + unreserved,
            QStringLiteral("c30d4703d9f799439be92736156d47ccfb2d879ddf56f5befa6d1d6aab979177"),
            QStringLiteral("9c3e54bfcdf0b19771a7f523ee5669cdf59bc7cc0884027167c21bb143a40197") },
    };
    const QString secret = QStringLiteral("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY");
    const SigV4::AmzDate when = SigV4::amzDate(utc(2015, 8, 30, 12, 36));
    ASSERT_EQ(when.amzDate, QStringLiteral("20150830T123600Z"));
    const QString scope
        = SigV4::credentialScope(when.dateStamp, QStringLiteral("us-east-1"), QStringLiteral("service"));
    EXPECT_EQ(scope, QStringLiteral("20150830/us-east-1/service/aws4_request"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString query = SigV4::canonicalQuery(c.query);
        EXPECT_EQ(query, c.canonicalQuery);
        const SigV4::CanonicalHeaders headers = SigV4::canonicalHeaders(
            QStringLiteral("example.amazonaws.com"), { { QStringLiteral("X-Amz-Date"), when.amzDate } });
        EXPECT_EQ(headers.text, QStringLiteral("host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n"));
        EXPECT_EQ(headers.signedHeaders, QStringLiteral("host;x-amz-date"));
        const QString request
            = SigV4::canonicalRequest(QStringLiteral("get"), c.uri, query, headers, emptyHash);
        EXPECT_EQ(SigV4::sha256Hex(request.toUtf8()), c.requestHash);
        const QString toSign = SigV4::stringToSign(when.amzDate, scope, request);
        EXPECT_EQ(toSign,
            QStringLiteral("AWS4-HMAC-SHA256\n20150830T123600Z\n") + scope + QLatin1Char('\n')
                + c.requestHash);
        const QByteArray key = SigV4::signingKey(
            secret, when.dateStamp, QStringLiteral("us-east-1"), QStringLiteral("service"));
        EXPECT_EQ(SigV4::hex(SigV4::hmac(key, toSign)), c.signature);
    }
}

TEST(SigV4Test, DerivesTheDocumentedSigningKey)
{
    const QString secret = QStringLiteral("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY");
    const QByteArray date = SigV4::hmac(QByteArray("AWS4") + secret.toUtf8(), QStringLiteral("20120215"));
    EXPECT_EQ(
        SigV4::hex(date), QStringLiteral("969fbb94feb542b71ede6f87fe4d5fa29c789342b0f407474670f0c2489e0a0d"));
    EXPECT_EQ(SigV4::hex(SigV4::signingKey(
                  secret, QStringLiteral("20120215"), QStringLiteral("us-east-1"), QStringLiteral("iam"))),
        QStringLiteral("f4780e2d9f65fa895f9c67b32ce1baf0b0d8a43505a000a1a9e090d414db404d"));
    EXPECT_EQ(SigV4::sha256Hex({}), emptyHash);
}

TEST(SigV4Test, UriEncodeTable)
{
    struct Case {
        const char* name;
        QString text;
        bool encodeSlash;
        QString expected;
    };
    const QList<Case> cases {
        { "unreserved stay", QStringLiteral("Az09-._~"), true, QStringLiteral("Az09-._~") },
        { "blank", QStringLiteral("a b"), false, QStringLiteral("a%20b") },
        { "slash kept", QStringLiteral("a/b"), false, QStringLiteral("a/b") },
        { "slash encoded", QStringLiteral("a/b"), true, QStringLiteral("a%2Fb") },
        { "utf-8 bytes, upper-case hex", QStringLiteral("é"), false, QStringLiteral("%C3%A9") },
        { "reserved and sub-delims", QStringLiteral("$&+,:;=?@!*'()#[]%"), false,
            QStringLiteral("%24%26%2B%2C%3A%3B%3D%3F%40%21%2A%27%28%29%23%5B%5D%25") },
        { "empty", QString(), true, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SigV4::uriEncode(c.text, c.encodeSlash), c.expected);
    }
}

TEST(SigV4Test, CanonicalPiecesFollowTheSignersChoices)
{
    // Values: blanks and tabs collapse and trim; line breaks are not separators. Names lower case.
    const SigV4::CanonicalHeaders headers = SigV4::canonicalHeaders(QStringLiteral("h"),
        { { QStringLiteral("Content-Type"), QStringLiteral("  a   b\tc ") },
            { QStringLiteral("Cache-Control"), QStringLiteral("x\ny") } });
    EXPECT_EQ(headers.text, QStringLiteral("cache-control:x\ny\ncontent-type:a b c\nhost:h\n"));
    EXPECT_EQ(headers.signedHeaders, QStringLiteral("cache-control;content-type;host"));

    EXPECT_EQ(
        SigV4::canonicalQuery({ { QStringLiteral("b"), QStringLiteral("2") },
            { QStringLiteral("a"), QStringLiteral("2") }, { QStringLiteral("a"), QStringLiteral("1") } }),
        QStringLiteral("a=1&a=2&b=2"));
    EXPECT_EQ(
        SigV4::canonicalQuery({ { QStringLiteral("p"), QStringLiteral("a/b") } }), QStringLiteral("p=a%2Fb"));

    const SigV4::CanonicalHeaders hostOnly = SigV4::canonicalHeaders(QStringLiteral("h"), {});
    EXPECT_TRUE(SigV4::canonicalRequest(QStringLiteral("put"), QString(), QString(), hostOnly, emptyHash)
                    .startsWith(QStringLiteral("PUT\n/\n\nhost:h\n\nhost\n")));

    // The caller's value goes out unchanged even though it is signed collapsed.
    const SigV4::Signed result
        = SigV4::sign(QStringLiteral("PUT"), QStringLiteral("h"), QStringLiteral("/k"), {},
            { { QStringLiteral("Content-Type"), QStringLiteral("  a   b\tc ") },
                { QStringLiteral("Cache-Control"), QStringLiteral("public, max-age=31536000") } },
            emptyHash, QStringLiteral("AK"), QStringLiteral("S"), QStringLiteral("r"), QStringLiteral("s3"),
            utc(2024, 1, 2, 3, 4, 5));
    EXPECT_EQ(result.headers.value(QStringLiteral("Content-Type")), QStringLiteral("  a   b\tc "));
    EXPECT_TRUE(
        result.headers.value(QStringLiteral("Authorization"))
            .contains(QStringLiteral(",SignedHeaders=cache-control;content-type;host;x-amz-content-sha256;"
                                     "x-amz-date,Signature=")));
}

TEST(SigV4Test, AmzDateIsOneUtcDayAndSigningIsRepeatable)
{
    // Just after local midnight east of UTC the UTC day is still the previous one.
    const QDateTime lateEvening(QDate(2024, 3, 1), QTime(0, 30), QTimeZone(9 * 3600));
    const SigV4::AmzDate when = SigV4::amzDate(lateEvening);
    EXPECT_EQ(when.amzDate, QStringLiteral("20240229T153000Z"));
    EXPECT_EQ(when.dateStamp, QStringLiteral("20240229"));

    const auto signOnce = [&] {
        return SigV4::sign(QStringLiteral("DELETE"), QStringLiteral("h:9000"), QStringLiteral("/b/k"), {}, {},
            emptyHash, QStringLiteral("AK"), QStringLiteral("secret"), QStringLiteral("eu-west-1"),
            QStringLiteral("s3"), lateEvening)
            .signature;
    };
    EXPECT_EQ(signOnce(), signOnce());
    EXPECT_EQ(signOnce().size(), 64);
}

} // namespace SigV4TestLocal
