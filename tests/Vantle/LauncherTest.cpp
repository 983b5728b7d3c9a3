// The `vantle` command hands a later launch's arguments to the running instance by itself, and in
// every other case runs the full program in its place with the same arguments. The full program is
// a stand-in script here, beside a copy of the command, that writes down how it was started.
#include "Platform/SingleInstance.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid() && folder.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTLE_LAUNCHER), folder.filePath(QStringLiteral("vantle"))));
        TestSupport::writeFile(folder.filePath(QStringLiteral("vantle-app")),
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/started\"\n");
        QFile::setPermissions(folder.filePath(QStringLiteral("vantle-app")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString socketPath() const { return runtime.filePath(QStringLiteral("vantle.socket")); }

    // Runs the command from `workingDirectory`; its exit status.
    int launch(const QStringList& arguments, bool withRuntime = true)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (withRuntime)
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.path());
        process.start(folder.filePath(QStringLiteral("vantle")), arguments);
        EXPECT_TRUE(process.waitForStarted());
        // The running instance answers from this event loop: keep it turning.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10s));
        return process.exitCode();
    }

    // The arguments the full program was started with; nothing when it was not started.
    std::optional<QStringList> fullProgramArguments() const
    {
        QFile file(folder.filePath(QStringLiteral("started")));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir runtime;
    QTemporaryDir folder;
};

TEST_F(LauncherTest, RunningInstanceTakesTheArgumentsWithoutTheFullProgram)
{
    SingleInstance instance(socketPath());
    ASSERT_EQ(instance.start({}), SingleInstance::Role::primary);
    bool reopened = false;
    QObject::connect(&instance, &SingleInstance::reopenRequested, [&] { reopened = true; });

    EXPECT_EQ(
        launch({ QStringLiteral("vantle://grab/fullscreen?then=copy"), QStringLiteral("shots/a b.png") }), 0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return instance.hasPending(); }));
    EXPECT_EQ(instance.takePending(),
        (QList<QUrl> { QUrl(QStringLiteral("vantle://grab/fullscreen?then=copy")),
            QUrl::fromLocalFile(folder.filePath(QStringLiteral("shots/a b.png"))) }));

    EXPECT_EQ(launch({}), 0);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return reopened; }));
    EXPECT_FALSE(fullProgramArguments());
}

TEST_F(LauncherTest, EveryOtherLaunchRunsTheFullProgramWithTheSameArguments)
{
    const QStringList arguments { QStringLiteral("vantle://grab/area"), QStringLiteral("-x") };
    struct Row {
        const char* name;
        std::function<void()> arrange;
        QStringList arguments;
        bool withRuntime;
    };
    // A listener that answers anything but "OK": the full program retries and tells the user.
    QLocalServer refusing;
    QObject::connect(&refusing, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = refusing.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("ERR no\n");
            socket->flush();
        });
    });
    const Row rows[] = {
        { "no instance", [] {}, arguments, true },
        { "leftover socket file", [&] { TestSupport::writeFile(socketPath(), "x"); }, arguments, true },
        { "no runtime folder", [] {}, arguments, false },
        { "an argument only the full program reads", [] {}, { QStringLiteral("vantle://grab area") }, true },
        { "the instance refuses", [&] { ASSERT_TRUE(refusing.listen(socketPath())); }, arguments, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(socketPath());
        QFile::remove(folder.filePath(QStringLiteral("started")));
        row.arrange();
        EXPECT_EQ(launch(row.arguments, row.withRuntime), 0);
        EXPECT_EQ(fullProgramArguments(), row.arguments);
    }
}

} // namespace
