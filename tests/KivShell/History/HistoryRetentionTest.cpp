/*
 * Exercises how shots leave the history: by age, on request, by clearing everything, and by sweeps
 * for files that no row refers to. Several tests record shots through the fixture's store, act on
 * it, settle it, and then check that the rows read through inspect and the files in the Recent and
 * Thumbs folders still agree. The two sweeps are also called directly on folders built by hand.
 * The thumbnail cache and the settings are shared by the whole process, so a test that changes
 * them can affect what runs after it.
 */
#include "KivShell/History/HistoryRetention.h"

#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/HistoryStore.h"
#include "KivShell/History/ThumbnailCache.h"

#include "KivKit/Settings/AppSettings.h"

#include "tests/KivShell/support/HistoryTestSupport.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

namespace {

using HistoryTestSupport::sampleImage;
using HistoryTestSupport::scalar;
using Value = SQLiteDB::Value;

// Sets a file's (or a link's own) modification time.
void setModified(const QString& path, const QDateTime& when)
{
    const timeval times[2] = { { static_cast<time_t>(when.toSecsSinceEpoch()), 0 },
        { static_cast<time_t>(when.toSecsSinceEpoch()), 0 } };
    // lutimes changes a link itself, where utimes would follow it and change the target. A failed
    // assertion ends only this helper; the calling test records the failure and runs on.
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0);
}

// Hidden and system entries are listed too, so leftovers such as dot files or broken links cannot
// go unnoticed. Names come sorted, which lets tests compare against a literal list. A folder that
// does not exist also gives an empty list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class HistoryRetentionTest : public ::testing::Test, protected HistoryTestSupport::StoreFixture {
protected:
    void SetUp() override { open(); }

    QString recentFolder() const { return dataFolder() + QStringLiteral("/Recent"); }
    QString thumbsFolder() const { return dataFolder() + QStringLiteral("/Thumbs"); }
    QStringList ids()
    {
        QStringList found;
        // Sorted by id, not by the order of recording. Each id must be text, as the value is
        // dereferenced unchecked.
        for (const SQLiteDB::Row& row : inspect()->query(QStringLiteral("SELECT id FROM shots ORDER BY id")))
            found.append(*row.value(QStringLiteral("id")).asText());
        return found;
    }
};

TEST_F(HistoryRetentionTest, PruningDeletesOldRowsAndOwnFilesButNeverASavedImage)
{
    // A day is 86400 seconds, so with a limit of one day the ages 172800 and 86401 are past it,
    // while 86399 falls one second short.
    const QString saved = recordSaved(
        QStringLiteral("OLD-SAVED"), now() - 2 * 86400, sampleImage(8, 8), QStringLiteral("keep.png"));
    recordUnsaved(QStringLiteral("OLD-PRIVATE"), now() - 86401, sampleImage(8, 8));
    recordUnsaved(QStringLiteral("FRESH"), now() - 86399, sampleImage(8, 8));
    // This key belongs to none of the recorded shots, so its absence at the end shows that pruning
    // drops more from the cache than the thumbnails of pruned rows.
    ThumbnailCache::shared().insert(QStringLiteral("/some/thumb.jpg"), QImage(1, 1, QImage::Format_RGB32));

    // A limit of zero days means no limit: nothing is deleted, not even the two rows that a limit
    // of one day removes next.
    EXPECT_EQ(store->prune(0), 0);
    EXPECT_EQ(ids().size(), 3);
    EXPECT_EQ(store->prune(1), 2);
    HistoryTestSupport::settle(*store);

    EXPECT_EQ(ids(), QStringList { "FRESH" });
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(entries(recentFolder()), QStringList { "FRESH.png" });
    EXPECT_EQ(entries(thumbsFolder()), QStringList { "FRESH.jpg" });
    EXPECT_EQ(scalar(*inspect(), QStringLiteral("SELECT COUNT(*) FROM shot_text")).asInteger(), 1);
    EXPECT_FALSE(ThumbnailCache::shared().contains(QStringLiteral("/some/thumb.jpg")));
}

TEST_F(HistoryRetentionTest, StartUpPrunesByTheSettingAndSweepsLeftovers)
{
    recordUnsaved(QStringLiteral("KEEP"), now(), sampleImage(8, 8));
    recordUnsaved(QStringLiteral("AGED"), now() - 40 * 86400, sampleImage(8, 8));
    // The leftovers are planted while the store is closed, so it is the next open that has to find
    // them.
    close();
    // What a crash can leave: a thumbnail and a staging file without rows.
    TestSupport::writeFile(thumbsFolder() + QStringLiteral("/STRAY.jpg"), "x");
    // The name begins with the file name of a live shot, yet the file must go: sharing a prefix
    // with a referenced file is no protection.
    TestSupport::writeFile(recentFolder() + QStringLiteral("/KEEP.png.Xa1b2c"), "x");
    TestSupport::writeFile(recentFolder() + QStringLiteral("/NOROW.png"), "x");

    AppSettings& settings = AppSettings::shared();
    // Set before opening, because the start reads it: AGED is 40 days old and exceeds the 30. It
    // goes back to 0 afterwards so that the limit does not reach other tests through the shared
    // settings.
    settings.setHistoryRetentionDays(30);
    open();
    settings.setHistoryRetentionDays(0);

    EXPECT_EQ(ids(), QStringList { "KEEP" });
    EXPECT_EQ(entries(recentFolder()), QStringList { "KEEP.png" });
    EXPECT_EQ(entries(thumbsFolder()), QStringList { "KEEP.jpg" });
    EXPECT_EQ(store->totalCount(), 1);
}

TEST_F(HistoryRetentionTest, TheSweepMatchesFilesByShotIdWhateverTheFolderIsCalled)
{
    close();
    // The same data folder reached through a link: rows spell their paths one way…
    const QString linked = root.filePath(QStringLiteral("data-link"));
    // The link needs an existing folder to point at.
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    ASSERT_TRUE(QFile::link(dataFolder(), linked));
    HistoryStore::Options throughLink = options();
    throughLink.dir = linked;
    open(throughLink);
    recordUnsaved(QStringLiteral("UNSAVED"), now(), sampleImage(8, 8));
    // Guards the premise: unless the row holds the link's spelling, the second open would prove
    // nothing about differing paths.
    EXPECT_TRUE(inspect()
                    ->query(QStringLiteral("SELECT path FROM shots"))
                    .first()
                    .value(QStringLiteral("path"))
                    .asText()
                    ->startsWith(linked));
    // …and the next start uses the other spelling.
    open();
    // Comparing whole paths would find no row for either file and delete both; the id in the file
    // name matches under both spellings.
    EXPECT_EQ(entries(recentFolder()), QStringList { "UNSAVED.png" });
    EXPECT_EQ(entries(thumbsFolder()), QStringList { "UNSAVED.jpg" });
}

TEST_F(HistoryRetentionTest, TheSweepDeletesNothingWhenTheDatabaseAnswersOnlyInPart)
{
    close();
    QTemporaryDir folder;
    for (const char* name :
        { "Recent/A.png", "Recent/B.png", "Thumbs/A.jpg", "Thumbs/B.jpg", "Thumbs/STRAY.jpg" })
        TestSupport::writeFile(folder.filePath(QLatin1String(name)), "x");
    auto db = SQLiteDB::open(folder.filePath(QStringLiteral("history.sqlite")), false);
    ASSERT_TRUE(db);
    // Row B cannot be read: the answer breaks off after row A.
    ASSERT_TRUE(db->exec(QStringLiteral(
        "CREATE TABLE stored(id TEXT, path TEXT, thumb TEXT, private INTEGER);"
        "INSERT INTO stored VALUES('A', '/a', '/ta', 1), ('B', '/b', '/tb', 1);"
        "CREATE VIEW shots AS SELECT CASE WHEN id='B' THEN abs(-9223372036854775808) ELSE id END AS id, "
        "path, thumb, private FROM stored")));
    // The absolute value of the smallest 64-bit integer does not fit in 64 bits, so SQLite raises
    // an error at row B. Taking the rows read so far as the full answer would delete B.png and
    // B.jpg. Even STRAY.jpg stays, since a partial answer cannot tell a stray from a row not yet
    // read.
    HistoryRetention::sweepUnreferenced(*db, folder.path());
    EXPECT_EQ(entries(folder.filePath(QStringLiteral("Recent"))), (QStringList { "A.png", "B.png" }));
    EXPECT_EQ(
        entries(folder.filePath(QStringLiteral("Thumbs"))), (QStringList { "A.jpg", "B.jpg", "STRAY.jpg" }));

    // Once the rows read, only what no row refers to goes.
    ASSERT_TRUE(db->exec(QStringLiteral("DROP VIEW shots; ALTER TABLE stored RENAME TO shots")));
    // The view had to be dropped first to free the name shots for the table. Now both ids are
    // read, and STRAY.jpg is the one thumbnail without a row.
    HistoryRetention::sweepUnreferenced(*db, folder.path());
    EXPECT_EQ(entries(folder.filePath(QStringLiteral("Thumbs"))), (QStringList { "A.jpg", "B.jpg" }));
}

TEST_F(HistoryRetentionTest, DayOldTemporaryFilesGoWithoutFollowingLinks)
{
    const QDateTime realNow = QDateTime::currentDateTimeUtc();
    const QString tmp = temporaryFolder();
    const QString outside = root.filePath(QStringLiteral("Documents"));
    TestSupport::writeFile(outside + QStringLiteral("/precious.txt"), "x");
    TestSupport::writeFile(tmp + QStringLiteral("/Vantle-old.png"), "x");
    TestSupport::writeFile(tmp + QStringLiteral("/Vantle-new.png"), "x");
    // Exports for uploads are named by the file-name template, not "Vantle-": they go too.
    TestSupport::writeFile(tmp + QStringLiteral("/Shot 2026-03-04 09.05.03.png"), "x");
    TestSupport::writeFile(tmp + QStringLiteral("/Shot 2026-03-05 10.00.00.png"), "x");
    // The file inside keeps its fresh time; the age of the folder decides, and the folder goes
    // with its contents.
    TestSupport::writeFile(tmp + QStringLiteral("/Vantle-folder/inside.png"), "x");
    ASSERT_TRUE(QFile::link(outside, tmp + QStringLiteral("/Vantle-link")));
    // Times are set after all files are written, because creating a file inside a folder renews
    // the folder's own time.
    for (const char* name :
        { "Vantle-old.png", "Shot 2026-03-04 09.05.03.png", "Vantle-folder", "Vantle-link" })
        setModified(tmp + '/' + QLatin1String(name), realNow.addDays(-2));
    setModified(tmp + QStringLiteral("/Vantle-new.png"), realNow.addSecs(-3600));
    setModified(tmp + QStringLiteral("/Shot 2026-03-05 10.00.00.png"), realNow.addSecs(-3600));

    // The cutoff lies 24 hours back: entries set to two days ago are older and go, those set to
    // one hour ago stay.
    HistoryRetention::sweepTemporary(tmp, realNow.addSecs(-86400));
    EXPECT_EQ(entries(tmp), (QStringList { "Shot 2026-03-05 10.00.00.png", "Vantle-new.png" }));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));
}

TEST_F(HistoryRetentionTest, RemovingAnEntryTakesItsRowTextAndOwnFiles)
{
    const QString saved
        = recordSaved(QStringLiteral("S"), now() - 1, sampleImage(8, 8), QStringLiteral("s.png"));
    recordUnsaved(QStringLiteral("P"), now(), sampleImage(8, 8));
    store->remove(QStringLiteral("S"));
    store->remove(QStringLiteral("P"));
    HistoryTestSupport::settle(*store);
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_EQ(scalar(*inspect(), QStringLiteral("SELECT COUNT(*) FROM shot_text")).asInteger(), 0);
    EXPECT_TRUE(entries(recentFolder()).isEmpty());
    EXPECT_TRUE(entries(thumbsFolder()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_TRUE(store->recent().isEmpty());
}

TEST_F(HistoryRetentionTest, ClearingTheTextIndexKeepsShotsFindableByTheirApplication)
{
    // Recorded first, so that its later removal leaves a hole below the rows that remain. SQLite's
    // VACUUM may renumber rowids in tables without an integer primary key, which could tie text to
    // the wrong shot.
    HistoryRecord gap
        = HistoryTestSupport::unsavedRecord(QStringLiteral("GAP"), sampleImage(4, 4), now() - 10);
    store->record(gap, false);
    for (const char* id : { "ONE", "TWO" }) {
        HistoryRecord record = HistoryTestSupport::unsavedRecord(QLatin1String(id), sampleImage(4, 4), now());
        record.appName = QStringLiteral("Ledger");
        store->record(record, false);
    }
    HistoryTestSupport::settle(*store);
    ASSERT_TRUE(HistoryDatabase::storeText(
        *inspect(), true, QStringLiteral("TWO"), QStringLiteral("quarterly revenue")));
    store->remove(QStringLiteral("GAP")); // rowids with a hole survive the vacuum
    HistoryTestSupport::settle(*store);
    // Shows that the text is findable beforehand; otherwise the empty result after clearing would
    // mean nothing.
    ASSERT_EQ(store->search(QStringLiteral("revenue"), 10).size(), 1);

    store->clearTextIndex();
    HistoryTestSupport::settle(*store);
    EXPECT_TRUE(store->search(QStringLiteral("revenue"), 10).isEmpty());
    // Both shots are still found by application name, in another letter case, so clearing must
    // keep that part searchable and drop only the stored text.
    EXPECT_EQ(store->search(QStringLiteral("ledger"), 10).size(), 2);
    EXPECT_EQ(
        scalar(*inspect(), QStringLiteral("SELECT COUNT(*) FROM shots WHERE indexed=0")).asInteger(), 0);
}

TEST_F(HistoryRetentionTest, ClearingTheHistoryEmptiesRowsAndFolders)
{
    const QString saved
        = recordSaved(QStringLiteral("S"), now() - 1, sampleImage(8, 8), QStringLiteral("s.png"));
    recordUnsaved(QStringLiteral("P"), now(), sampleImage(8, 8));
    ThumbnailCache::shared().insert(QStringLiteral("/x.jpg"), QImage(1, 1, QImage::Format_RGB32));
    store->clearHistory();
    HistoryTestSupport::settle(*store);
    EXPECT_TRUE(store->recent().isEmpty());
    EXPECT_EQ(store->totalCount(), 0);
    EXPECT_TRUE(entries(recentFolder()).isEmpty());
    EXPECT_TRUE(entries(thumbsFolder()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(saved));
    // As with pruning, a cached picture unrelated to the recorded shots goes too.
    EXPECT_FALSE(ThumbnailCache::shared().contains(QStringLiteral("/x.jpg")));
}

} // namespace
