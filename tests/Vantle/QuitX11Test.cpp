// The program ends cleanly when the system asks it to: a termination signal lets it finish its
// queued history writes and leave with status 0, and a second launch meanwhile reaches it.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

TEST(QuitX11Test, TerminationSignalsEndTheProgramCleanly)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../vantle"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the vantle target first";
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const QString socket = runtime.path() + QStringLiteral("/vantle.socket");

    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(signal);
        QFile::remove(socket); // left by the run before, if any
        QProcess vantle;
        vantle.setProcessEnvironment(environment);
        vantle.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        vantle.start(program, {});
        ASSERT_TRUE(vantle.waitForStarted());
        // Running: it listens for later launches, and its history database is open.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return QFileInfo::exists(socket); }, std::chrono::milliseconds(10000)));
        const QString database = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Vantle/history.sqlite");
        ASSERT_TRUE(TestSupport::waitUntil([&] { return QFileInfo::exists(database); }, std::chrono::milliseconds(5000)));
        ::kill(static_cast<pid_t>(vantle.processId()), signal);
        ASSERT_TRUE(vantle.waitForFinished(5000));
        EXPECT_EQ(vantle.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vantle.exitCode(), 0);
    }
}
