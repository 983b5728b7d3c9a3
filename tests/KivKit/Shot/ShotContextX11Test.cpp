// The capture context against a real X server and window manager: the frontmost application is
// another process with a window of its own.
#include "KivKit/Shot/ShotContext.h"
#include "Platform/X11ScreenSource.h"
#include "Platform/X11Windows.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace std::chrono_literals;

// The characters outside ASCII check that the title survives as Unicode on its way through the X
// server. The words "private title" are what the log check searches for.
const QString peerTitle = QStringLiteral("Peer ✓ window — private title");

// Every log line written while it lives.
class LogCapture {
public:
    // Qt has one message handler per process, so this replaces it and keeps the old one for the
    // destructor. Messages are collected and not passed on meanwhile.
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    static QStringList lines()
    {
        // Qt calls the handler on whichever thread logs, so the list is copied under the same lock
        // that guards appending.
        std::lock_guard lock(mutex);
        return captured;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        std::lock_guard lock(mutex);
        captured.append(message);
    }
    // Static because a Qt message handler is a plain function without an object. The collected
    // lines therefore outlive the instance, and two instances would share them.
    static inline std::mutex mutex;
    static inline QStringList captured;
    QtMessageHandler previous = nullptr;
};

// Ties a helper process to a scope, so it is ended even when a failed assertion leaves the test
// early.
class RunningProcess {
public:
    RunningProcess(const QString& program, const QStringList& arguments)
    {
        process.start(program, arguments);
        // pid() is 0 until the process runs, so the constructor waits before a test can ask for
        // it.
        process.waitForStarted();
    }
    ~RunningProcess()
    {
        process.kill();
        process.waitForFinished();
    }
    qint64 pid() const { return process.processId(); }
    QProcess process;
};

// Empty both when no window is active and when the active one names no process, so comparing it
// with a pid is false in either case.
std::optional<qint64> activePid()
{
    const auto window = X11Windows::activeWindow();
    return window ? X11Windows::processID(*window) : std::nullopt;
}

TEST(ShotContextX11Test, ContextNamesTheActiveWindowsProcessAndFetchesItsTitle)
{
    LogCapture logs;
    RunningProcess peer(QStringLiteral(VANTLE_TEST_PEER), { "window", peerTitle });
    // The window manager brings the window forward in its own time, and current() describes
    // whatever is in front at that moment.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return activePid() == peer.pid(); }, 5s));

    const ShotContext context = ShotContext::current();
    EXPECT_EQ(context.appName, QStringLiteral("VantlePeer"));
    EXPECT_EQ(context.bundleID, QStringLiteral("VantleTestPeer"));
    // For a window with a known process the title is not part of the context; it has to be fetched
    // by process id, as below.
    EXPECT_FALSE(context.windowTitle);
    EXPECT_TRUE(context.osVersion);
    const QSize root = X11ScreenSource::rootSize();
    EXPECT_EQ(context.screenResolution, QStringLiteral("%1×%2").arg(root.width()).arg(root.height()));

    // Two levels: the outer optional says whether the callback has run, the inner one whether it
    // delivered a title.
    std::optional<std::optional<QString>> title;
    ShotContext::fetchWindowTitle(peer.pid(), [&](std::optional<QString> value) { title = value; });
    EXPECT_FALSE(title) << "the title arrives on a later turn of the main queue";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return title.has_value(); }));
    EXPECT_EQ(*title, peerTitle);

    // A process without windows has no title.
    std::optional<std::optional<QString>> none;
    ShotContext::fetchWindowTitle(
        QCoreApplication::applicationPid() + 100000, [&](std::optional<QString> value) { none = value; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return none.has_value(); }));
    EXPECT_FALSE(*none);

    // Checked after both fetches, so that anything they logged about the title is included.
    for (const QString& line : LogCapture::lines())
        EXPECT_FALSE(line.contains(QStringLiteral("private title"))) << line.toStdString();
}

// Shows one of this program's own windows and waits until the window manager has it in front.
bool bringForward(QWidget& own)
{
    own.setWindowTitle(QStringLiteral("Own window"));
    own.resize(200, 100);
    own.show();
    own.activateWindow();
    // Showing and activating are requests to the window manager. The wait turns them into a known
    // state, or gives false after five seconds.
    return TestSupport::waitUntil([] { return activePid() == QCoreApplication::applicationPid(); }, 5s);
}

TEST(ShotContextX11Test, OwnWindowInFrontLeavesTheApplicationOut)
{
    QWidget own;
    ASSERT_TRUE(bringForward(own));
    const ShotContext context = ShotContext::current();
    EXPECT_FALSE(context.appName);
    EXPECT_FALSE(context.bundleID);
    EXPECT_FALSE(context.appVersion);
    EXPECT_TRUE(context.osVersion);
    EXPECT_TRUE(context.machineModel);
    EXPECT_TRUE(context.screenResolution);
}

// The names of the programs this process has started and that still run.
QStringList runningChildren()
{
    // Linux lists children under the thread that started them, so every thread of this process is
    // visited, not just the main one.
    QStringList names;
    QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        // A thread can end between the listing and the opening; its entry is then skipped.
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : children.readAll().split(' ')) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
            // The kernel's list ends in a space, so splitting gives an empty last piece. A child
            // may also have exited since, and then its comm file no longer opens.
            if (!pid.trimmed().isEmpty() && comm.open(QIODevice::ReadOnly))
                names.append(QString::fromUtf8(comm.readAll()).trimmed());
        }
    }
    return names;
}

TEST(ShotContextX11Test, OwnWindowInFrontStartsNoPackageLookup)
{
    // Our own windows come forward each time an editor opens; looking this program up in the
    // package database would read every package's file list while the editor draws.
    QWidget own;
    ASSERT_TRUE(bringForward(own));
    ShotContext::prefetchAppVersion();
    QStringList seen;
    QElapsedTimer watch;
    watch.start();
    // A lookup may be short, so the children are sampled every 2 ms for 1.5 seconds instead of
    // once at the end.
    while (watch.elapsed() < 1500) {
        seen += runningChildren();
        QThread::msleep(2);
    }
    seen.removeDuplicates();
    EXPECT_FALSE(seen.contains(QStringLiteral("dpkg-query"))) << seen.join(u' ').toStdString();
}

TEST(ShotContextX11Test, AWindowThatNamesNoProcessStillGivesItsTitle)
{
    // xmessage, like many older X programs, sets no _NET_WM_PID on its window.
    const QString title = QStringLiteral("vantle-no-pid invoice 4471");
    RunningProcess xmessage(QStringLiteral("xmessage"), { "-title", title, "hello" });
    std::optional<quint64> window;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            // With no process id to go by, the window is found by its title. It may take a moment
            // to appear, hence the polling.
            for (quint64 id : X11Windows::stackingOrder()) {
                if (X11Windows::title(id) == title)
                    window = id;
            }
            return window.has_value();
        },
        5s));
    ASSERT_FALSE(X11Windows::processID(*window));
    ASSERT_TRUE(X11Windows::activate(*window));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return X11Windows::activeWindow() == window; }, 5s));

    const ShotContext context = ShotContext::current();
    EXPECT_EQ(context.appName, QStringLiteral("Xmessage"));
    // Here the context carries the title itself, since there is no process id with which it could
    // be fetched later.
    EXPECT_EQ(context.windowTitle, title);
}

TEST(ShotContextX11Test, VersionOfAnInstalledProgramComesFromItsPackage)
{
    QProcess query;
    // Asks the package database directly for the expected version, so no version is fixed here.
    // The machine needs dpkg and the x11-utils package.
    query.start(QStringLiteral("dpkg-query"), { "--show", "--showformat=${Version}", "x11-utils" });
    ASSERT_TRUE(query.waitForFinished());
    const QString expected = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(expected.isEmpty());

    // xmessage does not say which process it is; the test says it for it.
    RunningProcess xmessage(QStringLiteral("xmessage"), { "-title", "vantle-xmessage", "hello" });
    std::optional<quint64> window;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            for (quint64 id : X11Windows::stackingOrder()) {
                if (X11Windows::title(id) == QStringLiteral("vantle-xmessage"))
                    window = id;
            }
            return window.has_value();
        },
        5s));
    // Stores the pid as a 32-bit cardinal, the "32c" format, on the window. From then on
    // activePid() can match it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xprop"),
                  { "-id", QString::number(*window), "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID",
                      QString::number(xmessage.pid()) }),
        0);
    ASSERT_TRUE(X11Windows::activate(*window));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return activePid() == xmessage.pid(); }, 5s));

    // This call already names the program, and later calls are polled for the version until the
    // background lookup has finished.
    const ShotContext first = ShotContext::current();
    EXPECT_EQ(first.appName, QStringLiteral("Xmessage"));
    EXPECT_EQ(first.bundleID, QStringLiteral("xmessage"));
    // The package database is asked in the background; a later context has the version.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return ShotContext::current().appVersion == expected; }, 10s));
}

} // namespace
