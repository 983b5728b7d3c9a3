/*
 * Follows a shot from the settings to a file on disk: the template and counter give a name, the
 * image is encoded, a free name is claimed and written, and the result goes back to the shot and
 * the history. Other tests cover renaming, temporary exports and files the user chose. Settings,
 * the toast hook and the history are shared by the process, so the fixture sets the values it
 * relies on before each test. Background saves answer through callbacks, and the tests wait for
 * those before they check anything.
 */
#include "KivShell/Saving/ShotFiles.h"

#include "KivKit/Files/FileClaim.h"
#include "KivShell/History/HistoryStore.h"

#include "tests/KivShell/support/HistoryTestSupport.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/Numbers.h"
#include "Platform/PrivateTemp.h"
#include "Platform/SerialQueue.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace {

using HistoryTestSupport::sampleImage;

// Shots made by this fixture carry one fixed date, so the template's result is known in advance:
// 12 May 2024 at 09:03:07 gives "Shot 2024-05-12 09.03.07". Two such shots therefore compete for
// the same name, which the collision tests rely on.
class ShotFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    AppSettings& settings = AppSettings::shared();
    QStringList toasts;
    std::function<void(const QString&, std::optional<QString>, KivMood)> previousToast;
    const QDateTime date = QDateTime(QDate(2024, 5, 12), QTime(9, 3, 7), Qt::LocalTime);

    void SetUp() override
    {
        // The folder is set but not created, so a save into it has to make it first.
        settings.setSaveFolderPath(folder());
        settings.setNameTemplate(QStringLiteral("Shot {yyyy}-{MM}-{dd} {HH}.{mm}.{ss}"));
        settings.setImageFormat(ImageFormatChoice::png);
        settings.setDownscaleRetina(false);
        settings.setJpegQuality(90);
        settings.setFileCounter(1);
        previousToast = Kiv::shared().toast;
        // Title and subtitle are joined so that a test expecting silence can simply check for an
        // empty list. The hook captures this fixture and has to be replaced before it goes.
        Kiv::shared().toast = [this](const QString& title, std::optional<QString> subtitle, KivMood) {
            toasts.append(title + QStringLiteral(" | ") + subtitle.value_or(QString()));
        };
    }
    void TearDown() override { Kiv::shared().toast = previousToast; }

    QString folder() const { return dir.filePath(QStringLiteral("Saved")); }
    ShotPtr shot(QImage image = sampleImage(40, 30), double scale = 1.0, ShotContext context = {})
    {
        return std::make_shared<Shot>(std::move(image), scale, date, std::move(context));
    }
    QStringList savedNames() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::System, QDir::Name);
    }
};

TEST_F(ShotFilesTest, NamesFollowTheTemplateAndTheCounter)
{
    struct Row {
        const char* name;
        const char* nameTemplate;
        std::optional<QString> preferred;
        qint64 counter;
        std::optional<QString> windowTitle;
        QString expectedFile;
        qint64 expectedCounter;
    };
    // In ".a/b" the leading dot is dropped and the slash becomes a hyphen, giving "a-b" with the
    // counter still at 7. The name " .. " cleans to nothing, so the template is used with 3, yet
    // the counter does not move because a preferred name was given. A template without {n} still
    // advances the counter, from 1 to 2.
    const std::vector<Row> rows = {
        { "default template", "Shot {yyyy}-{MM}-{dd} {HH}.{mm}.{ss}", std::nullopt, 1, std::nullopt,
            "Shot 2024-05-12 09.03.07.png", 2 },
        { "counter", "Shot {n}", std::nullopt, 7, std::nullopt, "Shot 7.png", 8 },
        { "preferred name is cleaned and leaves the counter", "Shot {n}", QStringLiteral(".a/b"), 7,
            std::nullopt, "a-b.png", 7 },
        { "a preferred name that cleans to nothing still leaves the counter", "Shot {n}",
            QStringLiteral(" .. "), 3, std::nullopt, "Shot 3.png", 3 },
        { "window title cut at 60 characters", "{window}", std::nullopt, 1, QString(100, QLatin1Char('w')),
            QString(60, QLatin1Char('w')) + ".png", 2 },
        { "slashes and colons in a title", "{window}", std::nullopt, 1, QStringLiteral("a/b:c"), "a-b-c.png",
            2 },
        { "empty template", "", std::nullopt, 1, std::nullopt, "Shot.png", 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // With the folder gone no earlier row can hold a name, so a number added to avoid a
        // collision cannot blur the result.
        QDir(folder()).removeRecursively();
        settings.setNameTemplate(QString::fromUtf8(row.nameTemplate));
        settings.setFileCounter(row.counter);
        ShotContext context;
        context.windowTitle = row.windowTitle;
        ShotPtr one = shot(sampleImage(10, 10), 1.0, context);
        one->preferredName = row.preferred;
        const std::optional<QString> file = ShotFiles::save(one);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(QFileInfo(*file).fileName(), row.expectedFile);
        EXPECT_EQ(one->fileURL, file);
        EXPECT_EQ(settings.fileCounter(), row.expectedCounter);
    }
    // Falling back to another name is not an error and must stay silent.
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ShotFilesTest, SavingNeverReplacesAFileAndMovesToTheNextFreeName)
{
    // The plain name is taken by this file and the one ending in 2 by the link below, so the two
    // saves land on 3 and 4.
    TestSupport::writeFile(folder() + QStringLiteral("/Shot 2024-05-12 09.03.07.png"), "precious");
    // A dangling link takes a name too: it is never followed.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")),
        folder() + QStringLiteral("/Shot 2024-05-12 09.03.07 2.png")));
    ShotPtr first = shot();
    ShotPtr second = shot();
    ASSERT_TRUE(ShotFiles::save(first));
    ASSERT_TRUE(ShotFiles::save(second));
    EXPECT_EQ(QFileInfo(*first->fileURL).fileName(), QStringLiteral("Shot 2024-05-12 09.03.07 3.png"));
    EXPECT_EQ(QFileInfo(*second->fileURL).fileName(), QStringLiteral("Shot 2024-05-12 09.03.07 4.png"));
    EXPECT_EQ(TestSupport::readFile(folder() + QStringLiteral("/Shot 2024-05-12 09.03.07.png")),
        QByteArray("precious"));
    // Writing through the link would have created its target, so the target's absence shows the
    // link was not followed.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(*first->fileURL).constData(), &st), 0);
    // The mask covers the read bits of group and others. One of them is enough, since the umask
    // may remove the other: mode 0640 leaves 0040 and passes.
    EXPECT_NE(st.st_mode & 0044, 0u) << "saved images keep the usual permissions";
}

TEST_F(ShotFilesTest, WritersRacingForOneNameEachGetTheirOwnFile)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString wanted = folder() + QStringLiteral("/Race.png");
    constexpr int writers = 16;
    // Each thread writes only its own slot, so the vector needs no lock. It is sized before the
    // threads start and does not move under them.
    std::vector<std::optional<QString>> claimed(writers);
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i) {
        threads.emplace_back([&, i] {
            // Claiming and writing are two steps: the claim settles who owns the name, and the
            // write then fills that file. A claim that only checked whether the name was free
            // would let two threads take it.
            const FileClaim::Result result = FileClaim::claim(wanted);
            if (result.path && !FileClaim::write(*result.path, QByteArray::number(i)))
                claimed[i] = result.path;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QSet<QString> distinct;
    for (int i = 0; i < writers; ++i) {
        ASSERT_TRUE(claimed[i].has_value()) << i;
        distinct.insert(*claimed[i]);
        // Each file must hold the number of the thread that claimed it. Had two writers got one
        // path, one of them would read the other's number.
        EXPECT_EQ(TestSupport::readFile(*claimed[i]), QByteArray::number(i));
    }
    EXPECT_EQ(distinct.size(), writers);
    // Sixteen names in the folder for sixteen writers means no failed attempt left an extra
    // visible file behind.
    EXPECT_EQ(savedNames().size(), writers);
}

TEST_F(ShotFilesTest, EncodingFollowsScaleFormatAndQuality)
{
    const QImage flat = sampleImage(64, 48);
    const QImage photo = sampleImage(64, 48, true);
    // The pixels are transparent, but encode also takes alpha as a separate argument, so the row
    // using this image passes true as well.
    QImage transparent(64, 48, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    struct Row {
        const char* name;
        QImage image;
        double scale;
        bool hasAlpha;
        ShotFiles::EncodeSettings settings;
        QString extension;
        QSize size;
        int dotsPerMetre;
    };
    // The density follows from 72 dpi per scale step and 0.0254 metres to the inch: 144 / 0.0254
    // is about 5669 and 72 / 0.0254 about 2835. Downscaling a 2x shot halves 64 by 48 to 32 by 24
    // and brings the density back to 72 dpi, so its size in points stays the same. At 1x there is
    // nothing to halve.
    const std::vector<Row> rows = {
        { "2x written at full size, 144 dpi", flat, 2.0, false, { false, ImageFormatChoice::png, 90 }, "png",
            { 64, 48 }, 5669 },
        { "2x written at one pixel per point", flat, 2.0, false, { true, ImageFormatChoice::png, 90 }, "png",
            { 32, 24 }, 2835 },
        { "1x unchanged by the downscale setting", flat, 1.0, false, { true, ImageFormatChoice::png, 90 },
            "png", { 64, 48 }, 2835 },
        { "jpeg asked, but the shot has alpha", transparent, 1.0, true,
            { false, ImageFormatChoice::jpeg, 90 }, "png", { 64, 48 }, 2835 },
        { "jpeg", flat, 1.0, false, { false, ImageFormatChoice::jpeg, 90 }, "jpg", { 64, 48 }, 2835 },
        { "auto with a flat screen", flat, 1.0, false, { false, ImageFormatChoice::automatic, 90 }, "png",
            { 64, 48 }, 2835 },
        { "auto with a photograph", photo, 1.0, false, { false, ImageFormatChoice::automatic, 90 }, "jpg",
            { 64, 48 }, 2835 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<ShotFiles::Encoded> encoded
            = ShotFiles::encode(row.image, row.scale, row.hasAlpha, row.settings);
        ASSERT_TRUE(encoded.has_value());
        EXPECT_EQ(encoded->extension, row.extension);
        // Size and density are read back from the encoded bytes, so the test sees what a program
        // opening the file would see.
        const std::optional<QImage> decoded = ImageCodec::decodeData(encoded->bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->size(), row.size);
        // A difference of one is allowed because converting between dots per inch and dots per
        // metre rounds.
        EXPECT_NEAR(decoded->dotsPerMeterX(), row.dotsPerMetre, 1);
    }
    // The quality is clamped to 10…100 percent.
    const auto jpeg = [&](qint64 quality) {
        return ShotFiles::encode(photo, 1.0, false, { false, ImageFormatChoice::jpeg, quality })->bytes;
    };
    // A quality of 0 is raised to 10 and so equals 0.10, and 250 is lowered to 100 and equals 1.0.
    // Comparing bytes works because both sides encode the same picture at the same density.
    EXPECT_EQ(jpeg(0), ImageCodec::jpegData(photo, 0.10, 72.0));
    EXPECT_EQ(jpeg(250), ImageCodec::jpegData(photo, 1.0, 72.0));
}

TEST_F(ShotFilesTest, ABackgroundSaveThatCannotMakeItsFolderSaysWhyKeepsTheShotAndGivesTheNumberBack)
{
    // A plain file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the test runs with.
    TestSupport::writeFile(dir.filePath(QStringLiteral("file")), "x");
    settings.setSaveFolderPath(dir.filePath(QStringLiteral("file/Saved")));
    settings.setNameTemplate(QStringLiteral("Shot {n}"));
    const ShotFiles::FailureNotice previous = ShotFiles::failureNotice();
    QStringList events;
    ShotPtr kept;
    ShotFiles::failureNotice() = [&](const std::optional<QString>& reason, const ShotPtr& shot) {
        events.append(QStringLiteral("notice ") + reason.value_or(QString()));
        kept = shot;
    };
    const ShotPtr failed = shot();
    ShotFiles::saveAsync(failed, [&](std::optional<QString> file) {
        events.append(QStringLiteral("completion ") + file.value_or(QStringLiteral("none")));
    });
    // Notice and completion may come in either order, so the test waits for both and sorts them
    // before comparing.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return events.size() == 2; }));
    // The hook holds references to local variables, so the previous one goes back before they
    // disappear.
    ShotFiles::failureNotice() = previous;
    events.sort();
    EXPECT_EQ(events,
        (QStringList {
            QStringLiteral("completion none"), QStringLiteral("notice Part of the path is not a folder") }));
    EXPECT_EQ(kept, failed) << "the notice offers the shot itself to be saved elsewhere";
    EXPECT_EQ(settings.fileCounter(), 1) << "a number is used only by a written file";

    // The shot is in the history, with its private copy.
    HistoryStore& history = HistoryStore::shared();
    // The flush comes before the search, and the wait covers an entry that shows up later on the
    // main queue.
    history.flush();
    const QString id = UuidText::text(failed->id);
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        for (const HistoryEntry& entry : history.recent()) {
            if (entry.id == id)
                return entry.isPrivateCopy;
        }
        return false;
    }));
}

TEST_F(ShotFilesTest, BackgroundSavesKeepTheirOrderAndRecordTheShot)
{
    ShotPtr first = shot();
    ShotPtr second = shot();
    QStringList files;
    // Both shots want the same name, so the names show the order: the one queued first gets the
    // plain name and the second gets the one ending in 2.
    ShotFiles::saveAsync(first, [&](std::optional<QString> file) { files.append(file.value_or(QString())); });
    ShotFiles::saveAsync(
        second, [&](std::optional<QString> file) { files.append(file.value_or(QString())); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return files.size() == 2; }));
    EXPECT_EQ(QFileInfo(files[0]).fileName(), QStringLiteral("Shot 2024-05-12 09.03.07.png"));
    EXPECT_EQ(QFileInfo(files[1]).fileName(), QStringLiteral("Shot 2024-05-12 09.03.07 2.png"));
    EXPECT_EQ(second->fileURL, files[1]);

    HistoryStore& history = HistoryStore::shared();
    history.flush();
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        for (const HistoryEntry& entry : history.recent()) {
            // A saved shot is recorded with the path of its real file, so an entry that is a
            // private copy does not count here.
            if (entry.fileURL == files[1] && !entry.isPrivateCopy)
                return true;
        }
        return false;
    }));
}

TEST_F(ShotFilesTest, RenamingKeepsTheExtensionAndNeverReplacesAnotherFile)
{
    struct Row {
        const char* name;
        const char* typed;
        QStringList others;
        const char* expected; // file name after the rename; "Shot.png" means unchanged
    };
    // An extension that matches the file's own in any letter case is taken off what was typed, so
    // "Shot.PNG" changes nothing and "Name.PNG" gives "Name.png". A different one is part of the
    // name, so "Name.jpg" becomes "Name.jpg.png". A change of letter case is a real rename: "shot"
    // gives "shot.png", or "shot 2.png" if another file already has that spelling.
    const std::vector<Row> rows = {
        { "the same name", "Shot", {}, "Shot.png" },
        { "the same name with its extension", "Shot.PNG", {}, "Shot.png" },
        { "spaces only", "   ", {}, "Shot.png" },
        { "letter case only, nothing else there", "shot", {}, "shot.png" },
        { "letter case only, another file has that spelling", "shot", { "shot.png" }, "shot 2.png" },
        { "a taken name", "Other", { "Other.png" }, "Other 2.png" },
        { "the extension typed in capitals", "Name.PNG", {}, "Name.png" },
        { "another extension stays in the name", "Name.jpg", {}, "Name.jpg.png" },
        { "slashes", "a/b", {}, "a-b.png" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("Shot.png"));
        TestSupport::writeFile(file, "mine");
        for (const QString& other : row.others)
            TestSupport::writeFile(folder.filePath(other), "theirs");
        const ShotFiles::RenameResult result = ShotFiles::rename(file, QString::fromUtf8(row.typed));
        // Keeping the old name, as spaces alone do, counts as success and returns the unchanged
        // path.
        EXPECT_FALSE(result.failed()) << result.error.toStdString();
        EXPECT_EQ(QFileInfo(result.file).fileName(), QString::fromUtf8(row.expected));
        EXPECT_EQ(TestSupport::readFile(result.file), QByteArray("mine"));
        for (const QString& other : row.others)
            EXPECT_EQ(TestSupport::readFile(folder.filePath(other)), QByteArray("theirs"));
        // The count catches a rename that copied and left the old file, and one that swallowed a
        // neighbour.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1 + row.others.size());
    }
    // A missing source has to be reported and must not leave a file under the new name.
    const ShotFiles::RenameResult missing
        = ShotFiles::rename(dir.filePath(QStringLiteral("gone.png")), QStringLiteral("x"));
    EXPECT_TRUE(missing.failed());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.png"))));
}

TEST_F(ShotFilesTest, TemporaryExportsAreNewPrivateFilesNamedFromTheTemplate)
{
    settings.setNameTemplate(QStringLiteral("Export {n}"));
    settings.setFileCounter(5);
    ShotPtr one = shot();
    // Exports take the template's name even when the shot has a preferred one.
    one->preferredName = QStringLiteral("ignored");
    const std::optional<QString> first = ShotFiles::writeTemporarySync(one);
    std::optional<QString> second;
    bool done = false;
    ShotFiles::writeTemporary(one, [&](std::optional<QString> file) {
        second = file;
        done = true;
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done; }));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, PrivateTemp::folder() + QStringLiteral("/Export 5.png"));
    // Both exports ask for "Export 5.png" because the counter does not move between them. The
    // second gets the next free name, so the file handed out first stays intact.
    EXPECT_EQ(*second, PrivateTemp::folder() + QStringLiteral("/Export 5 2.png"));
    EXPECT_TRUE(ImageCodec::decodeFile(*second).has_value());
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(*second).constData(), &st), 0);
    // Only the owner may read or write an export, unlike a saved image, which others may read.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(settings.fileCounter(), 5);
    // An export is not the shot's saved file, so the shot must still count as unsaved.
    EXPECT_FALSE(one->fileURL.has_value());
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ShotFilesTest, AChosenFileGetsTheBytesItsExtensionAsksFor)
{
    QImage transparent(16, 16, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    struct Row {
        const char* name;
        ShotPtr shot;
        const char* format;
    };
    ShotPtr withAlpha = shot(transparent);
    // The flag is set by hand along with the transparent pixels, since the shot carries it
    // separately from the image.
    withAlpha->hasAlpha = true;
    // Both files end in .jpeg, but JPEG cannot store transparency, so the shot with alpha gets PNG
    // bytes under the name that was chosen.
    const Row rows[] = { { "opaque", shot(), "jpeg" }, { "with alpha", withAlpha, "png" } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString chosen = dir.filePath(QStringLiteral("%1.jpeg").arg(QLatin1String(row.name)));
        std::optional<QString> written;
        bool done = false;
        ShotFiles::writeToChosenFile(row.shot, chosen, [&](std::optional<QString> file) {
            written = file;
            done = true;
        });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return done; }));
        EXPECT_EQ(written, chosen);
        // Unlike an export, a file the user chose becomes the shot's own file.
        EXPECT_EQ(row.shot->fileURL, chosen);
        QImageReader reader(chosen);
        // This makes the reader ignore the file's extension. Otherwise the name could decide the
        // format, and the check would not prove what the bytes are.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(row.format));
    }
}

} // namespace
