// The history on a data disk that fills up: a start on a full disk must leave the database as it
// is (no verdict of "damaged" from a read that could not happen), and once space returns every row
// is back.
#include "KivShell/History/HistoryStore.h"

#include "KivShell/History/HistoryDatabase.h"

#include "tests/KivShell/support/HistoryTestSupport.h"

#include "KivKit/Kiv.h"
#include "Platform/Numbers.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using HistoryTestSupport::sampleImage;

class HistoryStoreFullDisk : public ::testing::Test, protected HistoryTestSupport::StoreFixture {
protected:
    void SetUp() override
    {
        if (!disk.isMounted())
            GTEST_SKIP() << "needs a real small file system (tmpfs, as root)";
        QDir().mkpath(picturesFolder());
        previousToast = Kiv::shared().toast;
        Kiv::shared().toast
            = [this](const QString& title, std::optional<QString>, KivMood) { toasts << title; };
    }
    void TearDown() override
    {
        close();
        if (previousToast)
            Kiv::shared().toast = previousToast;
    }
    HistoryStore::Options onDisk() const
    {
        HistoryStore::Options chosen = options();
        chosen.dir = disk.path() + QStringLiteral("/Vantle");
        return chosen;
    }
    QStringList asideFiles() const
    {
        return QDir(disk.path() + QStringLiteral("/Vantle")).entryList({ QStringLiteral("*.damaged") });
    }

    SmallDisk disk { 12 };
    QStringList toasts;
    decltype(Kiv::toast) previousToast;
};

} // namespace

TEST_F(HistoryStoreFullDisk, AStartOnAFullDiskKeepsEveryRow)
{
    open(onDisk());
    const QString first = UuidText::text(QUuid::createUuid());
    const QString second = UuidText::text(QUuid::createUuid());
    recordSaved(first, now() - 120, sampleImage(400, 300), QStringLiteral("first.png"));
    recordSaved(second, now() - 60, sampleImage(400, 300), QStringLiteral("second.png"));
    ASSERT_EQ(store->recent().size(), 2);
    close();

    disk.fill();
    open(onDisk());
    EXPECT_TRUE(store->recent().isEmpty());
    EXPECT_EQ(toasts, QStringList { QStringLiteral("History is not available") });
    close();
    EXPECT_TRUE(asideFiles().isEmpty())
        << "an intact database was moved aside: " << asideFiles().join(' ').toStdString();

    disk.free();
    toasts.clear();
    open(onDisk());
    QStringList ids;
    for (const HistoryEntry& entry : store->recent())
        ids << entry.id;
    EXPECT_EQ(ids, (QStringList { second, first }));
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join('|').toStdString();
}

TEST_F(HistoryStoreFullDisk, AStoreThatCouldNotOpenTakesTheNextShotOnceSpaceReturns)
{
    open(onDisk());
    const QString first = UuidText::text(QUuid::createUuid());
    recordSaved(first, now() - 120, sampleImage(400, 300), QStringLiteral("first.png"));
    close();

    disk.fill();
    open(onDisk());
    ASSERT_TRUE(store->recent().isEmpty());
    disk.free();
    // Without a restart: the next shot reopens the store, and the older rows come with it.
    const QString next = UuidText::text(QUuid::createUuid());
    recordSaved(next, now(), sampleImage(400, 300), QStringLiteral("next.png"));
    QStringList ids;
    for (const HistoryEntry& entry : store->recent())
        ids << entry.id;
    EXPECT_EQ(ids, (QStringList { next, first }));
    EXPECT_TRUE(asideFiles().isEmpty());
}

// With the data disk full a capture is still saved to its file (in Pictures, on another disk) and
// says "Saved"; the history cannot list it, and the user hears so instead of finding no row.
TEST_F(HistoryStoreFullDisk, AShotSavedWhileTheHistoryCannotRecordItIsReported)
{
    open(onDisk());
    recordSaved(
        UuidText::text(QUuid::createUuid()), now() - 60, sampleImage(400, 300), QStringLiteral("a.png"));
    ASSERT_EQ(store->recent().size(), 1);
    toasts.clear();
    disk.fill();
    const QString id = UuidText::text(QUuid::createUuid());
    const QString file = recordSaved(id, now(), sampleImage(1600, 1000), QStringLiteral("b.png"));
    EXPECT_TRUE(QFileInfo(file).isFile());
    bool listed = false;
    for (const HistoryEntry& entry : store->recent())
        listed = listed || entry.id == id;
    EXPECT_FALSE(listed);
    EXPECT_EQ(toasts, QStringList { QStringLiteral("History could not record this shot") });

    // A store that could not open at all takes no row either, and says so the same way.
    close();
    toasts.clear();
    open(onDisk());
    toasts.clear();
    recordSaved(UuidText::text(QUuid::createUuid()), now(), sampleImage(400, 300), QStringLiteral("c.png"));
    EXPECT_EQ(toasts, QStringList { QStringLiteral("History could not record this shot") });
}
