/*
 * Starts a recording helper program again and again, kills it at a random moment and checks that
 * the history on disk still holds what the helper reported. The environment sends the helper's
 * folders into a temporary root, and each run goes on with the database the run before left
 * behind. Ids read from the helper's output pile up in one list, which expectSound compares with
 * the rows after each kill and once more after a normal store start.
 */
#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/HistoryStore.h"

#include "tests/KivShell/support/HistoryTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#ifndef HISTORY_CRASH_CHILD
#error "HISTORY_CRASH_CHILD names the helper program"
#endif

namespace {

using Value = SQLiteDB::Value;

// Everything the history promises after a crash: the file opens and is sound, every shot that
// was reported recorded has its row, and no row names a file that is gone.
void expectSound(const QString& dataFolder, const QStringList& reported)
{
    // A fatal assertion here leaves only this function, so the caller goes on to its next step.
    auto db = HistoryDatabase::openWritable(dataFolder);
    ASSERT_TRUE(db);
    EXPECT_EQ(HistoryTestSupport::scalar(*db, QStringLiteral("PRAGMA integrity_check")).asText(),
        QStringLiteral("ok"));
    QSet<QString> ids;
    for (const SQLiteDB::Row& row : db->query(QStringLiteral("SELECT id, path, thumb FROM shots"))) {
        const QString id = *row.value(QStringLiteral("id")).asText();
        ids.insert(id);
        for (const char* column : { "path", "thumb" }) {
            // A column that is NULL names no file, so there is nothing to look for.
            if (const std::optional<QString> file = row.value(QLatin1String(column)).asText()) {
                EXPECT_TRUE(QFileInfo::exists(*file))
                    << id.toStdString() << " " << column << " " << file->toStdString();
            }
        }
    }
    for (const QString& id : reported)
        EXPECT_TRUE(ids.contains(id)) << "reported but missing: " << id.toStdString();
}

TEST(HistoryCrashTest, KillingTheRecorderAtAnyMomentLosesNothingReported)
{
    QTemporaryDir root;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, sub] :
        { std::pair("XDG_DATA_HOME", "data"), std::pair("XDG_CONFIG_HOME", "config"),
            std::pair("XDG_CACHE_HOME", "cache"), std::pair("XDG_PICTURES_DIR", "Pictures") }) {
        QDir().mkpath(root.filePath(QLatin1String(sub)));
        environment.insert(QLatin1String(name), root.filePath(QLatin1String(sub)));
    }
    const QString dataFolder = root.filePath(QStringLiteral("data/Vantle"));

    // Not cleared between runs, so a shot reported in the first run is looked for after all twelve
    // kills.
    QStringList reported;
    QRandomGenerator random(QRandomGenerator::global()->generate());
    constexpr int runs = 12;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(HISTORY_CRASH_CHILD), {});
        ASSERT_TRUE(child.waitForStarted(10000));
        // The first output shows that the helper is at work, so its start-up does not use up the
        // random delay of 30 to 1499 ms.
        ASSERT_TRUE(child.waitForReadyRead(20000));
        // Kill it somewhere in the middle of its work, at a different moment each run.
        QThread::msleep(random.bounded(30, 1500));
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> words = line.split(' ');
            // Other output, including the empty piece after the last newline, is passed over.
            if (words.size() == 2 && (words[0] == "recorded" || words[0] == "saved"))
                reported.append(QString::fromLatin1(words[1]));
        }
        expectSound(dataFolder, reported);
    }
    // Twelve runs must yield at least thirteen reports, so a helper that hardly records anything
    // fails the test.
    EXPECT_GT(reported.size(), runs);
    RecordProperty("shotsReported", static_cast<int>(reported.size()));

    // A normal start afterwards cleans up what the kills left and keeps every reported shot.
    HistoryStore::Options options;
    options.dir = dataFolder;
    options.temporaryFolder = root.filePath(QStringLiteral("cache/Vantle/tmp"));
    auto store = HistoryTestSupport::openStore(options);
    expectSound(dataFolder, reported);
    // Hidden names are listed as well, so a leftover such as a.png.x cannot escape the check.
    for (const QString& name :
        QDir(dataFolder + QStringLiteral("/Recent")).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name.endsWith(QLatin1String(".png")) && !name.contains(QLatin1String(".png.")))
            << name.toStdString();
}

} // namespace
