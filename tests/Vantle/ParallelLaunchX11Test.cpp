// Many launches at once with no instance running (a script, a desktop restoring its session, a
// user double-clicking a pile of files): one of them becomes the instance, every other hands its
// request to it, and the instance acts on every one of them.
#include "Platform/UserDefaults.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>

TEST(ParallelLaunchX11Test, TwoHundredLaunchesIntoNoInstanceAreAllServedByOne)
{
    const QString program = VantleTest::AppUnderTest::programPath();
    ASSERT_FALSE(program.isEmpty()) << "build the vantle target first";
    UserDefaults::standard().setBool(QStringLiteral("shell.welcomeDone"), true);
    UserDefaults::standard().setBool(QStringLiteral("privacy.analytics"), false);
    UserDefaults::standard().setBool(QStringLiteral("general.showHome"), false);
    QTemporaryDir runtime;
    QTemporaryDir logs;
    ASSERT_TRUE(runtime.isValid() && logs.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // The instance says which requests it acts on.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("app.vantle.info=true"));

    // Links to no route: each is a request the instance takes and acts on without a window.
    constexpr int count = 200;
    const auto link = [](int i) { return QStringLiteral("vantle://no-such-route/%1").arg(i); };
    std::vector<std::unique_ptr<QProcess>> launches;
    for (int i = 0; i < count; ++i) {
        auto launch = std::make_unique<QProcess>();
        launch->setProcessEnvironment(environment);
        launch->setStandardOutputFile(QProcess::nullDevice());
        launch->setStandardErrorFile(logs.filePath(QString::number(i)));
        launch->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        launches.push_back(std::move(launch));
    }
    for (int i = 0; i < count; ++i)
        launches[size_t(i)]->start(program, { link(i) });
    const auto running = [&] {
        return std::count_if(launches.begin(), launches.end(),
            [](const auto& launch) { return launch->state() != QProcess::NotRunning; });
    };
    // Every launch but the instance ends, each having handed its link over.
    const bool settled = TestSupport::waitUntil([&] { return running() <= 1; }, std::chrono::seconds(100));
    const auto instance = std::find_if(launches.begin(), launches.end(),
        [](const auto& launch) { return launch->state() != QProcess::NotRunning; });
    const auto stopAll = qScopeGuard([&] {
        for (auto& launch : launches) {
            if (launch->state() != QProcess::NotRunning) {
                launch->terminate();
                if (!launch->waitForFinished(5000))
                    launch->kill();
            }
        }
    });
    ASSERT_TRUE(settled) << running() << " still running";
    ASSERT_NE(instance, launches.end()) << "no instance stayed";
    for (int i = 0; i < count; ++i) {
        const QProcess& launch = *launches[size_t(i)];
        if (launch.state() != QProcess::NotRunning)
            continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(launch.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(launch.exitCode(), 0)
            << TestSupport::readFile(logs.filePath(QString::number(i))).constData();
    }

    // The instance acts on every link, each once.
    const QString instanceLog = logs.filePath(QString::number(std::distance(launches.begin(), instance)));
    QStringList opened;
    const bool allOpened = TestSupport::waitUntil(
        [&] {
            opened.clear();
            for (const QByteArray& line : TestSupport::readFile(instanceLog).split('\n')) {
                const qsizetype at = line.indexOf("opening vantle://no-such-route/");
                if (at >= 0)
                    opened << QString::fromUtf8(line.mid(at + 8)).trimmed();
            }
            return opened.size() >= count;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(allOpened) << opened.size() << " of " << count << " opened";
    QSet<QString> expected;
    for (int i = 0; i < count; ++i)
        expected << link(i);
    EXPECT_EQ(QSet<QString>(opened.begin(), opened.end()), expected);
    EXPECT_EQ(opened.size(), count);
}
