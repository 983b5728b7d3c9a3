/*
 * Exercises the file helpers on a real file system: standard and private temporary folders, atomic
 * replacement and exchange, then locale-free number text and UUID text. The folder tests compare
 * results with the XDG variables of the running process, so these must hold absolute paths
 * beforehand. Two local helpers read permission bits and push timestamps into the past, which lets
 * the sweep be tested without waiting. Tests that change the environment or the locale put a value
 * back before they end, because both are shared by the whole process.
 */
#include "Platform/AtomicFile.h"
#include "Platform/Numbers.h"
#include "Platform/PrivateTemp.h"
#include "Platform/StandardFolders.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

// Uses lstat, so a link reports its own mode and not its target's. The struct starts zeroed: a
// path that doesn't exist yields 0, which matches neither 0700 nor 0600, so a mode check also
// proves existence.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

// Moves both timestamps back from their current values, so a second call adds to the first.
// AT_SYMLINK_NOFOLLOW ages a link itself and leaves its target alone.
void age(const QString& path, int seconds)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    struct timespec times[2] = { { st.st_atime - seconds, 0 }, { st.st_mtime - seconds, 0 } };
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

TEST(StandardFoldersTest, FoldersFollowTheBaseDirectoriesAndArePrivate)
{
    const QString data = *StandardFolders::dataFolder();
    EXPECT_EQ(data, qEnvironmentVariable("XDG_DATA_HOME") + "/Vantle");
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(StandardFolders::configFolder(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vantle");
    EXPECT_EQ(modeOf(PrivateTemp::folder()), 0700u);
    EXPECT_EQ(PrivateTemp::folder(), qEnvironmentVariable("XDG_CACHE_HOME") + "/Vantle/tmp");
}

TEST(StandardFoldersTest, RelativeBaseDirectoryIsIgnored)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "relative/path");
    const QString data = *StandardFolders::dataFolder();
    // Restored before the check, so a failure can't leave the relative path to later tests.
    qputenv("XDG_DATA_HOME", saved);
    EXPECT_EQ(data, StandardFolders::homeFolder() + "/.local/share/Vantle");
}

TEST(PrivateTempTest, CreatesUniqueFilesExclusivelyAndNeverThroughALink)
{
    const auto first = PrivateTemp::createFile("export-", ".png");
    const auto second = PrivateTemp::createFile("export-", ".png");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(first->endsWith(".png"));
    EXPECT_EQ(modeOf(*first), 0600u);
    EXPECT_FALSE(PrivateTemp::createExclusively(*first)) << "an existing name must not be reused";

    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("target");
    const QString link = PrivateTemp::folder() + "/dangling-link";
    // The target doesn't exist, so a plain create would follow the link and make it; only an
    // exclusive create refuses.
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(PrivateTemp::createExclusively(link));
    EXPECT_FALSE(QFileInfo::exists(target)) << "creation must not follow a link";
}

TEST(PrivateTempTest, SweepRemovesOldEntriesOnlyAndDoesNotFollowLinks)
{
    QTemporaryDir outside;
    const QString precious = outside.filePath("precious.txt");
    TestSupport::writeFile(precious, "keep");
    // Two hours old, past the one-hour limit, so its age wouldn't spare it if the sweep went
    // through the link.
    age(precious, 7200);

    const QString dir = PrivateTemp::folder();
    TestSupport::writeFile(dir + "/old.png", "x");
    TestSupport::writeFile(dir + "/new.png", "x");
    QDir().mkpath(dir + "/old-folder");
    TestSupport::writeFile(dir + "/old-folder/inner.png", "x");
    ASSERT_TRUE(QFile::link(outside.path(), dir + "/old-link"));
    // Ageing comes last, since writing inner.png into the folder renews the folder's modification
    // time.
    age(dir + "/old.png", 7200);
    age(dir + "/old-folder", 7200);
    age(dir + "/old-link", 7200);

    // Three entries: the file, the folder and the link. The folder counts once and goes by its own
    // age, although inner.png is fresh.
    EXPECT_EQ(PrivateTemp::sweep(std::chrono::hours(1)), 3);
    EXPECT_FALSE(QFileInfo::exists(dir + "/old.png"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/old-folder"));
    EXPECT_FALSE(QFileInfo(dir + "/old-link").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(dir + "/new.png"));
    EXPECT_TRUE(QFileInfo::exists(precious)) << "the sweep followed a link out of its folder";
}

TEST(AtomicFileTest, WriteReplacesWholeAndOwnerOnlyIsPrivate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.json");
    // Longer than the new text, so overwriting in place without truncation would leave a tail.
    TestSupport::writeFile(path, "old content that is longer");
    ASSERT_TRUE(AtomicFile::write(path, "new", AtomicFile::OwnerOnly));
    EXPECT_EQ(TestSupport::readFile(path), QByteArray("new"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "list.json" }) << "staging file left behind";
    EXPECT_FALSE(AtomicFile::write(dir.filePath("missing/folder/file"), "x"));
}

TEST(AtomicFileTest, ExchangeSwapsFoldersWithoutDeletingEither)
{
    QTemporaryDir dir;
    const QString live = dir.filePath("doc.vantle");
    const QString staged = dir.filePath(".doc.vantle.new");
    TestSupport::writeFile(live + "/document.json", "old");
    TestSupport::writeFile(staged + "/document.json", "new");
    ASSERT_TRUE(AtomicFile::exchange(staged, live));
    EXPECT_EQ(TestSupport::readFile(live + "/document.json"), QByteArray("new"));
    EXPECT_EQ(TestSupport::readFile(staged + "/document.json"), QByteArray("old"));

    const QString fresh = dir.filePath("fresh.vantle");
    // With nothing at the second path the exchange becomes a move. The staged folder holds "old"
    // since the first swap, so that is what arrives.
    ASSERT_TRUE(AtomicFile::exchange(staged, fresh));
    EXPECT_EQ(TestSupport::readFile(fresh + "/document.json"), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(staged));
}

TEST(NumbersTest, FixedFormatsIgnoreTheProcessLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the returned string.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German));
    struct Row {
        double value;
        int decimals;
        const char* text;
    };
    // 0.125 is exact in binary, so two decimals is a true tie: it must give 0.13, where rounding
    // half to even would give 0.12. German text for the first row would be 1.234,5.
    const Row rows[] = { { 1234.5, 1, "1234.5" }, { 0.125, 2, "0.13" }, { -2, 0, "-2" } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Numbers::format(row.value, row.decimals), row.text);
    }
    EXPECT_EQ(Numbers::formatShortest(0.5), "0.5");
    EXPECT_EQ(Numbers::parseReal("2.5"), 2.5);
    EXPECT_FALSE(Numbers::parseReal("2,5").has_value());
    EXPECT_EQ(Numbers::parseInteger(" 42 "), 42);
    // Trailing characters reject the whole text; the leading 4 isn't returned.
    EXPECT_FALSE(Numbers::parseInteger("4x").has_value());
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(UuidTextTest, UpperCaseWithoutBracesAndReadsBack)
{
    const QUuid uuid = QUuid::fromString(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"));
    EXPECT_EQ(UuidText::text(uuid), "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    EXPECT_EQ(UuidText::parse("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"), uuid);
    // A failed parse gives no value, not a null UUID.
    EXPECT_FALSE(UuidText::parse("not a uuid").has_value());
}

} // namespace
