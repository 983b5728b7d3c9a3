// The encoding ladder at the size cap, with codecs of known output sizes.
#include "Vantle/Share/ShareEncoding.h"
#include "Vantle/Share/ShareAnswer.h"

#include <QImage>
#include <gtest/gtest.h>

namespace ShareEncodingTestLocal {

// One call to a fake codec. Calls are kept in order, so the last one is the attempt that ended the
// ladder.
struct Attempt {
    QString kind;
    double quality = 0;
    QSize size;
    double dpi = 0;
};

// The fakes return buffers of chosen sizes, so each row decides which step is the first to fit:
// PNG, then JPEG at 0.9, 0.8 and 0.65, then JPEG at 0.8 in half size.
TEST(ShareEncodingTest, LadderAtTheCap)
{
    const qsizetype cap = ShareEncoding::cap;
    // Pins the number itself: 10 MiB is 10,485,760 bytes, and the cap is 4,096 below it.
    ASSERT_EQ(cap, 10'481'664);
    struct Case {
        const char* name;
        // A negative size makes the fake encoder fail instead of returning data.
        qsizetype png;
        QList<qsizetype> jpegs; // 0.9, 0.8, 0.65, half-size 0.8
        // Empty when encode should give no result; quality and half are then not looked at.
        std::optional<QString> type;
        double quality;
        bool half;
    };
    // In the "JPEG 0.65" row, for example, the PNG and the first two JPEGs are one byte over and
    // the third has 100 bytes, so the ladder must end at 0.65 in full size. The zeros stand after
    // the expected stop; a ladder that ran on would show another quality in its last attempt.
    const QList<Case> cases {
        { "PNG exactly at the cap", cap, {}, QStringLiteral("image/png"), 0, false },
        { "one byte more goes to JPEG 0.9", cap + 1, { cap, 0, 0, 0 }, QStringLiteral("image/jpeg"), 0.9,
            false },
        { "JPEG 0.8", cap + 1, { cap + 1, 100, 0, 0 }, QStringLiteral("image/jpeg"), 0.8, false },
        { "JPEG 0.65", cap + 1, { cap + 1, cap + 1, 100, 0 }, QStringLiteral("image/jpeg"), 0.65, false },
        { "half size at 0.8", cap + 1, { cap + 1, cap + 1, cap + 1, cap }, QStringLiteral("image/jpeg"), 0.8,
            true },
        { "nothing fits", cap + 1, { cap + 1, cap + 1, cap + 1, cap + 1 }, std::nullopt, 0, false },
        { "encoders fail", -1, { -1, -1, -1, -1 }, std::nullopt, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Attempt> attempts;
        int jpegIndex = 0;
        ShareEncoding::Codecs codecs = ShareEncoding::Codecs::standard();
        codecs.png = [&](const QImage& image, double dpi) -> std::optional<QByteArray> {
            attempts.append({ QStringLiteral("png"), 0, image.size(), dpi });
            return c.png < 0 ? std::nullopt : std::optional<QByteArray>(QByteArray(c.png, 'p'));
        };
        codecs.jpeg = [&](const QImage& image, double quality, double dpi) -> std::optional<QByteArray> {
            attempts.append({ QStringLiteral("jpeg"), quality, image.size(), dpi });
            // Each call takes the next size. A call beyond the list, or any JPEG call in the first
            // row, gets -1 and so counts as a failed encoder.
            const qsizetype size = c.jpegs.value(jpegIndex++, -1);
            return size < 0 ? std::nullopt : std::optional<QByteArray>(QByteArray(size, 'j'));
        };
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        const std::optional<ShareEncoding::Encoded> result = ShareEncoding::encode(image, 2.0, codecs);
        // Both optionals are dereferenced below, so a mismatch has to end the test here.
        ASSERT_EQ(result.has_value(), c.type.has_value());
        for (const Attempt& attempt : attempts)
            EXPECT_EQ(attempt.dpi, 144.0) << "72 dpi times the scale, everywhere";
        if (!result)
            continue;
        EXPECT_EQ(result->contentType, *c.type);
        // The cap itself is still allowed: the first row passes with a PNG of exactly that size.
        EXPECT_LE(result->data.size(), cap);
        if (*c.type == QStringLiteral("image/jpeg")) {
            // The last attempt must be the successful one, which also shows that no further step
            // was tried after it.
            EXPECT_EQ(attempts.last().quality, c.quality);
            EXPECT_EQ(attempts.last().size, c.half ? QSize(200, 150) : QSize(400, 300));
        }
    }
}

TEST(ShareEncodingTest, TransparentShotsFallingToJpegAreFlattenedOntoWhite)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    ShareEncoding::Codecs codecs = ShareEncoding::Codecs::standard();
    // One byte over the cap, so the PNG is refused and the JPEG codec gets its turn.
    codecs.png = [](const QImage&, double) {
        return std::optional<QByteArray>(QByteArray(ShareEncoding::cap + 1, 'p'));
    };
    QImage seen;
    // Keeps the image the codec was given; its ten bytes fit at once, so no later step replaces
    // it.
    codecs.jpeg = [&](const QImage& flat, double, double) {
        seen = flat;
        return std::optional<QByteArray>(QByteArray(10, 'j'));
    };
    ASSERT_TRUE(ShareEncoding::encode(image, 1.0, codecs));
    // JPEG has no alpha channel, and Qt::transparent is black with zero alpha, so merely dropping
    // the alpha would turn the shot black.
    EXPECT_EQ(seen.pixelColor(10, 10), QColor(Qt::white));
}

// Fixes which reason wins when several are present: a transport error stands before the service's
// text, and so do the fixed texts for 413 and 429. After those come the service's own text, the
// bare status, and for status 0 the missing connection.
TEST(ShareEncodingTest, FailureReasonTable)
{
    struct Case {
        const char* name;
        int status;
        // The text the service sent along, if there was one; transport below is the network's own
        // error.
        std::optional<QString> error;
        std::optional<QString> transport;
        QString text;
    };
    const QList<Case> cases {
        { "413 before the service's text", 413, QStringLiteral("x"), std::nullopt,
            QStringLiteral("The image is too large (max 10 MB).") },
        { "429", 429, QStringLiteral("x"), std::nullopt,
            QStringLiteral("Daily limit reached (30 links a day). Try again tomorrow.") },
        { "service's text", 500, QStringLiteral("boom"), std::nullopt, QStringLiteral("boom") },
        { "bare status", 502, std::nullopt, std::nullopt, QStringLiteral("HTTP 502") },
        { "no answer, no error", 0, std::nullopt, std::nullopt, QStringLiteral("No connection.") },
        { "transport error", 0, QStringLiteral("ignored"), QStringLiteral("Connection refused"),
            QStringLiteral("Connection refused") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShareAnswer::failureReason(c.status, c.error, c.transport), c.text);
    }
}

} // namespace ShareEncodingTestLocal
