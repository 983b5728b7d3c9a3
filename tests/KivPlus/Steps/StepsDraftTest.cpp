// The steps draft on disk: what a write leaves in the folder, how strictly a manifest is read, what
// comes back, and that only the newest of several writes (or a clear) wins.
#include "KivPlus/Steps/StepsDraft.h"

#include "HostileFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace StepsDraftTestLocal {

// Writes drafts into a temporary folder and checks both the files left there and what is restored
// from them. `persist` only asks for a write and a newer request replaces an older one, so the
// tests call `flush` before looking at the disk. Restoring is done through a new `StepsDraft` or
// the static `restoreFrom`, so the result comes from the files and not from memory. Later tests
// damage or swap those files and check how much still comes back. `snapshot` uses its text as the
// window title as well, which gives the restored context something to compare.
StepSnapshot snapshot(
    QColor color, QString text, std::optional<QPointF> click = std::nullopt, QSize size = { 64, 40 })
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    ShotContext context;
    context.appName = QStringLiteral("Files");
    context.windowTitle = text;
    return { std::make_shared<Shot>(image, 2.0, QDateTime::currentDateTime(), context), click, text };
}

// Folders are listed too, so a stray subfolder in the draft would fail the comparison.
QStringList files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Parses the file directly instead of through `readManifest`, so the written format is checked
// apart from the reader. A missing or broken manifest gives an empty array.
QJsonArray manifestEntries(const QString& folder)
{
    return QJsonDocument::fromJson(TestSupport::readFile(folder + QStringLiteral("/draft.json")))
        .object()
        .value(QStringLiteral("entries"))
        .toArray();
}

struct StepsDraftFiles : ::testing::Test {
    QTemporaryDir data;
    // Not created here; the draft makes it when it writes.
    QString folder() const { return data.path() + QStringLiteral("/StepsDraft"); }
    // Staging folders stand beside the draft folder, not in it; one that remains after a write or
    // a clear was not tidied up.
    QStringList leftovers() const
    {
        return QDir(data.path())
            .entryList({ QStringLiteral("steps-draft-*") }, QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

} // namespace StepsDraftTestLocal

using namespace StepsDraftTestLocal;

TEST_F(StepsDraftFiles, WriteLeavesOnePngPerStepAndAManifestInOrder)
{
    StepsDraft draft(folder());
    draft.persist({ snapshot(Qt::red, QStringLiteral("one")),
        snapshot(Qt::green, QStringLiteral("two"), QPointF(12.5, 7)),
        snapshot(Qt::blue, QStringLiteral("three")) });
    draft.flush();
    // Image names carry the step's position, counted from 0 and padded to three digits.
    EXPECT_EQ(
        files(folder()), (QStringList { "draft.json", "step-000.png", "step-001.png", "step-002.png" }));
    const QJsonArray entries = manifestEntries(folder());
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0)[QStringLiteral("file")].toString(), QStringLiteral("step-000.png"));
    EXPECT_EQ(entries.at(1)[QStringLiteral("text")].toString(), QStringLiteral("two"));
    // A step without a click has no such key at all, rather than a null.
    EXPECT_FALSE(entries.at(0).toObject().contains(QStringLiteral("click")));
    EXPECT_EQ(entries.at(1)[QStringLiteral("click")].toArray(), (QJsonArray { 12.5, 7 }));
    EXPECT_EQ(entries.at(2)[QStringLiteral("scale")].toDouble(), 2.0);
    EXPECT_EQ(entries.at(2)[QStringLiteral("context")][QStringLiteral("appName")].toString(),
        QStringLiteral("Files"));
    EXPECT_TRUE(leftovers().isEmpty());

    // A second object on the same folder has no steps in memory, so all of this was read from
    // disk.
    const QList<StepsDraft::Restored> back = StepsDraft(folder()).restore();
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back.at(1).text, QStringLiteral("two"));
    EXPECT_EQ(back.at(1).click, QPointF(12.5, 7));
    EXPECT_FALSE(back.at(0).click);
    EXPECT_EQ(back.at(2).image.pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_EQ(back.at(2).scale, 2.0);
    EXPECT_EQ(back.at(0).context.windowTitle, QStringLiteral("one"));
}

TEST_F(StepsDraftFiles, AStepWhoseImageCannotBeWrittenIsLeftOutButKeepsItsPosition)
{
    StepsDraft draft(folder());
    StepSnapshot broken = snapshot(Qt::green, QStringLiteral("two"));
    // A null image cannot be encoded as PNG, which makes this one step fail.
    broken.shot->image = QImage();
    draft.persist(
        { snapshot(Qt::red, QStringLiteral("one")), broken, snapshot(Qt::blue, QStringLiteral("three")) });
    draft.flush();
    // Numbers follow the position in the list, not the count of files written, so the third step
    // stays step-002 and 001 is a gap.
    EXPECT_EQ(files(folder()), (QStringList { "draft.json", "step-000.png", "step-002.png" }));
    // The manifest leaves the failed step out as well, so it names no file that does not exist.
    EXPECT_EQ(manifestEntries(folder()).size(), 2);
}

TEST_F(StepsDraftFiles, NewestOfQuickWritesWinsAndAnEmptyListOrAClearDeletesTheDraft)
{
    StepsDraft draft(folder());
    // Round n writes n + 1 steps, so five entries can come from the last round alone. Each request
    // follows the one before without a flush, so a newer one can arrive while an older one is
    // still being written.
    for (int round = 0; round < 5; ++round) {
        StepSnapshots list;
        for (int i = 0; i <= round; ++i)
            list << snapshot(QColor(40 * i, 0, 0), QStringLiteral("round %1 step %2").arg(round).arg(i),
                std::nullopt, { 800, 600 });
        draft.persist(list);
    }
    draft.flush();
    const QJsonArray entries = manifestEntries(folder());
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries.at(4)[QStringLiteral("text")].toString(), QStringLiteral("round 4 step 4"));
    // Writes that were overtaken must remove their staging folders too.
    EXPECT_TRUE(leftovers().isEmpty());

    // A clear right after a write was asked for: the write gives up, the folder stays gone.
    draft.persist({ snapshot(Qt::red, QStringLiteral("late"), std::nullopt, { 2000, 1500 }) });
    draft.clear();
    draft.flush();
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_TRUE(leftovers().isEmpty());

    draft.persist({ snapshot(Qt::red, QStringLiteral("again")) });
    // An empty list acts like a clear: it also overrides the write asked for just before it.
    draft.persist({});
    draft.flush();
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(StepsDraftFiles, ManifestIsReadStrictlyAndUntrustedEntriesAreSkipped)
{
    // The smallest entry that is accepted; it has no click, since that key is optional.
    const QJsonObject good { { "file", "step-000.png" }, { "scale", 2 }, { "text", "a" },
        { "context", QJsonObject {} } };
    // Changes one key of a copy of the good entry, so a row differs from it in that key alone. An
    // undefined value removes the key.
    const auto with = [&](const char* key, QJsonValue value) {
        QJsonObject entry = good;
        if (value.isUndefined())
            entry.remove(QLatin1String(key));
        else
            entry.insert(QLatin1String(key), value);
        return entry;
    };
    // Two kinds of failure are told apart. A missing key or a wrong type makes the whole manifest
    // unreadable, even with a good entry beside it. A well-formed entry with an unusable value,
    // such as a path leading out of the folder or a scale of 0, is dropped by itself: the good
    // entry next to "../secret.png" still counts, giving 1.
    struct Row {
        const char* name;
        QByteArray json;
        int entries; // -1: the manifest is unreadable
    } rows[] = {
        { "good", QJsonDocument(QJsonObject { { "entries", QJsonArray { good } } }).toJson(), 1 },
        { "an unknown key is ignored",
            QJsonDocument(QJsonObject { { "entries", QJsonArray { with("extra", 1) } }, { "v", 3 } })
                .toJson(),
            1 },
        { "missing text",
            QJsonDocument(
                QJsonObject { { "entries", QJsonArray { good, with("text", QJsonValue::Undefined) } } })
                .toJson(),
            -1 },
        { "scale as text",
            QJsonDocument(QJsonObject { { "entries", QJsonArray { with("scale", "2") } } }).toJson(), -1 },
        { "click of one number",
            QJsonDocument(QJsonObject { { "entries", QJsonArray { with("click", QJsonArray { 1 }) } } })
                .toJson(),
            -1 },
        { "context not an object",
            QJsonDocument(QJsonObject { { "entries", QJsonArray { with("context", "x") } } }).toJson(), -1 },
        { "not JSON", "{\"entries\": [", -1 },
        { "no entries", "{}", -1 },
        { "file outside the folder",
            QJsonDocument(QJsonObject { { "entries", QJsonArray { good, with("file", "../secret.png") } } })
                .toJson(),
            1 },
        { "absolute file",
            QJsonDocument(QJsonObject { { "entries", QJsonArray { with("file", "/etc/passwd") } } }).toJson(),
            0 },
        { "file not a step image",
            QJsonDocument(QJsonObject { { "entries", QJsonArray { with("file", "draft.json") } } }).toJson(),
            0 },
        { "scale zero",
            QJsonDocument(QJsonObject { { "entries", QJsonArray { with("scale", 0) } } }).toJson(), 0 },
        { "scale negative",
            QJsonDocument(QJsonObject { { "entries", QJsonArray { with("scale", -2) } } }).toJson(), 0 },
        // The JSON reader itself refuses numbers beyond doubles.
        { "scale beyond doubles",
            "{\"entries\":[{\"file\":\"step-000.png\",\"scale\":1e999,\"text\":\"a\",\"context\":{}}]}", -1 },
        { "click beyond doubles",
            "{\"entries\":[{\"file\":\"step-000.png\",\"scale\":1,\"click\":[1e999,2],\"text\":\"a\","
            "\"context\":{}}]}",
            -1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QList<StepsDraft::Entry>> read = StepsDraft::readManifest(row.json);
        if (row.entries < 0) {
            EXPECT_FALSE(read);
        } else {
            // Ends the test before an empty result is dereferenced.
            ASSERT_TRUE(read);
            EXPECT_EQ(read->size(), row.entries);
        }
    }
}

TEST_F(StepsDraftFiles, RestoreSkipsMissingImagesAndADamagedManifestRestoresNothing)
{
    {
        // The block ends the writing object before another one reads the folder.
        StepsDraft draft(folder());
        draft.persist(
            { snapshot(Qt::red, QStringLiteral("one")), snapshot(Qt::green, QStringLiteral("two")) });
        draft.flush();
    }
    QFile::remove(folder() + QStringLiteral("/step-000.png"));
    const QList<StepsDraft::Restored> back = StepsDraft(folder()).restore();
    // The step whose image is gone is skipped without taking the other with it.
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.at(0).text, QStringLiteral("two"));

    // Cut off in the middle of an entry, so it is not valid JSON.
    TestSupport::writeFile(folder() + QStringLiteral("/draft.json"), "{\"entries\":[{\"file\":");
    EXPECT_TRUE(StepsDraft(folder()).restore().isEmpty());
    // Restoring nothing must not delete the images that are still there.
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/step-001.png")))
        << "the draft is left as it was";
}

TEST_F(StepsDraftFiles, StagingFoldersLeftByACrashAreSweptAtStart)
{
    // The inner folder makes the staging folder non-empty, so a plain rmdir would not remove it.
    QDir(data.path()).mkpath(QStringLiteral("steps-draft-0E9B1C22-6B7A-4E1F-9D55-2C3A8F1B0D11/inner"));
    // Nothing is persisted or flushed: the constructor has to do the sweep before it returns.
    StepsDraft draft(folder());
    EXPECT_TRUE(leftovers().isEmpty());
}

// Screen images lie in the draft: its folder is the user's alone.
TEST_F(StepsDraftFiles, TheDraftFolderIsPrivate)
{
    StepsDraft draft(folder());
    draft.persist({ snapshot(Qt::red, QStringLiteral("one")) });
    draft.flush();
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read, write and enter for the
    // owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// What stands in the draft folder may be anything by the next start: a manifest or a step that is
// a FIFO, a link to /dev/zero, a link loop, a 16000² picture or a picture cut short restores what
// can be read, at once; a manifest that names one picture hundreds of times restores a bounded
// number of steps.
TEST_F(StepsDraftFiles, WhatIsNoStepIsSkippedAndTheCountIsBounded)
{
    {
        StepsDraft draft(folder());
        draft.persist(
            { snapshot(Qt::red, QStringLiteral("one")), snapshot(Qt::green, QStringLiteral("two")) });
        draft.flush();
    }
    // Kept for the end of the test, where its first entry is repeated.
    const QJsonArray written = manifestEntries(folder());
    ASSERT_EQ(written.size(), 2);
    const QList<HostileFile> hostile = HostileFiles::make(data.path());
    for (const HostileFile& row : hostile) {
        SCOPED_TRACE(row.kind.toStdString());
        const QString step = folder() + QStringLiteral("/step-001.png");
        QFile::remove(step);
        // The odd file takes the place of step 1: moved there, or linked if the move does not
        // succeed. The old step is removed first because neither call replaces an existing file.
        ASSERT_TRUE(QFile::rename(row.path, step) || QFile::link(row.path, step));
        const QList<StepsDraft::Restored> back = StepsDraft::restoreFrom(folder());
        // Step 0 is untouched and has to come back whatever stands beside it.
        ASSERT_EQ(back.size(), 1);
        EXPECT_EQ(back.at(0).text, QStringLiteral("one"));

        // The manifest itself.
        const QString manifest = folder() + QStringLiteral("/draft.json");
        // The manifest is replaced twice below and has to be put back for the next row.
        const QByteArray kept = TestSupport::readFile(manifest);
        QFile::remove(manifest);
        QFile::remove(step);
        // Reading /dev/zero never reaches an end, so a reader that waits for one would hang here.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), manifest));
        EXPECT_TRUE(StepsDraft::restoreFrom(folder()).isEmpty());
        QFile::remove(manifest);
        ::mkfifo(QFile::encodeName(manifest).constData(), 0600);
        // Opening a FIFO for reading normally blocks until a writer comes, and none does; the test
        // would stand still if the manifest were opened like an ordinary file.
        EXPECT_TRUE(StepsDraft::restoreFrom(folder()).isEmpty());
        QFile::remove(manifest);
        TestSupport::writeFile(manifest, kept);
        // Puts an ordinary image back as step 1. Copying does not overwrite, which is why the step
        // was removed above.
        ASSERT_TRUE(QFile::copy(folder() + QStringLiteral("/step-000.png"), step));
    }

    QJsonArray many;
    // All 600 entries name the same valid step-000.png, so no entry is skipped for its own sake
    // and the count alone is tested.
    for (int i = 0; i < 600; ++i)
        many.append(written.at(0));
    TestSupport::writeFile(folder() + QStringLiteral("/draft.json"),
        QJsonDocument(QJsonObject { { QStringLiteral("entries"), many } }).toJson(QJsonDocument::Compact));
    const QList<StepsDraft::Restored> bounded = StepsDraft::restoreFrom(folder());
    // A manifest that is too long is cut, not refused: some steps come back, but at most 200.
    EXPECT_GT(bounded.size(), 0);
    EXPECT_LE(bounded.size(), 200);
}
