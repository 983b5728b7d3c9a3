/*
 * Drives a HistoryStore through recording, saving, searching and opening shots, then checks the
 * result from outside the store: the rows through a separate database handle, and the copies and
 * thumbnails as files on disk. A shot without a lasting file gets a private copy, and a later save
 * under the same id takes over its row. Writes are queued, so a test settles the store, or uses a
 * fixture helper, before it looks at rows or files. Some tests replace the hooks in the shared Kiv
 * object and put them back, because those outlive a single test.
 */
#include "KivShell/History/HistoryStore.h"

#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/ThumbnailCache.h"

#include "tests/KivShell/support/HistoryTestSupport.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Notifications.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Numbers.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using HistoryTestSupport::sampleImage;
using HistoryTestSupport::scalar;
using Value = SQLiteDB::Value;

// Each test starts with an open store. The path helpers spell out where the store is expected to
// put its files and don't check that the files exist, so they also serve for tests that a file is
// absent.
class HistoryStoreTest : public ::testing::Test, protected HistoryTestSupport::StoreFixture {
protected:
    void SetUp() override { open(); }

    QString recentFile(const QString& id) const
    {
        return dataFolder() + QStringLiteral("/Recent/") + id + QStringLiteral(".png");
    }
    QString thumbFile(const QString& id) const
    {
        return dataFolder() + QStringLiteral("/Thumbs/") + id + QStringLiteral(".jpg");
    }
    // SQL can bind values but not column names, so the name is spliced into the statement while
    // the id is bound. Pass only literal column names here.
    Value column(const QString& name, const QString& id)
    {
        return scalar(
            *inspect(), QStringLiteral("SELECT %1 FROM shots WHERE id=?").arg(name), { Value::text(id) });
    }
};

TEST_F(HistoryStoreTest, AnUnsavedShotGetsAPrivateCopyAThumbnailAndARow)
{
    int changes = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        KivShellHistoryDidChange, &context, [&](const QVariant&) { ++changes; });

    const QString id = UuidText::text(QUuid::createUuid());
    // UuidText writes upper case, and the expected file names below are built from this exact
    // text, which matters on a case-sensitive file system.
    ASSERT_EQ(id, id.toUpper());
    store->record(HistoryTestSupport::unsavedRecord(id, sampleImage(800, 200), now(), 2.0), false);
    HistoryTestSupport::settle(*store);

    QImageReader copy(recentFile(id));
    const QImage privateCopy = copy.read();
    ASSERT_FALSE(privateCopy.isNull());
    EXPECT_EQ(privateCopy.size(), QSize(800, 200));
    // 144 dots per inch divided by 0.0254 metres per inch is 5669.29, kept as a whole number.
    EXPECT_EQ(privateCopy.dotsPerMeterX(), 5669); // 144 dpi
    const QImage thumbnail(thumbFile(id));
    // 800 x 200 scaled by 0.45 gives 360 x 90, so the 4:1 shape is kept.
    EXPECT_EQ(thumbnail.size(), QSize(360, 90));
    for (const QString& file : { recentFile(id), thumbFile(id) }) {
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        // The mask drops the file type bits that st_mode also carries; what is left must be read
        // and write for the owner and nothing for anyone else.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file.toStdString();
    }

    EXPECT_EQ(column(QStringLiteral("private"), id).asInteger(), 1);
    EXPECT_EQ(column(QStringLiteral("path"), id).asText(), recentFile(id));
    EXPECT_EQ(column(QStringLiteral("indexed"), id).asInteger(), 0);
    EXPECT_TRUE(column(QStringLiteral("bookmark"), id).isNull());
    ASSERT_EQ(store->recent().size(), 1);
    EXPECT_EQ(store->recent().first().id, id);
    EXPECT_TRUE(store->recent().first().isPrivateCopy);
    EXPECT_EQ(store->recent().first().pixelSize, QSize(800, 200));
    EXPECT_EQ(store->totalCount(), 1);
    // At least one, because the number of notifications per record is not part of what is
    // promised.
    EXPECT_GE(changes, 1);
}

TEST_F(HistoryStoreTest, HoldsAnswersForTheRowsWrittenBeforeTheQuestion)
{
    const QString id = UuidText::text(QUuid::createUuid());
    EXPECT_FALSE(store->holds(id));
    // Asked right after the record, with the write still queued: the answer waits for it.
    store->record(HistoryTestSupport::unsavedRecord(id, sampleImage(40, 30), now()), false);
    EXPECT_TRUE(store->holds(id));
    EXPECT_FALSE(store->holds(UuidText::text(QUuid::createUuid())));
    HistoryTestSupport::settle(*store);
}

TEST_F(HistoryStoreTest, APrivateCopyIsDatedByItsShot)
{
    // Reopened from the history, the copy names the shot by the file's time: the capture's, not
    // the moment the copy was filed.
    const QString id = UuidText::text(QUuid::createUuid());
    // With a clock on a whole second, the extra quarter leaves a fraction of .75. The comparison
    // below is in milliseconds, so a file time cut to whole seconds would fail it.
    const double taken = now() - 3 * 3600 - 0.25;
    store->record(HistoryTestSupport::unsavedRecord(id, sampleImage(40, 30), taken), false);
    HistoryTestSupport::settle(*store);
    const QFileInfo copy(recentFile(id));
    ASSERT_TRUE(copy.isFile());
    EXPECT_EQ(copy.lastModified().toMSecsSinceEpoch(), qint64(taken * 1000));
}

TEST_F(HistoryStoreTest, SavingLaterKeepsTheRowAndDropsThePrivateCopy)
{
    const double captured = now() - 500;
    recordUnsaved(QStringLiteral("A"), captured, sampleImage(300, 360));
    // Neither side is above 360, so the thumbnail keeps the full size of the picture.
    EXPECT_EQ(QImage(thumbFile(QStringLiteral("A"))).size(), QSize(300, 360));
    // Set by hand so that the save below has something to lose: a save that wrote a fresh row
    // would put the flag back to 0.
    ASSERT_TRUE(inspect()->run(QStringLiteral("UPDATE shots SET indexed=1")));

    const QString saved
        = recordSaved(QStringLiteral("A"), now(), sampleImage(300, 360), QStringLiteral("Shot.png"));
    EXPECT_EQ(column(QStringLiteral("path"), QStringLiteral("A")).asText(), saved);
    EXPECT_EQ(column(QStringLiteral("private"), QStringLiteral("A")).asInteger(), 0);
    // The save passes now(), 500 seconds after the capture, yet the row must keep the capture's
    // date or the shot would jump to the top of the history.
    EXPECT_EQ(column(QStringLiteral("date"), QStringLiteral("A")).asReal(), captured);
    EXPECT_EQ(column(QStringLiteral("indexed"), QStringLiteral("A")).asInteger(), 1);
    EXPECT_FALSE(QFileInfo::exists(recentFile(QStringLiteral("A"))));
    EXPECT_EQ(store->totalCount(), 1);
}

TEST_F(HistoryStoreTest, AShotThatOnlyLivesInTheTemporaryFolderCountsAsUnsaved)
{
    // Reached through a link, as exports often are.
    const QString link = root.filePath(QStringLiteral("tmp-link"));
    // The exported path starts with the link's name, not the temporary folder's, so comparing the
    // path text alone would take this shot for a saved one.
    ASSERT_TRUE(QFile::link(temporaryFolder(), link));
    const QString exported = link + QStringLiteral("/Shot.png");
    ASSERT_TRUE(sampleImage(10, 10).save(exported));
    auto shot
        = std::make_shared<Shot>(sampleImage(10, 10), 1.0, clock, ShotContext {}, std::nullopt, exported);
    store->record(shot);
    HistoryTestSupport::settle(*store);
    const QString id = UuidText::text(shot->id);
    EXPECT_EQ(column(QStringLiteral("private"), id).asInteger(), 1);
    EXPECT_EQ(column(QStringLiteral("path"), id).asText(), recentFile(id));
}

// A picture opened through a link that the temporary folder holds (a name Qt could not read is
// reached that way) keeps a private copy: the link goes with the folder's sweep.
TEST_F(HistoryStoreTest, AShotOpenedThroughALinkInTheTemporaryFolderCountsAsUnsaved)
{
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("outside"))));
    const QString picture = root.filePath(QStringLiteral("outside/pic.png"));
    ASSERT_TRUE(sampleImage(10, 10).save(picture));
    ASSERT_TRUE(QDir().mkpath(temporaryFolder() + QStringLiteral("/name-x")));
    const QString link = temporaryFolder() + QStringLiteral("/name-x/pic.png");
    // The reverse of the test before: here the path as written lies in the temporary folder and
    // its target outside. Resolving the link first and looking only at the target would miss it.
    ASSERT_TRUE(QFile::link(picture, link));
    auto shot = std::make_shared<Shot>(sampleImage(10, 10), 1.0, clock, ShotContext {}, std::nullopt, link);
    store->record(shot);
    HistoryTestSupport::settle(*store);
    const QString id = UuidText::text(shot->id);
    EXPECT_EQ(column(QStringLiteral("private"), id).asInteger(), 1);
    EXPECT_EQ(column(QStringLiteral("path"), id).asText(), recentFile(id));
}

TEST_F(HistoryStoreTest, OnlyTheEightyNewestPrivateCopiesKeepTheirFiles)
{
    // The dates rise with i, so P000 is the oldest of 81 and the one shot beyond the limit of 80;
    // P001 is the oldest that keeps its copy.
    for (int i = 0; i < 81; ++i)
        store->record(HistoryTestSupport::unsavedRecord(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')),
                          sampleImage(8, 8), now() - 1000 + i),
            false);
    HistoryTestSupport::settle(*store);
    // Only the full-size copy goes. The row stays with an empty path and keeps its thumbnail, so
    // the total is still 81.
    EXPECT_TRUE(column(QStringLiteral("path"), QStringLiteral("P000")).isNull());
    EXPECT_FALSE(QFileInfo::exists(recentFile(QStringLiteral("P000"))));
    EXPECT_TRUE(QFileInfo::exists(thumbFile(QStringLiteral("P000"))));
    EXPECT_EQ(
        column(QStringLiteral("path"), QStringLiteral("P001")).asText(), recentFile(QStringLiteral("P001")));
    EXPECT_TRUE(QFileInfo::exists(recentFile(QStringLiteral("P001"))));
    EXPECT_EQ(store->totalCount(), 81);
    EXPECT_EQ(store->recent().size(), HistoryStore::recentLimit);
    // No row names a file that is gone.
    for (const SQLiteDB::Row& row :
        inspect()->query(QStringLiteral("SELECT path FROM shots WHERE path IS NOT NULL")))
        EXPECT_TRUE(QFileInfo::exists(*row.value(QStringLiteral("path")).asText()));
}

TEST_F(HistoryStoreTest, APrivateCopyThatCannotBeWrittenIsReportedAndNotListedAsAFile)
{
    QStringList toasts;
    const auto previous = Kiv::shared().toast;
    Kiv::shared().toast = [&](const QString& title, std::optional<QString>, KivMood mood) {
        if (mood == KivMood::error)
            toasts.append(title);
    };
    // Something that is not a file stands where the copy would go.
    ASSERT_TRUE(QDir().mkpath(recentFile(QStringLiteral("F"))));
    recordUnsaved(QStringLiteral("F"), now(), sampleImage(20, 20));
    // Put back before the checks, since the lambda refers to the local list and must not be called
    // after this test ends.
    Kiv::shared().toast = previous;

    EXPECT_EQ(toasts.size(), 1);
    EXPECT_TRUE(column(QStringLiteral("path"), QStringLiteral("F")).isNull());
    // The row is still there and still marked private; the empty path alone tells that there is no
    // file to open.
    EXPECT_EQ(column(QStringLiteral("private"), QStringLiteral("F")).asInteger(), 1);
}

TEST_F(HistoryStoreTest, ARewrittenThumbnailLeavesTheSharedCache)
{
    recordUnsaved(QStringLiteral("C"), now(), sampleImage(20, 20));
    // The cache is shared by the whole process and keyed by file path. Recording the same id again
    // rewrites the same thumbnail file, so a picture left under that key would be out of date.
    ThumbnailCache::shared().insert(thumbFile(QStringLiteral("C")), QImage(1, 1, QImage::Format_RGB32));
    ThumbnailCache::shared().insert(thumbFile(QStringLiteral("other")), QImage(1, 1, QImage::Format_RGB32));
    recordUnsaved(QStringLiteral("C"), now(), sampleImage(30, 30));
    EXPECT_FALSE(ThumbnailCache::shared().contains(thumbFile(QStringLiteral("C"))));
    EXPECT_TRUE(ThumbnailCache::shared().contains(thumbFile(QStringLiteral("other"))));
    EXPECT_EQ(QImage(thumbFile(QStringLiteral("C"))).size(), QSize(30, 30));
}

TEST_F(HistoryStoreTest, TodayCountsOnlyTodaysEntriesAmongTheNewest)
{
    // Noon keeps the result independent of when the test runs: an hour earlier is 11:00 on the
    // same day and 86400 seconds earlier is 4 March. Near midnight, T1 could fall on the day
    // before.
    clock = QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::LocalTime).toUTC();
    recordUnsaved(QStringLiteral("Y"), now() - 86400, sampleImage(4, 4));
    recordUnsaved(QStringLiteral("T1"), now() - 3600, sampleImage(4, 4));
    recordUnsaved(QStringLiteral("T2"), now(), sampleImage(4, 4));
    EXPECT_EQ(store->todayCount(), 2);
}

TEST_F(HistoryStoreTest, APathUpdateMovesSavedRowsOnly)
{
    recordUnsaved(QStringLiteral("U"), now(), sampleImage(4, 4));
    recordSaved(QStringLiteral("S"), now() - 1, sampleImage(4, 4), QStringLiteral("a.png"));
    // The ids are given in lower case while the rows hold upper case. S must be found all the
    // same, and U must stay unchanged because it is a private copy, not because its id failed to
    // match.
    store->updatePath(QStringLiteral("u"), QStringLiteral("/elsewhere/u.png"));
    store->updatePath(QStringLiteral("s"), picturesFolder() + QStringLiteral("/b.png"));
    HistoryTestSupport::settle(*store);
    EXPECT_EQ(column(QStringLiteral("path"), QStringLiteral("U")).asText(), recentFile(QStringLiteral("U")));
    EXPECT_EQ(column(QStringLiteral("path"), QStringLiteral("S")).asText(),
        picturesFolder() + QStringLiteral("/b.png"));
    ASSERT_EQ(store->recent().size(), 2);
    // S is dated one second before U, so it comes second in the newest-first list, which must show
    // the new path as well as the row does.
    EXPECT_EQ(store->recent().at(1).fileURL, picturesFolder() + QStringLiteral("/b.png"));
}

TEST_F(HistoryStoreTest, TheAsynchronousSearchAnswersOnTheMainThreadWithFreshApplicationNames)
{
    for (const auto& [id, app, date] :
        { std::tuple("M1", "Mail", 10.0), std::tuple("M2", "Mail", 20.0), std::tuple("Z1", "Zalo", 30.0) }) {
        HistoryRecord record
            = HistoryTestSupport::unsavedRecord(QLatin1String(id), sampleImage(4, 4), now() - 100 + date);
        record.appName = QLatin1String(app);
        store->record(record, false);
    }
    HistoryTestSupport::settle(*store);
    // Another process (or connection) adds an application the lists have not seen yet.
    ASSERT_TRUE(inspect()->run(QStringLiteral("INSERT INTO shots(id, date, app) VALUES('X', 1, 'Excel')")));

    std::optional<QList<HistoryEntry>> answer;
    bool onMainThread = false;
    store->search(
        QString(), QStringLiteral("Mail"), std::nullopt, false, 600, [&](QList<HistoryEntry> entries) {
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            answer = entries;
        });
    // The callback writes to locals by reference, so the test must not go on before the answer has
    // arrived.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(onMainThread);
    ASSERT_EQ(answer->size(), 2);
    EXPECT_EQ(answer->at(0).id, QStringLiteral("M2"));
    // Excel appears although the search was limited to Mail: a search also refreshes the
    // application names, and they come sorted.
    EXPECT_EQ(store->appNames(), (QStringList { "Excel", "Mail", "Zalo" }));
}

TEST_F(HistoryStoreTest, EntryFilesResolveOnlyWhenTheyExist)
{
    recordUnsaved(QStringLiteral("E"), now(), sampleImage(4, 4));
    const QString saved
        = recordSaved(QStringLiteral("G"), now() - 1, sampleImage(4, 4), QStringLiteral("g.png"));
    ASSERT_EQ(store->recent().size(), 2);
    // Held as copies, because the saved entry is used again after its file has been removed.
    const HistoryEntry privateEntry = store->recent().at(0);
    const HistoryEntry savedEntry = store->recent().at(1);
    EXPECT_TRUE(store->resolveFile(privateEntry));
    EXPECT_TRUE(store->resolveFile(savedEntry));

    QStringList opened;
    const auto previous = Kiv::shared().openFile;
    Kiv::shared().openFile = [&](const QString& file) { opened.append(file); };
    EXPECT_TRUE(store->open(savedEntry));
    // The file is read on a worker; the open follows.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !opened.isEmpty(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(QFile::remove(saved));
    EXPECT_FALSE(store->resolveFile(savedEntry));
    // A missing file is refused at once by the return value, and the hook is not called again: the
    // list below still holds the single earlier open.
    EXPECT_FALSE(store->open(savedEntry));
    Kiv::shared().openFile = previous;
    EXPECT_EQ(opened, QStringList { saved });
}

TEST_F(HistoryStoreTest, WithoutADatabaseTheHistoryIsEmptyAndNothingIsWritten)
{
    HistoryStore::Options options = this->options();
    options.dir = root.filePath(QStringLiteral("data-is-a-file"));
    // A plain file stands where the data folder should be, so no database can be created beneath
    // it.
    TestSupport::writeFile(options.dir, "x");
    // Must exist before the store is opened, since the message expected below is logged by the
    // failed opening.
    HistoryTestSupport::LogCapture log;
    auto broken = HistoryTestSupport::openStore(options);
    broken->record(HistoryTestSupport::unsavedRecord(QStringLiteral("N"), sampleImage(4, 4), now()), false);
    HistoryTestSupport::settle(*broken);
    EXPECT_TRUE(broken->recent().isEmpty());
    EXPECT_EQ(broken->totalCount(), 0);
    EXPECT_TRUE(broken->search(QStringLiteral("x"), 10).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("KivShell: cannot open ")));
}

} // namespace
