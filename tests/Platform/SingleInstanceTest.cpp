#include "Platform/SingleInstance.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>

namespace {

using namespace std::chrono_literals;

class SingleInstanceTest : public ::testing::Test {
protected:
    QString socketPath() const { return runtime.filePath(QStringLiteral("vantle.socket")); }

    // A later launch in its own process, from `workingDirectory`; returns its exit code and keeps
    // what it wrote to standard error in `errors`.
    int launch(const QStringList& arguments, const QString& workingDirectory = QDir::tempPath())
    {
        QProcess peer;
        peer.setWorkingDirectory(workingDirectory);
        peer.start(QStringLiteral(VANTLE_TEST_PEER), QStringList { "handoff", socketPath() } + arguments);
        EXPECT_TRUE(peer.waitForStarted());
        // The running instance answers from this event loop, so keep it turning while waiting.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return peer.state() == QProcess::NotRunning; }, 10s));
        errors = QString::fromUtf8(peer.readAllStandardError()).trimmed();
        return peer.exitCode();
    }

    ino_t socketInode() const
    {
        struct stat info { };
        return ::lstat(QFile::encodeName(socketPath()).constData(), &info) == 0 ? info.st_ino : 0;
    }

    QString errors;

    QTemporaryDir runtime;
};

TEST_F(SingleInstanceTest, LaterLaunchHandsItsLinksAndFilesToTheRunningInstance)
{
    SingleInstance instance(socketPath());
    ASSERT_EQ(instance.start({ QUrl("vantle://grab/fullscreen") }), SingleInstance::Role::primary);
    int received = 0;
    QObject::connect(&instance, &SingleInstance::received, [&] { ++received; });

    QTemporaryDir work;
    // A noncharacter is a valid part of a name: the instance opens that file, not another.
    const QString odd = QString::fromUtf8("/abs/\xF1\xBF\xBF\xBF \xEF\xB7\x90%41.png");
    EXPECT_EQ(launch({ "vantle://grab/area", "shots/a b.png", "/abs/x.vantle", odd }, work.path()), 0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return received == 1; }));

    const QList<QUrl> expected {
        QUrl("vantle://grab/fullscreen"),
        QUrl("vantle://grab/area"),
        QUrl::fromLocalFile(work.path() + "/shots/a b.png"),
        QUrl::fromLocalFile("/abs/x.vantle"),
        QUrl::fromLocalFile(odd),
    };
    const QList<QUrl> taken = instance.takePending();
    EXPECT_EQ(taken, expected);
    ASSERT_EQ(taken.size(), expected.size());
    EXPECT_EQ(taken.last().toLocalFile(), odd);
    EXPECT_FALSE(instance.hasPending());
    EXPECT_TRUE(instance.takePending().isEmpty());
}

TEST_F(SingleInstanceTest, LaunchWithoutArgumentsAsksToReopen)
{
    SingleInstance instance(socketPath());
    ASSERT_EQ(instance.start({}), SingleInstance::Role::primary);
    int reopen = 0, received = 0;
    QObject::connect(&instance, &SingleInstance::reopenRequested, [&] { ++reopen; });
    QObject::connect(&instance, &SingleInstance::received, [&] { ++received; });
    EXPECT_EQ(launch({}), 0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return reopen == 1; }));
    EXPECT_EQ(received, 0);
}

TEST_F(SingleInstanceTest, FirstLaunchBecomesTheInstanceAlsoOverALeftoverSocket)
{
    // A socket file left behind by an instance that crashed: bound, never removed, nobody listening.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath());
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
    ASSERT_TRUE(QFileInfo::exists(socketPath()));

    EXPECT_EQ(launch({ "vantle://grab/area" }), 3);

    SingleInstance instance(socketPath());
    EXPECT_EQ(instance.start({}), SingleInstance::Role::primary);
    EXPECT_TRUE(instance.isListening());
}

TEST_F(SingleInstanceTest, SocketIsPrivateToTheUser)
{
    SingleInstance instance(socketPath());
    ASSERT_EQ(instance.start({}), SingleInstance::Role::primary);
    struct stat info { };
    ASSERT_EQ(stat(QFile::encodeName(socketPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & (S_IRWXG | S_IRWXO), 0u);
}

TEST_F(SingleInstanceTest, MalformedMessagesQueueNothing)
{
    SingleInstance instance(socketPath());
    ASSERT_EQ(instance.start({}), SingleInstance::Role::primary);
    int received = 0;
    QObject::connect(&instance, &SingleInstance::received, [&] { ++received; });
    const QByteArray messages[] = {
        "GET / HTTP/1.0\r\n\r\n",
        "VANTLE-OPEN 1\nvantle://grab/area", // never finished
        "VANTLE-OPEN 1\nnot a url\n\n",
    };
    for (const QByteArray& message : messages) {
        SCOPED_TRACE(message.toStdString());
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(message);
        socket.flush();
        TestSupport::waitUntil([] { return false; }, 200ms);
    }
    EXPECT_EQ(received, 0);
    EXPECT_FALSE(instance.hasPending());
}

TEST_F(SingleInstanceTest, StoppedInstanceKeepsItsPlaceAndNothingRunsTwice)
{
    // The running instance is another process that stops answering (SIGSTOP), as a hung one would.
    QProcess first;
    first.start(QStringLiteral(VANTLE_TEST_PEER), { "serve", socketPath() });
    ASSERT_TRUE(first.waitForReadyRead(5000));
    ASSERT_EQ(first.readLine().trimmed(), "ready");
    const ino_t inode = socketInode();
    ASSERT_NE(inode, ino_t(0));
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);

    // The later launch says it could not hand over and ends; it neither runs the link itself nor
    // takes the stopped instance's socket.
    EXPECT_EQ(launch({ "--timeout=300", "vantle://grab/area" }), 4);
    EXPECT_EQ(errors, "refused 1");
    EXPECT_EQ(socketInode(), inode);

    // Once the instance runs again it does not act on the request its sender gave up on.
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGCONT), 0);
    EXPECT_EQ(launch({ "vantle://grab/window" }), 0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first.canReadLine(); }, 5s));
    EXPECT_EQ(first.readAll().trimmed(), "vantle://grab/window");
    first.kill();
    first.waitForFinished();
}

TEST_F(SingleInstanceTest, OversizedMessageIsRefusedAndTheInstanceKeepsListening)
{
    SingleInstance instance(socketPath());
    ASSERT_EQ(instance.start({}), SingleInstance::Role::primary);
    const ino_t inode = socketInode();

    // Nine links of 127 kB: over the cap together.
    QStringList huge;
    for (int i = 0; i < 9; ++i)
        huge << QStringLiteral("vantle://search?q=") + QString(127 * 1024, QLatin1Char('a' + i));
    EXPECT_EQ(launch(huge), 4);
    EXPECT_EQ(errors, "refused 2");
    EXPECT_FALSE(instance.hasPending());
    EXPECT_EQ(socketInode(), inode);
    EXPECT_TRUE(instance.isListening());
    EXPECT_EQ(launch({ "vantle://grab/area" }), 0);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return instance.hasPending(); }));
}

TEST_F(SingleInstanceTest, HostilePeersNeitherBlockNorFeedTheInstance)
{
    SingleInstance instance(socketPath());
    ASSERT_EQ(instance.start({}), SingleInstance::Role::primary);

    // A peer that connects and says nothing does not hold up a real launch.
    QLocalSocket silent;
    silent.connectToServer(socketPath());
    ASSERT_TRUE(silent.waitForConnected(2000));

    // A peer that floods past the cap gets the error answer, not a link.
    QLocalSocket flood;
    flood.connectToServer(socketPath());
    ASSERT_TRUE(flood.waitForConnected(2000));
    flood.write("VANTLE-OPEN 1\n" + QByteArray(SingleInstance::maximumMessage + 100, 'x'));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return flood.canReadLine(); }, 5s));
    EXPECT_EQ(flood.readLine(), "ERR too-large\n");

    EXPECT_EQ(launch({ "vantle://ocr" }), 0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return instance.hasPending(); }));
    EXPECT_EQ(instance.takePending(), QList<QUrl> { QUrl("vantle://ocr") });
}

// Whatever sits at the lock's name, the first launch becomes the one instance and a later one
// hands over to it; nothing a link points to is touched.
TEST_F(SingleInstanceTest, TheLockIsTakenWhateverSitsAtItsName)
{
    const QString lock = runtime.filePath(QStringLiteral("vantle.lock"));
    const QString elsewhere = runtime.filePath(QStringLiteral("elsewhere.txt"));
    struct Row {
        const char* name;
        std::function<void()> arrange;
    };
    const Row rows[] = {
        { "dangling symlink", [&] { ASSERT_TRUE(QFile::link(runtime.filePath("gone"), lock)); } },
        { "symlink to another file",
            [&] {
                TestSupport::writeFile(elsewhere, "keep");
                ASSERT_TRUE(QFile::link(elsewhere, lock));
            } },
        { "empty folder", [&] { ASSERT_TRUE(QDir().mkdir(lock)); } },
        { "folder with a file", [&] { TestSupport::writeFile(lock + "/inside", "x"); } },
        { "fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0); } },
        { "stale file of an instance that is gone", [&] { TestSupport::writeFile(lock, "serving\n"); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        {
            SingleInstance instance(socketPath());
            ASSERT_EQ(instance.start({}), SingleInstance::Role::primary);
            EXPECT_EQ(launch({ "vantle://grab/area" }), 0) << errors.toStdString();
            ASSERT_TRUE(TestSupport::waitUntil([&] { return instance.hasPending(); }));
            EXPECT_EQ(instance.takePending(), QList<QUrl> { QUrl("vantle://grab/area") });
        }
        if (QFileInfo::exists(elsewhere)) {
            EXPECT_EQ(TestSupport::readFile(elsewhere), "keep");
        }
        // Cleared for the next row.
        for (const QString& name :
            QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            const QString path = runtime.filePath(name);
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }
}

// A launch that finds the instance still starting waits for its answer, however long the start
// takes; once the instance serves, one that gets no answer in time gives up.
TEST_F(SingleInstanceTest, ALaunchWaitsForAnInstanceThatIsStarting)
{
    // The instance as main makes it: the lock and the socket first, the application object later.
    QProcess first;
    first.start(QStringLiteral(VANTLE_TEST_PEER), { "serve-late", socketPath(), "1500" });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFileInfo::exists(socketPath()); }, 10s));
    EXPECT_EQ(launch({ "--timeout=300", "vantle://grab/window" }), 0) << errors.toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first.canReadLine(); }, 10s));
    EXPECT_EQ(first.readLine().trimmed(), "vantle://grab/window");
    first.kill();
    first.waitForFinished();
}

// A launch while the instance is on its way out (quitting with documents to save) must not hand
// its links to an event loop that has ended: it waits for that process to go and starts afresh.
TEST_F(SingleInstanceTest, ALaunchDuringTheInstancesEndWaitsAndStartsAfresh)
{
    QProcess first;
    first.start(QStringLiteral(VANTLE_TEST_PEER), { "serve-then-end", socketPath(), "1500" });
    ASSERT_TRUE(first.waitForReadyRead(5000));
    ASSERT_EQ(first.readLine().trimmed(), "ready");
    EXPECT_EQ(launch({ "vantle://grab/area" }), 0) << errors.toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first.canReadLine(); }, 5s));
    EXPECT_EQ(first.readLine().trimmed(), "vantle://grab/area");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first.canReadLine(); }, 5s));
    ASSERT_EQ(first.readLine().trimmed(), "ending");

    // The reply limit is far shorter than the end: the launch waits for the lock, not an answer.
    EXPECT_EQ(launch({ "--timeout=300", "vantle://grab/window" }), 3) << errors.toStdString();
    EXPECT_EQ(first.state(), QProcess::NotRunning);
    first.waitForFinished();
}

// An ending instance that never goes keeps its place: the launch says it was not taken.
TEST_F(SingleInstanceTest, AnInstanceThatNeverEndsIsNotTakenOver)
{
    SingleInstance running(socketPath());
    ASSERT_EQ(running.start({}), SingleInstance::Role::primary);
    running.announceEnding();
    SingleInstance later(socketPath());
    later.setReplyTimeout(100);
    later.setEndingWait(200);
    EXPECT_EQ(later.start({ QUrl("vantle://grab/area") }), SingleInstance::Role::refused);
    EXPECT_EQ(later.failure(), SingleInstance::Failure::noAnswer);
}

TEST(SingleInstanceArgumentsTest, ArgumentsBecomeLinksAndAbsoluteFileUrls)
{
    struct Row {
        const char* argument;
        const char* expected; // empty: skipped
    };
    const Row rows[] = {
        { "vantle://grab/area?then=copy", "vantle://grab/area?then=copy" },
        { "VANTLE://GRAB/FULLSCREEN", "vantle://grab/FULLSCREEN" },
        { "vantle:grab/area", "vantle:grab/area" },
        { "file:///home/u/a.png", "file:///home/u/a.png" },
        { "file://localhost/home/u/a.png", "file:///home/u/a.png" },
        { "FILE://LocalHost/home/u/a.png", "file:///home/u/a.png" },
        { "file://otherhost/home/u/a.png", "file://otherhost/home/u/a.png" },
        { "a.png", "file:///work/dir/a.png" },
        { "../up.png", "file:///work/up.png" },
        { "/abs/b c.png", "file:///abs/b%20c.png" },
        { "C:x.png", "file:///work/dir/C:x.png" },
        { ":x.png", "file:///work/dir/:x.png" },
        { "./:x.png", "file:///work/dir/:x.png" },
        { "--option", "" },
        { "", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument);
        const QList<QUrl> urls
            = SingleInstance::urlsFromArguments({ QString::fromUtf8(row.argument) }, "/work/dir");
        if (*row.expected == '\0') {
            EXPECT_TRUE(urls.isEmpty());
            continue;
        }
        ASSERT_EQ(urls.size(), 1);
        EXPECT_EQ(urls.first().toString(QUrl::FullyEncoded).toStdString(), row.expected);
    }
}

// A name made under another encoding (Latin-1 "café", a control byte) is bytes Qt cannot name: as an
// argument or as a file manager's escaped link it still reaches the file, under a readable name.
TEST(SingleInstanceArgumentsTest, NamesInAnotherEncodingReachTheirFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray base = QFile::encodeName(folder.path());
    const auto makeFile = [](const QByteArray& path, const QByteArray& contents) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << path.constData();
        ASSERT_EQ(::write(fd, contents.constData(), contents.size()), contents.size());
        ::close(fd);
    };
    makeFile(base + "/caf\xe9 a.png", "latin");
    makeFile(base + "/tab\x09\xff.png", "control");
    makeFile(base + "/plain.png", "plain");

    struct Row {
        const char* name;
        QByteArray argument;
        QByteArray workingDirectory;
        QByteArray contents;
        QString shownName;
    };
    const Row rows[] = {
        { "absolute", base + "/caf\xe9 a.png", "/", "latin", QStringLiteral("café a.png") },
        { "relative", "caf\xe9 a.png", base, "latin", QStringLiteral("café a.png") },
        { "controlByte", base + "/tab\x09\xff.png", "/", "control", QStringLiteral("tab_ÿ.png") },
        { "escapedLink", "file://" + base.toPercentEncoding("/") + "/caf%E9%20a.png", "/", "latin",
            QStringLiteral("café a.png") },
        { "utf8StaysAsItIs", base + "/plain.png", "/", "plain", QStringLiteral("plain.png") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const char* const argv[] = { "vantle", row.argument.constData() };
        const QStringList arguments = SingleInstance::argumentsFromSystem(2, argv, row.workingDirectory);
        const QList<QUrl> urls
            = SingleInstance::urlsFromArguments(arguments, QString::fromUtf8(row.workingDirectory));
        ASSERT_EQ(urls.size(), 1);
        ASSERT_TRUE(urls.first().isLocalFile()) << urls.first().toString().toStdString();
        QFile file(urls.first().toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_EQ(file.readAll(), row.contents);
        EXPECT_EQ(QFileInfo(file.fileName()).fileName(), row.shownName);
    }
    // A plain name is never turned into a link.
    EXPECT_EQ(SingleInstance::argumentsFromSystem(2, std::array { "vantle", "/x/plain.png" }.data(), "/"),
        QStringList { QStringLiteral("/x/plain.png") });
}

} // namespace
