// Putting a program file in place: the copy is byte for byte the source and executable, an earlier
// copy is replaced only by a verified one, and a failure anywhere leaves the source and the earlier
// copy as they were, with no staging file behind. Also the helper that starts a program once a
// process has ended, with the process id and the path passed as arguments.
#include "Platform/ProgramInstall.h"
#include "Platform/Relaunch.h"

#include "SmallDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// A program-sized file of varied bytes with its execute bits.
QByteArray writeProgram(const QString& path, qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(random.bounded(256));
    TestSupport::writeFile(path, bytes);
    QFile::setPermissions(path,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther);
    return bytes;
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.part") }, QDir::Files | QDir::Hidden);
}

TEST(ProgramInstallTest, TheCopyIsTheSourceByteForByteAndExecutable)
{
    QTemporaryDir home;
    const QString source = home.filePath(QStringLiteral("Downloads/Vantle"));
    const QString target = home.filePath(QStringLiteral("Applications/Vantle"));
    QDir().mkpath(home.filePath(QStringLiteral("Applications")));
    const QByteArray program = writeProgram(source, 24 * 1024 * 1024 + 7, 1);
    // An earlier copy is replaced by the new one.
    writeProgram(target, 1000, 2);

    ASSERT_EQ(ProgramInstall::install(source, target), ProgramInstall::Result::done);
    EXPECT_EQ(TestSupport::readFile(target), program);
    EXPECT_TRUE(QFileInfo(target).isExecutable());
    EXPECT_EQ(TestSupport::readFile(source), program) << "the source is only read";
    EXPECT_TRUE(leftovers(QFileInfo(target).absolutePath()).isEmpty());
}

TEST(ProgramInstallTest, FailuresLeaveTheSourceAndAnEarlierCopyAlone)
{
    QTemporaryDir home;
    const QString source = home.filePath(QStringLiteral("Downloads/Vantle"));
    const QByteArray program = writeProgram(source, 2 * 1024 * 1024, 3);

    {
        SCOPED_TRACE("a full disk under the target");
        SmallDisk disk;
        const QString target = disk.path() + QStringLiteral("/Vantle");
        const QByteArray earlier = writeProgram(target, 64, 4);
        disk.fill();
        EXPECT_NE(ProgramInstall::install(source, target), ProgramInstall::Result::done);
        EXPECT_EQ(TestSupport::readFile(target), earlier);
        EXPECT_TRUE(leftovers(disk.path()).isEmpty());
    }
    {
        SCOPED_TRACE("a folder where the copy should go");
        const QString target = home.filePath(QStringLiteral("Applications/Vantle"));
        QDir().mkpath(target + QStringLiteral("/inside"));
        EXPECT_EQ(ProgramInstall::install(source, target), ProgramInstall::Result::renameFailed);
        EXPECT_TRUE(QFileInfo(target + QStringLiteral("/inside")).isDir());
        EXPECT_TRUE(leftovers(home.filePath(QStringLiteral("Applications"))).isEmpty());
    }
    {
        SCOPED_TRACE("no folder for the copy");
        EXPECT_EQ(ProgramInstall::install(source, home.filePath(QStringLiteral("missing/Vantle"))),
            ProgramInstall::Result::unwritableTarget);
    }
    {
        SCOPED_TRACE("no source");
        EXPECT_EQ(ProgramInstall::install(
                      home.filePath(QStringLiteral("nothing")), home.filePath(QStringLiteral("copy"))),
            ProgramInstall::Result::unreadableSource);
        EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("copy"))));
    }
    EXPECT_EQ(TestSupport::readFile(source), program);
}

TEST(ProgramInstallTest, TellsAReadOnlyMount)
{
    QTemporaryDir folder;
    EXPECT_FALSE(ProgramInstall::isOnReadOnlyMount(folder.path()));
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    const QByteArray mountPoint = QFile::encodeName(folder.path());
    ASSERT_EQ(
        ::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k"), 0);
    EXPECT_TRUE(ProgramInstall::isOnReadOnlyMount(folder.path()));
    ::umount2(mountPoint.constData(), MNT_DETACH);
}

TEST(RelaunchTest, StartsTheProgramOnlyAfterTheProcessHasEnded)
{
    QTemporaryDir folder;
    // A path a shell would read as commands, were it spliced into the script.
    const QString odd = folder.filePath(QStringLiteral("It's $(touch pwned) \"here\""));
    QDir().mkpath(odd);
    const QString program = odd + QStringLiteral("/run me.sh");
    TestSupport::writeFile(program, "#!/bin/sh\ndate +%s.%N > \"$0.started\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The process ends when the test ends it, however slowly a loaded machine starts the helper.
    QProcess parent;
    parent.start(QStringLiteral("/bin/sleep"), { QStringLiteral("30") });
    ASSERT_TRUE(parent.waitForStarted());
    ASSERT_TRUE(Relaunch::startAfterExit(parent.processId(), program));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral(".started"))) << "started while the process ran";
    parent.kill();
    ASSERT_TRUE(parent.waitForFinished(5000));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return QFileInfo::exists(program + QStringLiteral(".started")); },
            std::chrono::milliseconds(5000)));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("pwned"))));
}

TEST(RelaunchTest, RefusesNoProcessOrNoProgram)
{
    EXPECT_FALSE(Relaunch::startAfterExit(0, QStringLiteral("/bin/true")));
    EXPECT_FALSE(Relaunch::startAfterExit(1234, QString()));
}

} // namespace
