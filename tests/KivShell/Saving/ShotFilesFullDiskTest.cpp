// Every writer of the program on a really full file system: nothing reports success for a file it
// could not write, no empty or partial file appears, an old file keeps its content, and a shot
// that could not be saved is kept.
#include "KivShell/Saving/ShotFiles.h"

#include "KivShell/History/HistoryStore.h"

#include "tests/KivShell/support/HistoryTestSupport.h"

#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/AtomicFile.h"
#include "Platform/Numbers.h"
#include "Platform/UserDefaults.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using HistoryTestSupport::sampleImage;

// What a writer left in a folder: every entry with its size (hidden ones too).
QStringList entriesWithSizes(const QString& folder)
{
    QStringList entries;
    // The System flag makes the listing include dangling links, so a broken leftover would show up
    // too. The filler is left out because its size is not a writer's doing.
    for (const QFileInfo& info : QDir(folder).entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.fileName() != QLatin1String(".filler"))
            entries << info.fileName() + QLatin1Char(' ') + QString::number(info.size());
    }
    return entries;
}

// Points the shared settings at a small disk and swaps two process-wide hooks for recorders. Both
// recorders capture this fixture, so TearDown has to put the old hooks back before the lists they
// fill are destroyed.
class ShotFilesFullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saves still queued by an earlier test finish here, before the settings and hooks they
        // share change under them.
        ShotFiles::queue().flush();
        settings.setSaveFolderPath(disk.path() + QStringLiteral("/Saved"));
        settings.setNameTemplate(QStringLiteral("Shot {n}"));
        settings.setImageFormat(ImageFormatChoice::png);
        settings.setFileCounter(5);
        // The folder is made while there is still room, so the tests fail at writing the file and
        // not at creating its folder.
        QDir().mkpath(disk.path() + QStringLiteral("/Saved"));
        previousNotice = ShotFiles::failureNotice();
        ShotFiles::failureNotice() = [this](const std::optional<QString>& reason, const ShotPtr& kept) {
            notices << reason.value_or(QStringLiteral("(no reason)"));
            keptShots << kept;
        };
        previousToast = Kiv::shared().toast;
        Kiv::shared().toast
            = [this](const QString& title, std::optional<QString>, KivMood) { toasts << title; };
    }
    void TearDown() override
    {
        // The order matters: the flush ends the queued saves, the drain delivers what they posted
        // to the main queue, and after that the recorders can go.
        ShotFiles::queue().flush();
        TestSupport::drainMainQueue();
        ShotFiles::failureNotice() = previousNotice;
        Kiv::shared().toast = previousToast;
    }

    ShotPtr shot() const
    {
        return std::make_shared<Shot>(sampleImage(300, 200, true), 1.0, QDateTime::currentDateTime());
    }

    SmallDisk disk;
    AppSettings& settings = AppSettings::shared();
    QStringList notices;
    QList<ShotPtr> keptShots;
    QStringList toasts;
    ShotFiles::FailureNotice previousNotice;
    // decltype takes the member's type without needing an object, so the saved hook keeps matching
    // the declaration in Kiv.
    decltype(Kiv::toast) previousToast;
};

} // namespace

TEST_F(ShotFilesFullDisk, NoWriterReportsSuccessOrLeavesAnEmptyFile)
{
    const QString old = disk.path() + QStringLiteral("/old.png");
    const QString settingsFile = disk.path() + QStringLiteral("/defaults.json");
    // Both old files have to exist before the fill, since afterwards there is no room to create
    // them.
    TestSupport::writeFile(old, "the old picture");
    TestSupport::writeFile(settingsFile, "{\"kept\": 1}");
    UserDefaults defaults(settingsFile);
    disk.fill();

    struct Row {
        const char* name;
        std::function<bool()> write; // whether the writer claimed success
        QString folder; // where nothing empty or partial may appear
    };
    const Row rows[] = {
        { "settings", [&] { return defaults.setInteger(QStringLiteral("lost"), 2); }, disk.path() },
        { "save", [&] { return ShotFiles::save(shot()).has_value(); }, settings.saveFolderURL() },
        { "background save",
            [&] {
                // The outer optional tells whether the callback ran, the inner one whether it got
                // a file. A failed save leaves an engaged outer value holding an empty inner one,
                // which the wait accepts and the return line turns into false.
                std::optional<std::optional<QString>> result;
                ShotFiles::saveAsync(shot(), [&](std::optional<QString> file) { result = file; });
                EXPECT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));
                return result && result->has_value();
            },
            settings.saveFolderURL() },
        { "save elsewhere over an old file",
            [&] {
                std::optional<std::optional<QString>> result;
                ShotFiles::writeToChosenFile(
                    shot(), old, [&](std::optional<QString> file) { result = file; });
                EXPECT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));
                return result && result->has_value();
            },
            disk.path() },
        { "raw atomic write", [&] { return AtomicFile::write(old, QByteArray(200000, 'n')); }, disk.path() },
        { "new file by name",
            [&] {
                // Zero is the success code here, so the comparison turns it into the claim of
                // success that the rows share.
                return AtomicFile::createNew(
                           disk.path() + QStringLiteral("/new.bin"), QByteArray(200000, 'n'))
                    == 0;
            },
            disk.path() },
    };
    // Taken after the fill and compared again after the loop, so a change that builds up over
    // several rows is caught as well as one made by a single row.
    const QStringList before = entriesWithSizes(disk.path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList folderBefore = entriesWithSizes(row.folder);
        notices.clear();
        EXPECT_FALSE(row.write()) << "a failed write reported as success";
        // Work the writer posted to the main queue runs before the folder is listed, so a late
        // change counts against this row and not the next.
        TestSupport::drainMainQueue();
        EXPECT_EQ(entriesWithSizes(row.folder), folderBefore) << "a file appeared or changed";
    }
    EXPECT_EQ(entriesWithSizes(disk.path()), before);
    // Names and sizes alone would miss an overwrite of the same length, so the contents are
    // compared too.
    EXPECT_EQ(TestSupport::readFile(old), QByteArray("the old picture"));
    EXPECT_EQ(TestSupport::readFile(settingsFile), QByteArray("{\"kept\": 1}"));
    EXPECT_EQ(settings.fileCounter(), 5) << "the counter moves only for a written file";
}

TEST_F(ShotFilesFullDisk, AShotThatCouldNotBeSavedIsKeptAndTheReasonGiven)
{
    disk.fill();
    const ShotPtr unsaved = shot();
    EXPECT_FALSE(ShotFiles::save(unsaved));
    // The notice may come after save has returned, hence the wait.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !notices.isEmpty(); }));
    // This compares pointers: the notice must hand over the same shot, not an equal copy. value(0)
    // gives a null pointer for an empty list instead of failing hard.
    EXPECT_EQ(keptShots.value(0), unsaved);
    // Without a mounted disk the reason is compared with itself and passes whatever it says, so
    // the wording is checked only on a really full disk.
    EXPECT_EQ(notices.value(0), disk.isMounted() ? QStringLiteral("The disk is full") : notices.value(0));
    EXPECT_FALSE(unsaved->fileURL);
    if (!disk.isMounted())
        GTEST_SKIP() << "under a file-size limit the history cannot write either";
    HistoryStore& history = HistoryStore::shared();
    history.flush();
    const QString id = UuidText::text(unsaved->id);
    // The first entry with the shot's id decides. Until its private copy exists with a size above
    // zero the predicate stays false and the wait goes on.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        for (const HistoryEntry& entry : history.recent()) {
            if (entry.id == id)
                return entry.isPrivateCopy && entry.fileURL && QFileInfo(*entry.fileURL).size() > 0;
        }
        return false;
    })) << "the shot is in the history with its private copy";
}

TEST_F(ShotFilesFullDisk, AFailedSaveIsNeverLoggedAsWritten)
{
    disk.fill();
    HistoryTestSupport::LogCapture log;
    std::optional<std::optional<QString>> outcome;
    ShotFiles::saveAsync(shot(), [&](std::optional<QString> file) { outcome = file; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    QStringList saveLines;
    // Other log lines are ignored. Exactly one save line is required, so a success line followed
    // by a correction would fail as two.
    for (const QString& line : log.lines()) {
        if (line.contains(QStringLiteral("save: ")))
            saveLines << line;
    }
    ASSERT_EQ(saveLines.size(), 1) << saveLines.join('|').toStdString();
    EXPECT_TRUE(saveLines.first().contains(QStringLiteral("not written"))) << saveLines.first().toStdString();
    EXPECT_FALSE(saveLines.first().contains(QStringLiteral("bytes")));
}

TEST_F(ShotFilesFullDisk, PrivateCopiesOnAFullDataFolderAreNeverEmpty)
{
    if (!disk.isMounted())
        GTEST_SKIP() << "needs a real full file system for the history folder";
    HistoryTestSupport::StoreFixture fixture;
    HistoryStore::Options options = fixture.options();
    options.dir = disk.path() + QStringLiteral("/data");
    // The store opens while the disk has room, which leaves the later record as the step that
    // meets the full disk.
    fixture.open(options);
    disk.fill();
    fixture.store->record(
        HistoryTestSupport::unsavedRecord(
            QStringLiteral("0A5B6C7D-0000-4000-8000-000000000001"), sampleImage(400, 300, true), 1000),
        false);
    HistoryTestSupport::settle(*fixture.store);
    // Entries read "name size", so the space in " 0" matters: "a.png 0" is caught while "a.png 10"
    // is not. A missing or empty folder passes this loop, and the toast check below is what shows
    // that the copy really failed.
    for (const QString& entry : entriesWithSizes(options.dir + QStringLiteral("/Recent")))
        EXPECT_FALSE(entry.endsWith(QStringLiteral(" 0"))) << entry.toStdString();
    EXPECT_TRUE(toasts.contains(QStringLiteral("Could not keep a copy in History")))
        << toasts.join('|').toStdString();
}
