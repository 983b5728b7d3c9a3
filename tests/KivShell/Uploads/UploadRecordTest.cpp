/*
 * Parses a stored upload record, writes it out as compact JSON, parses that again and expects both
 * parsed records to be equal. The comparison is between the two parses, not with the input text,
 * so a link may be respelled when first read as long as it stays put afterwards.
 */
#include "KivShell/Uploads/UploadRecord.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

TEST(UploadRecordTest, AStoredLinkReadsTheSameAfterASave)
{
    // A record that no longer equals itself after a save loses its place in the list of uploads.
    for (const char* link : { "https://cdn.example.test/shots/a%20b.png", "http://127.0.0.1:9000/b/k.png#a#b",
             "https://x.test/p?q=%23#frag%23" }) {
        SCOPED_TRACE(link);
        // The date has an offset on purpose: 05:06:07+07:00 is 22:06:07 UTC on the day before, so
        // the time has to survive as well.
        const QJsonObject stored { { QStringLiteral("id"),
                                       QStringLiteral("5B1D9E77-2C4F-4E61-8A0D-7F3C9B2E4A18") },
            { QStringLiteral("link"), QString::fromUtf8(link) },
            { QStringLiteral("key"), QStringLiteral("k.png") },
            { QStringLiteral("bucket"), QStringLiteral("b") },
            { QStringLiteral("endpoint"), QStringLiteral("127.0.0.1:9000") },
            { QStringLiteral("fileName"), QStringLiteral("k.png") },
            { QStringLiteral("date"), QStringLiteral("2025-03-04T05:06:07+07:00") } };
        const std::optional<UploadRecord> record = UploadRecord::fromJson(stored);
        ASSERT_TRUE(record);
        // Going through bytes puts the record through the same text form that a file on disk would
        // have.
        const QByteArray written = QJsonDocument(record->toJson()).toJson(QJsonDocument::Compact);
        const std::optional<UploadRecord> again
            = UploadRecord::fromJson(QJsonDocument::fromJson(written).object());
        ASSERT_TRUE(again);
        EXPECT_TRUE(*again == *record) << written.constData();
    }
}
