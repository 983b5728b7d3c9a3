// The offer to move the program into ~/Applications: where a program counts as in place, how the
// offer names where it runs from, and the move itself on real files in a private home: the copy is
// the program byte for byte and executable, the original goes to the Trash (not from a read-only
// mount), the copy is started, and a target that takes no file changes nothing.
#include "Vantle/Lifecycle/MoveToApplications.h"

#include "KivKit/Language/Lang.h"
#include "Platform/HomeTrash.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// The files are real, in a private home, and so is the move to the Trash. The question, the start
// of the copy, the quitting and the messages are only recorded in members, which the tests read
// afterwards. As services() captures the fixture, `program`, `target` and `answer` can change
// after a MoveToApplications was built.
class MoveToApplicationsTest : public ::testing::Test {
protected:
    // The place named in the offer depends on the language, which the whole process shares and
    // which one of these tests leaves in Vietnamese.
    void SetUp() override { Lang::shared().setCurrent(AppLanguage::en); }

    MoveToApplications::Services services()
    {
        MoveToApplications::Services s;
        s.defaults = &store;
        s.programFile = [this] { return program; };
        s.targetFolder = [this] { return target; };
        s.realHome = [this] { return home.path(); };
        // Deliberately not ~/Downloads: a desktop may name the folder in its own language, and
        // both have to be recognised.
        s.downloadsFolder = [this] { return home.filePath(QStringLiteral("Tải về")); };
        s.sandboxed = [] { return false; };
        s.ask = [this](const QString& location) {
            locations << location;
            return answer;
        };
        s.reportFailure = [this] { ++failures; };
        // Answers from a list, so a test can declare a file to be on a read-only mount without
        // mounting anything.
        s.isOnReadOnlyMount = [this](const QString& file) { return readOnly.contains(file); };
        s.moveToTrash = &HomeTrash::moveToTrash;
        s.reportOldCopyStays = [this](const QString& source) { staying << source; };
        // Starts no process: it notes the path and reports what the test chose. quit() likewise
        // only counts, so the test carries on after a successful move.
        s.relaunch = [this](const QString& copy) {
            relaunched << copy;
            return relaunchStarts;
        };
        s.moved = [this](const QString& copy) { movedTo << copy; };
        s.quit = [this] { ++quits; };
        return s;
    }

    // Besides writing the file, this makes it the running program by setting `program`. Callers
    // keep the returned bytes to compare the copy, the trashed file or the untouched original
    // with.
    QByteArray putProgram(const QString& path)
    {
        QByteArray bytes(6 * 1024 * 1024, Qt::Uninitialized);
        // The product alone would repeat every 256 bytes; the shift makes neighbouring blocks of
        // 512 bytes differ. Byte 0 is 0, and byte 512, whose product also ends in 0, becomes 1. A
        // copy that drops or repeats such a block therefore does not compare equal.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 131) ^ (i >> 9));
        TestSupport::writeFile(path, bytes);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        program = path;
        return bytes;
    }

    // An empty name gives the folder of trashed files itself, which one test uses to list it.
    QString trashed(const QString& name) const
    {
        return HomeTrash::folder() + QStringLiteral("/files/") + name;
    }

    QTemporaryDir home;
    // Kept apart from `home`, so the settings file does not lie in the folder the move works on.
    QTemporaryDir settings;
    UserDefaults store { settings.filePath(QStringLiteral("defaults.json")) };
    QString program;
    // Needs `home` to be declared earlier. The folder does not exist at first, so a move has to
    // create it.
    QString target = home.filePath(QStringLiteral("Applications"));
    // The default accepts the move and leaves "don't ask again" off; tests that decline replace
    // it.
    MoveToApplications::Answer answer { true, false };
    QStringList locations;
    QStringList readOnly;
    QStringList relaunched;
    QStringList movedTo;
    bool relaunchStarts = true;
    int failures = 0;
    QStringList staying;
    int quits = 0;
};

TEST_F(MoveToApplicationsTest, AProgramInPlaceIsNeverOffered)
{
    const MoveToApplications move(services());
    struct Row {
        const char* name;
        QString path;
        bool inPlace;
    };
    const QString test = home.filePath(QStringLiteral("TestApps"));
    // Set after `move` was built, which works because the service reads the member on each call.
    // With the target elsewhere, the home Applications row shows that this folder counts in its
    // own right.
    target = test;
    // The test creates none of these files, so the path decides. The lookalikes ask for whole
    // folder names: ApplicationsOld begins like Applications and /usrlocal like /usr, yet neither
    // is in place. A parent called libexec is not enough either, as the Downloads row shows.
    const Row rows[] = {
        { "the target folder", test + QStringLiteral("/Vantle"), true },
        { "home Applications", home.filePath(QStringLiteral("Applications/Vantle")), true },
        { "an install prefix", QStringLiteral("/usr/libexec/vantle/vantle-app"), true },
        { "local prefix", QStringLiteral("/usr/local/bin/vantle-app"), true },
        { "opt", QStringLiteral("/opt/Vantle/vantle-app"), true },
        { "installed into a prefix of the user's",
            home.filePath(QStringLiteral(".local/libexec/vantle/vantle-app")), true },
        { "a folder only named like it", home.filePath(QStringLiteral("Downloads/libexec/vantle-app")),
            false },
        { "downloads", home.filePath(QStringLiteral("Downloads/Vantle")), false },
        { "a folder that only starts like it", home.filePath(QStringLiteral("ApplicationsOld/Vantle")),
            false },
        { "a name that only starts like the prefix", QStringLiteral("/usrlocal/vantle-app"), false },
        { "desktop", home.filePath(QStringLiteral("Desktop/Tools/Vantle")), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(move.isInPlace(row.path), row.inPlace);
    }
    // A build tree: `make run` never asks.
    TestSupport::writeFile(home.filePath(QStringLiteral("src/build/CMakeCache.txt")), "# cache\n");
    EXPECT_TRUE(move.isInPlace(home.filePath(QStringLiteral("src/build/vantle-app"))));
    // The cache file lies in src/build and the program one folder deeper, so the search has to go
    // upwards from the program.
    EXPECT_TRUE(MoveToApplications::isInBuildTree(home.filePath(QStringLiteral("src/build/bin/vantle-app"))));
}

TEST_F(MoveToApplicationsTest, TheOfferNamesWhereTheProgramRuns)
{
    const QString image = QStringLiteral("/media/cdrom/Vantle");
    readOnly << image;
    const MoveToApplications move(services());
    struct Row {
        const char* name;
        QString path;
        AppLanguage language;
        QString text;
    };
    // Both ~/Downloads and the desktop's own downloads folder get the same phrase. Any other
    // folder is named by its last part: Desktop/Tools/Vantle gives "Tools", untranslated even in
    // Vietnamese.
    const Row rows[] = {
        { "read-only mount", image, AppLanguage::en, QStringLiteral("the disk image") },
        { "read-only mount, vi", image, AppLanguage::vi, QStringLiteral("file cài đặt") },
        { "downloads", home.filePath(QStringLiteral("Downloads/Vantle")), AppLanguage::en,
            QStringLiteral("your Downloads folder") },
        { "downloads, vi", home.filePath(QStringLiteral("Downloads/Vantle")), AppLanguage::vi,
            QStringLiteral("thư mục Tải về") },
        { "the desktop's own downloads folder", home.filePath(QStringLiteral("Tải về/Vantle")),
            AppLanguage::en, QStringLiteral("your Downloads folder") },
        { "another folder", home.filePath(QStringLiteral("Desktop/Tools/Vantle")), AppLanguage::vi,
            QStringLiteral("Tools") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Lang::shared().setCurrent(row.language);
        EXPECT_EQ(move.runningLocationText(row.path), row.text);
    }
}

TEST_F(MoveToApplicationsTest, MovesAVerifiedCopyStartsItAndTrashesTheDownload)
{
    const QByteArray bytes = putProgram(home.filePath(QStringLiteral("Downloads/vantle-app")));
    MoveToApplications move(services());
    // True means that the copy has taken over and this process is to end; the checks below make
    // sense only then.
    ASSERT_TRUE(move.moveIfNeeded());
    // The copy keeps the file name of the program.
    const QString copy = target + QStringLiteral("/vantle-app");
    EXPECT_EQ(locations, QStringList { QStringLiteral("your Downloads folder") });
    EXPECT_EQ(TestSupport::readFile(copy), bytes);
    EXPECT_TRUE(QFileInfo(copy).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(program)) << "the download went to the Trash";
    EXPECT_EQ(TestSupport::readFile(trashed(QStringLiteral("vantle-app"))), bytes);
    // Comparing whole lists also shows that the copy was started and reported once, not twice.
    EXPECT_EQ(relaunched, QStringList { copy });
    EXPECT_EQ(movedTo, QStringList { copy });
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(failures, 0);
}

// The launch docks its tray icon before the event loop only when the offer will not ask: the
// answer must be the offer's own, or the icon would sit in the tray while the question is open.
TEST_F(MoveToApplicationsTest, WouldAskExactlyWhenTheOfferAsks)
{
    struct Row {
        const char* name;
        QString path;
        bool declinedForGood;
        bool asks;
    };
    target = home.filePath(QStringLiteral("TestApps"));
    const Row rows[] = {
        { "a download", home.filePath(QStringLiteral("Downloads/vantle-app")), false, true },
        { "a download declined for good", home.filePath(QStringLiteral("Downloads/vantle-app")), true,
            false },
        { "the target folder", home.filePath(QStringLiteral("TestApps/vantle-app")), false, false },
        { "no program file", QString(), false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Written for each row, false included, so the refusal stored for the second row does not
        // reach the third.
        store.setBool(MoveToApplications::dontAskKey, row.declinedForGood);
        program = row.path;
        // An empty path stands for a program whose file is not known; there is nothing to write
        // then.
        if (!program.isEmpty())
            putProgram(program);
        locations.clear();
        MoveToApplications move(services());
        // Asked before the offer itself and expected to show nothing. The count below covers both
        // calls, so a question put by wouldAsk() would make 2 of the expected 1 in the first row.
        EXPECT_EQ(move.wouldAsk(), row.asks);
        // Declines without "don't ask again", so the file stays where it is and the offer stores
        // nothing.
        answer = { false, false };
        EXPECT_FALSE(move.moveIfNeeded());
        EXPECT_EQ(locations.size(), row.asks ? 1 : 0);
    }
}

TEST_F(MoveToApplicationsTest, NotNowAndDontAskAgain)
{
    putProgram(home.filePath(QStringLiteral("Downloads/vantle-app")));
    answer = { false, false };
    EXPECT_FALSE(MoveToApplications(services()).moveIfNeeded());
    // A plain "not now" must leave no key at all, and the next launch asks again.
    EXPECT_FALSE(store.contains(MoveToApplications::dontAskKey));
    answer = { false, true };
    // Each launch is a new object, so only the store can carry the refusal over. Three launches
    // therefore ask twice.
    EXPECT_FALSE(MoveToApplications(services()).moveIfNeeded());
    EXPECT_EQ(store.boolValue(MoveToApplications::dontAskKey), true);
    // The next launch asks nothing.
    EXPECT_FALSE(MoveToApplications(services()).moveIfNeeded());
    EXPECT_EQ(locations.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(program));
    // Declining must not even create the target folder.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(quits, 0);
}

TEST_F(MoveToApplicationsTest, ATargetThatTakesNoFileChangesNothing)
{
    const QByteArray bytes = putProgram(home.filePath(QStringLiteral("Downloads/vantle-app")));
    QDir().mkpath(target);
    // Sits at the very path the new copy would take, so a replacement that fails halfway would
    // show as a lost or changed file.
    const QString earlier = target + QStringLiteral("/vantle-app");
    TestSupport::writeFile(earlier, "an earlier copy");
    // mount() wants the path as bytes; holding them in a variable keeps the pointers valid through
    // the calls below.
    const QByteArray folder = QFile::encodeName(target);
    // Remembers which way the folder was locked, because the end of the test has to undo that same
    // one.
    bool mounted = false;
    if (::geteuid() == 0) {
        // Root writes through any permission bits: a read-only mount refuses it too. The earlier
        // copy is bound over as it is.
        mounted = ::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) == 0
            && ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        if (!mounted)
            GTEST_SKIP() << "no read-only bind mount here";
    } else {
        // Without the write bit the owner can still list and enter the folder but not create a
        // file in it.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner);
    }
    // The checks from here on are EXPECTs, which do not leave the test, so the unlocking at the
    // end is reached even when one fails.
    EXPECT_FALSE(MoveToApplications(services()).moveIfNeeded());
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(TestSupport::readFile(earlier), QByteArray("an earlier copy"));
    EXPECT_EQ(TestSupport::readFile(program), bytes);
    EXPECT_TRUE(relaunched.isEmpty());
    EXPECT_EQ(quits, 0);
    // The folder has to become writable again, or the temporary home could not be cleared away.
    // MNT_DETACH takes the mount off even if something still uses it.
    if (mounted)
        ::umount2(folder.constData(), MNT_DETACH);
    else
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(MoveToApplicationsTest, WithoutAStarterTheOriginalStaysAndLaunchingGoesOn)
{
    const QByteArray bytes = putProgram(home.filePath(QStringLiteral("Downloads/vantle-app")));
    // The copy can be written but not started. The original may go to the Trash only after the
    // copy has started; otherwise the user could be left without a program that runs. False tells
    // the caller to go on launching from the old place.
    relaunchStarts = false;
    EXPECT_FALSE(MoveToApplications(services()).moveIfNeeded());
    EXPECT_EQ(TestSupport::readFile(program), bytes);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(quits, 0);
}

TEST_F(MoveToApplicationsTest, AProgramOnAReadOnlyMountIsCopiedAndLeftThere)
{
    const QByteArray bytes = putProgram(home.filePath(QStringLiteral("media/vantle-app")));
    // Has to follow putProgram(), which sets the path that is added here.
    readOnly << program;
    // This Trash may already hold files, so the listing is compared before and after instead of
    // being expected to be empty.
    const QStringList trashBefore = QDir(trashed(QString())).entryList(QDir::Files);
    ASSERT_TRUE(MoveToApplications(services()).moveIfNeeded());
    EXPECT_EQ(locations, QStringList { QStringLiteral("the disk image") });
    EXPECT_EQ(TestSupport::readFile(program), bytes) << "nothing is taken from the image";
    EXPECT_EQ(TestSupport::readFile(target + QStringLiteral("/vantle-app")), bytes);
    EXPECT_EQ(QDir(trashed(QString())).entryList(QDir::Files), trashBefore);
    EXPECT_EQ(quits, 1);
}

} // namespace

// With no data folder yet, the old copy still goes to the trash the desktop's rules name (made
// for it), never into the folder the program was started from; where no trash can be made, it
// stays where it was and the user hears so.
TEST_F(MoveToApplicationsTest, TheOldCopyGoesToTheTrashOrStaysAndTheUserIsTold)
{
    QTemporaryDir work;
    // The environment and the working folder belong to the whole process, so both are saved here
    // and put back at the end.
    const QString previousData = qEnvironmentVariable("XDG_DATA_HOME");
    const QString previousFolder = QDir::currentPath();
    // Works from an empty folder, so anything written through a relative path shows up in it and
    // is caught below.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    struct Row {
        const char* name;
        QString data;
        bool trashed;
    };
    // A folder cannot be made beneath a plain file, so the second row's data path cannot be
    // created, even by root.
    TestSupport::writeFile(home.filePath(QStringLiteral("plain-file")), "x");
    const Row rows[] = {
        { "no data folder yet", home.filePath(QStringLiteral("not-yet/share")), true },
        // A file where the data folder should be: no trash can be made under it.
        { "a file in the way", home.filePath(QStringLiteral("plain-file/share")), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the move runs, because the Trash is to be found from this variable.
        qputenv("XDG_DATA_HOME", row.data.toUtf8());
        const QByteArray bytes = putProgram(home.filePath(QStringLiteral("Downloads/vantle-app")));
        // Takes away the copy made by the previous row, so each row starts without a target
        // folder.
        QDir(target).removeRecursively();
        staying.clear();
        MoveToApplications move(services());
        // True in both rows: once the copy runs, an original that cannot be trashed is reported
        // but does not undo the move.
        ASSERT_TRUE(move.moveIfNeeded());
        if (row.trashed) {
            // The Trash keeps the file under files and a note of where it came from under info,
            // with the same name plus .trashinfo; both have to be there for a desktop to restore
            // it.
            EXPECT_EQ(TestSupport::readFile(row.data + QStringLiteral("/Trash/files/vantle-app")), bytes);
            const QByteArray info
                = TestSupport::readFile(row.data + QStringLiteral("/Trash/info/vantle-app.trashinfo"));
            EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=")) << info.toStdString();
            EXPECT_FALSE(QFileInfo::exists(program));
            EXPECT_TRUE(staying.isEmpty());
        } else {
            EXPECT_EQ(TestSupport::readFile(program), bytes) << "the old copy stays";
            EXPECT_EQ(staying, QStringList { program });
        }
        // Hidden makes dot files count as well, and NoDotAndDotDot leaves out the two entries that
        // each folder has, without which the list would not be empty.
        EXPECT_TRUE(
            QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            << "nothing is written into the working folder";
    }
    // Leaves the temporary folder before `work` is destroyed and removes it, so later tests do not
    // run in a folder that is gone.
    QDir::setCurrent(previousFolder);
    qputenv("XDG_DATA_HOME", previousData.toUtf8());
}
