// The program ends cleanly when the system asks it to: a termination signal lets it finish its
// queued history writes, close the history, remove its socket and leave with status 0.
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

TEST(QuitX11Test, TerminationSignalsEndTheProgramCleanly)
{
    ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(signal);
        VantleTest::AppUnderTest vantle;
        ASSERT_TRUE(vantle.start({}));
        // Running: it listens for later launches, and its history database is open.
        const QString socket = vantle.runtimePath() + QStringLiteral("/vantle.socket");
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return QFileInfo::exists(socket); }, std::chrono::milliseconds(10000)));
        const QString database
            = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Vantle/history.sqlite");
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return QFileInfo::exists(database); }, std::chrono::milliseconds(5000)));
        ::kill(static_cast<pid_t>(vantle.process().processId()), signal);
        ASSERT_TRUE(vantle.process().waitForFinished(5000));
        EXPECT_EQ(vantle.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vantle.process().exitCode(), 0);
        // Every connection was closed: the journal went back into the database file.
        EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-shm")));
        // A later launch finds no socket left to try.
        EXPECT_FALSE(QFileInfo::exists(socket));
    }
}
