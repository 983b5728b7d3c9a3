/*
 * Checks how the recent-text list is kept in a JSON file and read back. Each test points a store
 * at a file in its own temporary folder, changes the list or writes the file by hand first, and
 * then compares the items in memory with the bytes on disk. Adding an item masks it, removes older
 * copies, trims the list and saves it. Loading applies the same masking and skips entries it can't
 * read; the old file is put aside when the next save would lose them. A last test covers the
 * one-line preview of an item and needs no file.
 */
#include "KivOCR/TextGrab/OCRHistoryStore.h"
#include "KivKit/Notifications.h"
#include "Platform/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The id is new for each call, while the date and line count are fixed. The date has whole
// seconds, so an item equals itself after being written and read again.
OCRHistoryItem historyItemOf(const QString& text, OCRHistoryKind kind = OCRHistoryKind::text)
{
    OCRHistoryItem item;
    item.id = QUuid::createUuid();
    item.date = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    item.text = text;
    item.kind = kind;
    item.lineCount = 2;
    return item;
}

// A file that can't be opened reads as empty bytes.
QByteArray historyFileBytes(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The function returns void because a fatal assertion needs that, and such a failure leaves this
// helper alone, not the calling test. The file is closed on return, so a store built afterwards
// reads the full content.
void writeHistoryFile(const QString& file, const QByteArray& data)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(data);
}

class OCRHistoryStoreTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // The "sub" folder does not exist at first. Saving has to create it, and a test that writes
    // the file itself must create it beforehand.
    QString file() const { return folder.filePath(QStringLiteral("sub/ocr-history.json")); }
};

} // namespace

TEST_F(OCRHistoryStoreTest, WritesTheExactCompactJSONOwnerOnly)
{
    OCRHistoryStore store(file());
    OCRHistoryItem item = historyItemOf(QStringLiteral("Hello"));
    item.id = QUuid(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"));
    item.appName = QStringLiteral("Files");
    OCRHistoryItem bare = historyItemOf(QStringLiteral("Second"), OCRHistoryKind::table);
    bare.id = QUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000AB}"));
    store.add(item);
    store.add(bare);
    // Pins the format byte for byte: the newest item first, keys in alphabetical order, ids in
    // upper case without braces, dates in UTC, and no appName key for an item that has none.
    EXPECT_EQ(QString::fromUtf8(historyFileBytes(file())),
        QStringLiteral("[{\"date\":\"2026-03-04T05:06:07Z\",\"id\":\"00000000-0000-0000-0000-0000000000AB\","
                       "\"kind\":\"table\",\"lineCount\":2,\"text\":\"Second\"},"
                       "{\"appName\":\"Files\",\"date\":\"2026-03-04T05:06:07Z\","
                       "\"id\":\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\",\"kind\":\"text\",\"lineCount\":2,"
                       "\"text\":\"Hello\"}]"));
    // The user entries appear beside the owner ones because Qt also reports the rights of the
    // current user, who owns the file here. Group and others get nothing.
    EXPECT_EQ(QFile::permissions(file()),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    OCRHistoryStore reloaded(file());
    EXPECT_EQ(reloaded.items, store.items);
    EXPECT_EQ(reloaded.unreadableAtLoad(), 0);
}

TEST_F(OCRHistoryStoreTest, AddingMasksDeduplicatesAndKeepsFifty)
{
    OCRHistoryStore store(file());
    int notified = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        KivOCRHistoryDidChange, &context, [&](const QVariant&) { ++notified; });

    store.add(historyItemOf(QStringLiteral(" \n\t \n")));
    EXPECT_TRUE(store.items.isEmpty()) << "blank texts are not kept";
    EXPECT_EQ(notified, 0);

    store.add(historyItemOf(QStringLiteral("Card 4111 1111 1111 1111 ok")));
    ASSERT_EQ(store.items.size(), 1);
    EXPECT_FALSE(store.items[0].text.contains(QStringLiteral("4111"))) << store.items[0].text.toStdString();
    EXPECT_TRUE(store.items[0].text.contains(QStringLiteral("••••")));
    // The number must be missing from the file as well, so the masking has to come before the
    // save.
    EXPECT_FALSE(historyFileBytes(file()).contains("4111"));

    store.add(historyItemOf(QStringLiteral("alpha")));
    const QUuid newer = QUuid::createUuid();
    OCRHistoryItem again = historyItemOf(QStringLiteral("alpha"), OCRHistoryKind::qr);
    again.id = newer;
    store.add(again);
    // The card text and one "alpha" remain. The newer item wins with its own id and kind.
    ASSERT_EQ(store.items.size(), 2) << "older copies of the same text go, whatever their kind";
    EXPECT_EQ(store.items[0].id, newer);
    EXPECT_EQ(store.items[0].kind, OCRHistoryKind::qr);

    for (int i = 0; i < 60; ++i)
        store.add(historyItemOf(QStringLiteral("text %1").arg(i)));
    ASSERT_EQ(store.items.size(), OCRHistoryStore::limit);
    EXPECT_EQ(store.items.first().text, QStringLiteral("text 59"));
    // The 60 new texts push out the card and "alpha" and then their own oldest ones: "text 59"
    // down to "text 10" makes 50.
    EXPECT_EQ(store.items.last().text, QStringLiteral("text 10"));
    // One for the card, two for "alpha" and 60 for the loop. The blank text changed nothing and so
    // sent nothing.
    EXPECT_EQ(notified, 63);
}

TEST_F(OCRHistoryStoreTest, LoadMasksAndRewritesUnmaskedValues)
{
    QDir().mkpath(QFileInfo(file()).absolutePath());
    writeHistoryFile(file(),
        "[{\"id\":\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\",\"date\":\"2026-03-04T05:06:07Z\","
        "\"text\":\"pay 4111 1111 1111 1111\",\"kind\":\"text\",\"lineCount\":1}]");
    OCRHistoryStore store(file());
    ASSERT_EQ(store.items.size(), 1);
    EXPECT_TRUE(store.items[0].text.contains(QStringLiteral("••••")));
    // No item is added in this test; building the store alone replaces the file.
    EXPECT_FALSE(historyFileBytes(file()).contains("4111")) << "the masked list is written back at once";
}

TEST_F(OCRHistoryStoreTest, UnreadableEntriesAreSkippedAndTheOldFileKeptOnce)
{
    QDir().mkpath(QFileInfo(file()).absolutePath());
    // Six entries, of which the first and the last can be read. The four between fail one by one:
    // an unknown kind, a missing id, a line count too large for int, and one that is not a whole
    // number.
    const QByteArray original
        = "[{\"id\":\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\",\"date\":\"2026-03-04T05:06:07Z\","
          "\"text\":\"kept\",\"kind\":\"text\",\"lineCount\":1},"
          "{\"id\":\"1F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\",\"date\":\"2026-03-04T05:06:07Z\","
          "\"text\":\"odd\",\"kind\":\"poem\",\"lineCount\":1},"
          "{\"date\":\"2026-03-04T05:06:07Z\",\"text\":\"no id\",\"kind\":\"text\",\"lineCount\":1},"
          // A line count past the range of int has no value to convert to.
          "{\"id\":\"3F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\",\"date\":\"2026-03-04T05:06:07Z\","
          "\"text\":\"huge\",\"kind\":\"text\",\"lineCount\":2.2e90},"
          "{\"id\":\"4F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\",\"date\":\"2026-03-04T05:06:07Z\","
          "\"text\":\"half\",\"kind\":\"text\",\"lineCount\":1.5},"
          "{\"id\":\"2F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\",\"date\":\"2026-03-04T05:06:07Z\","
          "\"text\":\"also kept\",\"kind\":\"qr\",\"lineCount\":3,\"appName\":\"Viewer\"}]";
    writeHistoryFile(file(), original);
    OCRHistoryStore store(file());
    EXPECT_EQ(store.unreadableAtLoad(), 4);
    ASSERT_EQ(store.items.size(), 2);
    EXPECT_EQ(store.items[0].text, QStringLiteral("kept"));
    EXPECT_EQ(store.items[1].appName, QStringLiteral("Viewer"));
    // Reading alone leaves the disk as it was; the backup is due at the first save, which rewrites
    // the file without the four entries.
    EXPECT_FALSE(QFile::exists(store.backupFile())) << "nothing is written before a change";

    store.add(historyItemOf(QStringLiteral("new")));
    EXPECT_EQ(historyFileBytes(store.backupFile()), original) << "the entries the save drops are kept aside";
    // The two readable entries and the new one.
    EXPECT_EQ(OCRHistoryStore(file()).items.size(), 3);
}

TEST_F(OCRHistoryStoreTest, DatesWithFractionsReadTheSameAfterASave)
{
    // Dates are written to the second; an edited file may hold a fraction (of a second, or of a
    // minute: "05:06.07"). What was read must read the same after the list is saved.
    for (const char* date : { "2026-03-04T05:06.07Z", "2026-03-04T05:06:07.250Z", "2026-03-04T05:06:07Z" }) {
        SCOPED_TRACE(date);
        QDir().mkpath(QFileInfo(file()).absolutePath());
        writeHistoryFile(file(),
            QByteArray("[{\"id\":\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\",\"date\":\"") + date
                + "\",\"text\":\"kept\",\"kind\":\"text\",\"lineCount\":1}]");
        OCRHistoryStore store(file());
        ASSERT_EQ(store.items.size(), 1);
        // Saves without changing anything, so the only difference can come from writing the date.
        // As that keeps whole seconds, the load itself has to drop a fraction such as .250, or the
        // two readings would differ.
        ASSERT_TRUE(store.save(false));
        const OCRHistoryStore again(file());
        ASSERT_EQ(again.items.size(), 1);
        EXPECT_EQ(again.items[0].date, store.items[0].date);
    }
}

TEST_F(OCRHistoryStoreTest, NotJSONStartsEmptyAndKeepsTheFile)
{
    QDir().mkpath(QFileInfo(file()).absolutePath());
    writeHistoryFile(file(), "{ not json");
    OCRHistoryStore store(file());
    EXPECT_TRUE(store.items.isEmpty());
    // A file that can't be parsed at all counts as one unreadable entry, which is enough to have
    // it put aside before the next save.
    EXPECT_EQ(store.unreadableAtLoad(), 1);
    store.add(historyItemOf(QStringLiteral("first")));
    EXPECT_EQ(historyFileBytes(store.backupFile()), QByteArray("{ not json"));
}

TEST(OCRHistoryItemTest, PreviewIsTheFirstLineCutAtSixty)
{
    struct Row {
        const char* name;
        QString text;
        QString preview;
    };
    // The cut counts visible characters. In the last row the e and its two marks are one, so with
    // 60 x there are 61; that one, 58 x and the ellipsis make 60.
    const QString sixty(60, u'a');
    const Row rows[] = {
        { "first non-empty line, blanks trimmed", QStringLiteral("\n\n \t Hello world \t\nsecond"),
            QStringLiteral("Hello world") },
        { "exactly 60 stays whole", sixty + QStringLiteral("\nx"), sixty },
        { "61 is cut to 59 and an ellipsis", sixty + QStringLiteral("b"),
            QString(59, u'a') + QStringLiteral("…") },
        { "a paragraph separator breaks too", QStringLiteral("one\u2029two"), QStringLiteral("one") },
        { "a letter with combining marks counts once", QStringLiteral("e\u0323\u0302") + QString(60, u'x'),
            QStringLiteral("e\u0323\u0302") + QString(58, u'x') + QStringLiteral("…") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OCRHistoryItem item;
        item.text = row.text;
        EXPECT_EQ(item.preview(), row.preview);
    }
}
