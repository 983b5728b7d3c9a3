// A running Vantle receives links and files through a second launch of the program: the real
// executable hands its arguments over the single-instance socket and ends; the running instance
// (here: this test's delegate, joined to the transport as main does it) performs them.
#include "Platform/SingleInstance.h"
#include "TestSupport.h"
#include "Vantle/AppDelegate.h"
#include "tests/Vantle/support/VantleTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../vantle"));
}

// Runs the program with the arguments; its exit status (it should hand over and end).
int launch(const QStringList& arguments, const QString& workingDirectory)
{
    QProcess process;
    process.setProgram(programPath());
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    // The running instance answers from this process's event loop: keep it turning.
    TestSupport::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::milliseconds(15000));
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

} // namespace

TEST(SecondLaunchX11Test, LinksFilesAndReopenReachTheRunningInstance)
{
    ASSERT_TRUE(QFileInfo(programPath()).isExecutable()) << "build the vantle target first";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    VantleTest::HubSnapshot snapshot;
    QStringList calls;
    VantleTest::recordHubCalls(calls);
    ShellServices services;
    services.showHome = [&](std::optional<QString>) { calls << QStringLiteral("showHome"); };
    AppDelegate delegate(services);
    SingleInstance instance;
    ASSERT_EQ(instance.start({}), SingleInstance::Role::primary);
    delegate.receiveFrom(instance);
    delegate.launched = true;

    const QString folder = QDir::homePath();
    struct Row {
        QStringList arguments;
        QStringList calls;
    };
    const Row rows[] = {
        { { QStringLiteral("vantle://grab/fullscreen?then=copy") }, { QStringLiteral("startCapture fullscreen copy") } },
        { { QStringLiteral("VANTLE://OCR/TABLE") }, { QStringLiteral("startOCR table") } },
        { { QStringLiteral("vantle://settings?tab=upload") }, { QStringLiteral("showSettings upload") } },
        { { QStringLiteral("shots/a.png"), QStringLiteral("vantle://grab/delayed=600") },
          { QStringLiteral("openFile ") + folder + QStringLiteral("/shots/a.png"), QStringLiteral("startTimedCapture 60") } },
        { { QStringLiteral("vantle://open/file?path=/nowhere/nope.png") },
          { QStringLiteral("toast File not found | /nowhere/nope.png | error") } },
        { { QStringLiteral("vantle://no-such-route"), QStringLiteral("http://example.com/") }, {} },
        { {}, { QStringLiteral("showHome") } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        calls.clear();
        EXPECT_EQ(launch(row.arguments, folder), 0);
        TestSupport::waitUntil([&] { return calls.size() >= row.calls.size(); }, std::chrono::milliseconds(2000));
        TestSupport::drainMainQueue();
        EXPECT_EQ(calls, row.calls);
    }

    // Before the launch sequence has run, what arrives waits in order.
    delegate.launched = false;
    calls.clear();
    EXPECT_EQ(launch({ QStringLiteral("vantle://grab/window"), QStringLiteral("/pics/early.png") }, folder), 0);
    TestSupport::waitUntil([&] { return delegate.pendingOpen.size() == 2; }, std::chrono::milliseconds(2000));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(delegate.pendingOpen,
              (QList<QUrl> { QUrl(QStringLiteral("vantle://grab/window")), QUrl::fromLocalFile(QStringLiteral("/pics/early.png")) }));
}
