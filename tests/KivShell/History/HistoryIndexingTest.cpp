#include "KivShell/History/HistoryStore.h"

#include "KivShell/History/HistoryDatabase.h"

#include "tests/KivShell/support/HistoryTestSupport.h"

#include "KivKit/Runtime/ForegroundWork.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Shot/Shot.h"
#include "TestSupport.h"

#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using HistoryTestSupport::sampleImage;
using HistoryTestSupport::scalar;
using Value = SQLiteDB::Value;

// A recogniser that keeps every request until the test answers it.
struct RecognizerDouble {
    struct Request {
        QImage image;
        HistoryStore::IndexCompletion completion;
    };
    QList<Request> requests;

    HistoryStore::IndexText function()
    {
        return [this](const QImage& image, HistoryStore::IndexCompletion completion) {
            requests.append({ image, std::move(completion) });
        };
    }
};

class HistoryIndexingTest : public ::testing::Test, protected HistoryTestSupport::StoreFixture {
protected:
    RecognizerDouble recognizer;

    void SetUp() override
    {
        AppSettings::shared().setBackgroundOCR(true);
        // The end of foreground work counts as the user's pause unless a test says otherwise.
        ForegroundWork::setPauseSpan(std::chrono::milliseconds(0));
        open();
    }
    void TearDown() override
    {
        AppSettings::shared().setBackgroundOCR(true);
        ForegroundWork::setPauseSpan(defaultPause);
    }
    const std::chrono::milliseconds defaultPause = ForegroundWork::pauseSpan();

    // Shot number n has an image n pixels wide, so requests tell which shot they read.
    void recordShot(int n, double date)
    {
        store->record(
            HistoryTestSupport::unsavedRecord(QStringLiteral("S%1").arg(n), sampleImage(n, 3), date), true);
        HistoryTestSupport::settle(*store);
    }
    void answer(int request, std::optional<QString> text)
    {
        recognizer.requests.at(request).completion(std::move(text));
        HistoryTestSupport::settle(*store);
    }
    void tick()
    {
        store->indexTick();
        HistoryTestSupport::settle(*store);
    }
    qint64 indexed(int n)
    {
        return scalar(*inspect(), QStringLiteral("SELECT indexed FROM shots WHERE id=?"),
            { Value::text(QStringLiteral("S%1").arg(n)) })
            .asInteger()
            .value_or(-1);
    }
    void writePower(
        const QString& supply, const QString& type, const QString& attribute, const QString& value)
    {
        TestSupport::writeFile(powerFolder() + '/' + supply + QStringLiteral("/type"), type.toUtf8());
        TestSupport::writeFile(powerFolder() + '/' + supply + '/' + attribute, value.toUtf8());
    }
};

TEST_F(HistoryIndexingTest, TheNewestWaitingImagesAreReadFirstAndTheRestFromTheirFiles)
{
    store->setIndexText(recognizer.function());
    recordShot(1, now() - 100);
    ASSERT_EQ(recognizer.requests.size(), 1); // read at once from memory
    EXPECT_EQ(recognizer.requests[0].image.width(), 1);

    // Seven more while that one is under way: only the six newest wait in memory.
    for (int n = 2; n <= 8; ++n)
        recordShot(n, now() - 100 + n);
    EXPECT_EQ(store->pendingIds(), (QStringList { "S3", "S4", "S5", "S6", "S7", "S8" }));
    EXPECT_EQ(recognizer.requests.size(), 1);

    answer(0, QStringLiteral("first text"));
    EXPECT_EQ(indexed(1), 1);
    tick();
    ASSERT_EQ(recognizer.requests.size(), 2);
    EXPECT_EQ(recognizer.requests[1].image.width(), 8);

    // Drain the memory queue, then shot 2 comes from its private copy on disk.
    for (int request = 1; request <= 6; ++request) {
        answer(request, QStringLiteral("text %1").arg(request));
        tick();
    }
    ASSERT_EQ(recognizer.requests.size(), 8);
    EXPECT_EQ(recognizer.requests[7].image.width(), 2);
    EXPECT_EQ(indexed(2), 0);
    answer(7, QString()); // a real result, even an empty one, marks the row
    EXPECT_EQ(indexed(2), 1);

    tick(); // nothing left: the timer stops
    EXPECT_EQ(recognizer.requests.size(), 8);
    EXPECT_FALSE(store->isIndexTimerActive());
    EXPECT_EQ(store->search(QStringLiteral("text"), 10).size(), 7);
}

// A marked-up shot is read as its capture under the marks, which the editor hands along.
TEST_F(HistoryIndexingTest, AMarkedUpShotIsReadUnderItsMarks)
{
    store->setIndexText(recognizer.function());
    struct Row {
        const char* name;
        QImage indexImage;
        int readWidth;
    };
    const Row rows[] = {
        { "with the capture under its marks", sampleImage(9, 3), 9 },
        { "a plain shot", QImage(), 5 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto shot = std::make_shared<Shot>(sampleImage(5, 3));
        shot->indexImage = row.indexImage;
        recognizer.requests.clear();
        store->record(shot);
        HistoryTestSupport::settle(*store);
        ASSERT_EQ(recognizer.requests.size(), 1);
        EXPECT_EQ(recognizer.requests.first().image.width(), row.readWidth);
        recognizer.requests.first().completion(QStringLiteral("read"));
        HistoryTestSupport::settle(*store);
    }
}

TEST_F(HistoryIndexingTest, AnImageBeyondTheMemoryBudgetWaitsOnDisk)
{
    store->setIndexText(recognizer.function());
    store->enqueueForIndexing(QStringLiteral("BIG"), QImage(4000, 3200, QImage::Format_RGB32));
    EXPECT_TRUE(store->pendingIds().isEmpty());
    store->enqueueForIndexing(QStringLiteral("A"), QImage(10, 10, QImage::Format_RGB32));
    store->enqueueForIndexing(QStringLiteral("B"), QImage(10, 10, QImage::Format_RGB32));
    store->enqueueForIndexing(QStringLiteral("A"), QImage(10, 10, QImage::Format_RGB32));
    EXPECT_EQ(store->pendingIds(), (QStringList { "B", "A" }));
}

TEST_F(HistoryIndexingTest, OnBatteryOnlyAChargeAboveThirtyPercentAllowsRecognition)
{
    store->setIndexText(recognizer.function());
    writePower(
        QStringLiteral("BAT0"), QStringLiteral("Battery"), QStringLiteral("capacity"), QStringLiteral("25"));
    recordShot(5, now());
    EXPECT_FALSE(store->powerAllowsBackgroundWork());
    EXPECT_TRUE(recognizer.requests.isEmpty());
    EXPECT_TRUE(store->isIndexTimerActive());

    writePower(QStringLiteral("AC"), QStringLiteral("Mains"), QStringLiteral("online"), QStringLiteral("1"));
    tick();
    ASSERT_EQ(recognizer.requests.size(), 1);
}

TEST_F(HistoryIndexingTest, WithTheSettingOffNothingIsReadAndAnIdleTimerStops)
{
    store->setIndexText(recognizer.function());
    AppSettings::shared().setBackgroundOCR(false);
    store->enqueueForIndexing(QStringLiteral("W"), QImage(4, 4, QImage::Format_RGB32));
    tick();
    EXPECT_TRUE(recognizer.requests.isEmpty());
    EXPECT_TRUE(store->isIndexTimerActive()); // the waiting image keeps it
    store->clearTextIndex();
    tick();
    EXPECT_FALSE(store->isIndexTimerActive());
}

TEST_F(HistoryIndexingTest, DocumentsAndMissingFilesAreMarkedWithoutRecognition)
{
    store->setIndexText(recognizer.function());
    const QString package = picturesFolder() + QStringLiteral("/Board.VANTLE");
    ASSERT_TRUE(QDir().mkpath(package));
    auto db = inspect();
    ASSERT_TRUE(db->run(
        QStringLiteral("INSERT INTO shots(id, path, date) VALUES('DOC', ?, 2), ('GONE', '/no/such.png', 1)"),
        { Value::text(package) }));
    tick();
    tick();
    tick();
    EXPECT_TRUE(recognizer.requests.isEmpty());
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM shots WHERE indexed=1")).asInteger(), 2);
    EXPECT_FALSE(store->isIndexTimerActive());
}

TEST_F(HistoryIndexingTest, WithoutARecognitionResultRowsWaitForALaterRecogniser)
{
    // No recogniser installed: nothing is read, no image is held in memory and no timer wakes
    // the process to find that out again.
    recordShot(3, now());
    EXPECT_TRUE(store->pendingIds().isEmpty());
    EXPECT_EQ(indexed(3), 0);
    EXPECT_FALSE(store->isIndexTimerActive());

    // A recogniser that has nothing to offer (its data missing) leaves the row as it was.
    store->setIndexText(
        [](const QImage&, HistoryStore::IndexCompletion completion) { completion(std::nullopt); });
    tick();
    EXPECT_EQ(indexed(3), 0);
    EXPECT_FALSE(store->isIndexTimerActive());
    EXPECT_FALSE(store->ocrBusySince().has_value());

    // A working one later reads it from its file.
    store->setIndexText(recognizer.function());
    EXPECT_TRUE(store->isIndexTimerActive());
    tick();
    ASSERT_EQ(recognizer.requests.size(), 1);
    EXPECT_EQ(recognizer.requests[0].image.width(), 3);
    answer(0, QStringLiteral("Đơn"));
    EXPECT_EQ(indexed(3), 1);
    EXPECT_EQ(store->search(QStringLiteral("don"), 10).size(), 1);
}

TEST_F(HistoryIndexingTest, ARecognitionThatNeverAnswersBlocksForNinetySeconds)
{
    store->setIndexText(recognizer.function());
    recordShot(4, now());
    ASSERT_EQ(recognizer.requests.size(), 1);
    clock = clock.addSecs(89);
    tick();
    EXPECT_EQ(recognizer.requests.size(), 1);
    clock = clock.addSecs(2);
    tick();
    EXPECT_EQ(recognizer.requests.size(), 2); // the lost one is read again, from its file
    EXPECT_EQ(recognizer.requests[1].image.width(), 4);
}

TEST_F(HistoryIndexingTest, ReRecordingKeepsRecognisedTextAndDoesNotReadAgain)
{
    store->setIndexText(recognizer.function());
    recordShot(6, now());
    answer(0, QStringLiteral("kept words"));
    recordShot(6, now());
    EXPECT_TRUE(store->pendingIds().isEmpty());
    EXPECT_EQ(recognizer.requests.size(), 1);
    EXPECT_EQ(store->search(QStringLiteral("kept"), 10).size(), 1);
}

TEST_F(HistoryIndexingTest, AnAnswerAfterTheStoreIsGoneIsIgnored)
{
    store->setIndexText(recognizer.function());
    recordShot(7, now());
    ASSERT_EQ(recognizer.requests.size(), 1);
    close();
    recognizer.requests[0].completion(QStringLiteral("late"));
    TestSupport::drainMainQueue();
    open();
    EXPECT_EQ(indexed(7), 0);
}

// Pixels already read are not read again: the same screen recorded twice (a shot and its copy, a
// shot recorded again, the same capture decoded from its file) costs one recognition, and each row
// gets the text.
TEST_F(HistoryIndexingTest, TheSamePixelsAreReadOnce)
{
    store->setIndexText(recognizer.function());
    const QImage screen = sampleImage(40, 30, true);
    store->record(HistoryTestSupport::unsavedRecord(QStringLiteral("S1"), screen, now() - 10), true);
    HistoryTestSupport::settle(*store);
    ASSERT_EQ(recognizer.requests.size(), 1);
    answer(0, QStringLiteral("quarterly figures"));

    struct Row {
        const char* name;
        QImage image;
        bool readAgain;
    };
    const Row rows[] = {
        { "the same pixels", screen.copy(), false },
        { "the same pixels with an alpha channel", screen.convertToFormat(QImage::Format_ARGB32), false },
        { "one pixel changed",
            [&] {
                QImage changed = screen.copy();
                changed.setPixel(3, 3, qRgb(1, 2, 3));
                return changed;
            }(),
            true },
    };
    int id = 2;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype before = recognizer.requests.size();
        const QString name = QStringLiteral("S%1").arg(id++);
        store->record(HistoryTestSupport::unsavedRecord(name, row.image, now() - 10 + id), true);
        HistoryTestSupport::settle(*store);
        tick();
        EXPECT_EQ(recognizer.requests.size() - before, row.readAgain ? 1 : 0);
        if (row.readAgain)
            answer(static_cast<int>(before), QStringLiteral("other words"));
        EXPECT_EQ(
            scalar(*inspect(), QStringLiteral("SELECT indexed FROM shots WHERE id=?"), { Value::text(name) })
                .asInteger(),
            1);
    }
    EXPECT_EQ(store->search(QStringLiteral("quarterly"), 10).size(), 3);
}

// A burst of one screen leaves many rows whose pixels were read before: they, documents and
// missing files cost no recognition, so the next row is looked at soon after, not a whole
// interval later; the one that does need reading is reached well within an interval.
TEST_F(HistoryIndexingTest, RowsThatNeedNoRecognitionDoNotWaitForTheNextInterval)
{
    store->setIndexText(recognizer.function());
    const QImage screen = sampleImage(40, 30, true);
    store->record(HistoryTestSupport::unsavedRecord(QStringLiteral("S1"), screen, now() - 10), true);
    HistoryTestSupport::settle(*store);
    ASSERT_EQ(recognizer.requests.size(), 1);
    answer(0, QStringLiteral("quarterly figures"));

    const QString package = picturesFolder() + QStringLiteral("/Board.VANTLE");
    ASSERT_TRUE(QDir().mkpath(package));
    const QString other = picturesFolder() + QStringLiteral("/other.png");
    ASSERT_TRUE(sampleImage(12, 7).save(other));
    {
        // Nothing is read while the rows are set up.
        ForegroundWork::Hold capture = ForegroundWork::hold();
        store->record(
            HistoryTestSupport::unsavedRecord(QStringLiteral("S2"), screen.copy(), now() - 5), true);
        HistoryTestSupport::settle(*store);
        ASSERT_TRUE(
            inspect()->run(QStringLiteral("INSERT INTO shots(id, path, date) "
                                          "VALUES('DOC', ?, 3), ('GONE', '/no/such.png', 2), ('LAST', ?, 1)"),
                { Value::text(package), Value::text(other) }));
    }
    // Right after a capture the index keeps its pace; once the user pauses it does not.
    ASSERT_TRUE(TestSupport::waitUntil(
        [] {
            return ForegroundWork::quietFor(std::chrono::milliseconds(HistoryStore::indexFollowUpQuietMs));
        },
        std::chrono::milliseconds(HistoryStore::indexFollowUpQuietMs + 2000)));
    tick(); // the same pixels as S1
    EXPECT_EQ(indexed(2), 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return recognizer.requests.size() == 2; },
        std::chrono::milliseconds(HistoryStore::indexIntervalMs / 2)))
        << "the rows after a shot read before waited for the regular interval";
    EXPECT_EQ(recognizer.requests[1].image.width(), 12);
    EXPECT_EQ(
        scalar(*inspect(), QStringLiteral("SELECT COUNT(*) FROM shots WHERE indexed=1")).asInteger(), 4);
}

// A 4K shot that waited on disk is read from its file a band at a time: known by the very grey
// levels its twin was read with in memory, it takes that text and is not read again.
TEST_F(HistoryIndexingTest, AShotReadFromItsFileIsKnownByThePixelsReadInMemory)
{
    store->setIndexText(recognizer.function());
    QImage screen = sampleImage(3840, 2160, true);
    screen.setColorSpace(QColorSpace::SRgb);
    store->record(HistoryTestSupport::unsavedRecord(QStringLiteral("S1"), screen, now() - 30), true);
    HistoryTestSupport::settle(*store);
    ASSERT_EQ(recognizer.requests.size(), 1);
    // Its twin and then another screen while the first is read: the memory budget holds one 4K
    // shot, so the twin waits on disk.
    store->record(HistoryTestSupport::unsavedRecord(QStringLiteral("S2"), screen.copy(), now() - 20), true);
    store->record(
        HistoryTestSupport::unsavedRecord(QStringLiteral("S3"), sampleImage(3840, 2160), now() - 10), true);
    HistoryTestSupport::settle(*store);
    EXPECT_EQ(store->pendingIds(), QStringList { "S3" });
    answer(0, QStringLiteral("quarterly figures"));
    tick();
    ASSERT_EQ(recognizer.requests.size(), 2);
    answer(1, QStringLiteral("other words"));
    tick();
    tick();
    EXPECT_EQ(recognizer.requests.size(), 2);
    EXPECT_EQ(indexed(2), 1);
    EXPECT_EQ(store->search(QStringLiteral("quarterly"), 10).size(), 2);
}

// A burst of one screen: the shots that left the waiting queue for the memory budget are known by
// the pixels they were captured with, so their files are not decoded again (here the file of one
// is gone, and it still gets the text) and one step takes them all; a shot recorded anew with
// other pixels is read again.
TEST_F(HistoryIndexingTest, ShotsThatWaitOnDiskAreKnownByTheirCapturedPixels)
{
    store->setIndexText(recognizer.function());
    QImage screen = sampleImage(3840, 2160, true);
    screen.setColorSpace(QColorSpace::SRgb);
    store->record(HistoryTestSupport::unsavedRecord(QStringLiteral("S1"), screen, now() - 40), true);
    HistoryTestSupport::settle(*store);
    ASSERT_EQ(recognizer.requests.size(), 1);
    for (int n = 2; n <= 5; ++n)
        store->record(
            HistoryTestSupport::unsavedRecord(QStringLiteral("S%1").arg(n), screen.copy(), now() - 40 + n),
            true);
    HistoryTestSupport::settle(*store);
    EXPECT_EQ(store->pendingIds(), QStringList { "S5" });
    // S4 is recorded again with other pixels while it waits: what was known of it goes.
    store->record(
        HistoryTestSupport::unsavedRecord(QStringLiteral("S4"), sampleImage(64, 48), now() - 36), false);
    HistoryTestSupport::settle(*store);
    const QString path = scalar(*inspect(), QStringLiteral("SELECT path FROM shots WHERE id='S2'"))
                             .asText()
                             .value_or(QString());
    ASSERT_TRUE(QFile::remove(path));
    answer(0, QStringLiteral("quarterly figures"));
    tick(); // S5, in memory
    tick(); // S4, the newest row
    ASSERT_EQ(recognizer.requests.size(), 2) << "S4 is read from its file";
    EXPECT_EQ(recognizer.requests[1].image.size(), QSize(64, 48));
    answer(1, QStringLiteral("other words"));
    tick(); // S3 and S2 at once
    EXPECT_EQ(recognizer.requests.size(), 2);
    EXPECT_EQ(indexed(3), 1);
    EXPECT_EQ(indexed(2), 1);
    EXPECT_EQ(store->search(QStringLiteral("quarterly"), 10).size(), 4) << "S1, S2, S3 and S5";
}

// While the user captures or grabs text nothing new is read; the first tick after it does.
TEST_F(HistoryIndexingTest, NothingIsReadWhileForegroundWorkRuns)
{
    store->setIndexText(recognizer.function());
    ForegroundWork::Hold capture = ForegroundWork::hold();
    recordShot(1, now() - 10);
    tick();
    EXPECT_TRUE(recognizer.requests.isEmpty());
    EXPECT_EQ(store->pendingIds(), QStringList { "S1" });
    EXPECT_TRUE(store->isIndexTimerActive()) << "it asks again later";

    capture.reset();
    tick();
    ASSERT_EQ(recognizer.requests.size(), 1);
    EXPECT_EQ(recognizer.requests[0].image.width(), 1);
}

// After a run of captures nothing is read until the user has paused: shots wait in memory and
// on disk, and a tick between two captures or right after the last one starts nothing. Once the
// pause has come, the newest shot is read first and the rest follow, none left out; a program that
// quits before the pause reads them all from their files when it starts again.
TEST_F(HistoryIndexingTest, AfterCapturesNothingIsReadUntilTheUserPauses)
{
    struct Row {
        const char* name;
        int firstShot;
        bool quitsFirst;
    };
    const Row rows[] = {
        { "the user pauses", 1, false },
        { "the program quits before the pause", 11, true },
    };
    qsizetype indexedSoFar = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store->setIndexText(recognizer.function());
        ForegroundWork::setPauseSpan(std::chrono::hours(1));
        const qsizetype asked = recognizer.requests.size();
        const int lastShot = row.firstShot + 7;
        for (int n = row.firstShot; n <= lastShot; ++n) {
            ForegroundWork::hold().reset();
            recordShot(n, now() - 100 + n);
            tick();
        }
        EXPECT_EQ(recognizer.requests.size(), asked) << "a reading began between two captures";
        EXPECT_EQ(store->pendingIds().size(), HistoryStore::pendingLimit);
        EXPECT_TRUE(store->isIndexTimerActive()) << "it asks again later";
        if (row.quitsFirst) {
            close();
            open();
            store->setIndexText(recognizer.function());
        }

        ForegroundWork::setPauseSpan(std::chrono::milliseconds(0));
        for (int n = lastShot; n >= row.firstShot; --n) {
            SCOPED_TRACE(n);
            tick();
            ASSERT_EQ(recognizer.requests.size(), asked + lastShot - n + 1);
            EXPECT_EQ(recognizer.requests.last().image.width(), n) << "newest first";
            answer(
                static_cast<int>(recognizer.requests.size() - 1), QStringLiteral("words of shot %1").arg(n));
            EXPECT_EQ(indexed(n), 1);
        }
        indexedSoFar += lastShot - row.firstShot + 1;
        EXPECT_EQ(store->search(QStringLiteral("words"), 20).size(), indexedSoFar);
    }
}

} // namespace
