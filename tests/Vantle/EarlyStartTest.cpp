// The program's start before any GUI object: without an X server it says so in the user's
// language (on standard error and as a desktop notification) and ends; a later launch hands its
// links over without any display; the running instance clears old private temporary files.
#include "Vantle/EarlyStart.h"
#include "Platform/SingleInstance.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

// A stand-in for the desktop's notification service on the session bus.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList bodies;

public slots:
    uint Notify(const QString&, uint, const QString&, const QString&, const QString& body, const QStringList&,
        const QVariantMap&, int)
    {
        bodies << body;
        return uint(bodies.size());
    }
};

struct LaunchResult {
    int status = -1;
    QString errors;
};

class EarlyStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(program()).isExecutable()) << "build the vantle target first";
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    }

    static QString program()
    {
        return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../vantle"));
    }

    // The program as a Wayland session without X11 access starts it.
    LaunchResult launch(const QStringList& arguments, const QString& language = QStringLiteral("en_US.UTF-8"))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("LANGUAGE"));
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        environment.insert(QStringLiteral("LANG"), language);
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program(), arguments);
        EXPECT_TRUE(process.waitForStarted());
        // A running instance or the notification service answers from this event loop.
        TestSupport::waitUntil(
            [&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(15));
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromLocal8Bit(process.readAllStandardError()) };
    }

    QString socketPath() const { return runtime.filePath(QStringLiteral("vantle.socket")); }

    QTemporaryDir runtime;
    QTemporaryDir home;
};

TEST_F(EarlyStartTest, WithoutAnXServerItSaysWhyInTheUsersLanguageAndEnds)
{
    NotificationService service;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool haveBus = bus.isConnected()
        && bus.registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportAllSlots)
        && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));

    struct Row {
        const char* locale;
        AppLanguage language;
    };
    const Row rows[] = { { "en_US.UTF-8", AppLanguage::en }, { "vi_VN.UTF-8", AppLanguage::vi } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        service.bodies.clear();
        const LaunchResult run = launch({}, QString::fromLatin1(row.locale));
        EXPECT_EQ(run.status, EarlyStart::exitNoDisplay);
        const QString text = EarlyStart::noDisplayText(row.language);
        EXPECT_EQ(run.errors.trimmed(), text);
        EXPECT_FALSE(run.errors.contains(QStringLiteral("plugin"), Qt::CaseInsensitive));
        if (haveBus) {
            // The notification may still be on the bus when the process has ended. Other tests of
            // this program start it without a display too and their notifications reach this
            // service as well, so look for this run's text among what arrived.
            EXPECT_TRUE(TestSupport::waitUntil(
                [&] { return service.bodies.contains(text); }, std::chrono::seconds(5)))
                << service.bodies.join(QLatin1Char('\n')).toStdString();
        }
    }
    EXPECT_NE(EarlyStart::noDisplayText(AppLanguage::en), EarlyStart::noDisplayText(AppLanguage::vi));

    if (haveBus) {
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
}

TEST_F(EarlyStartTest, LaterLaunchHandsOverWithoutAnyDisplay)
{
    SingleInstance instance(socketPath());
    ASSERT_EQ(instance.start({}), SingleInstance::Role::primary);
    const LaunchResult run = launch({ QStringLiteral("vantle://grab/area?then=copy") });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, QString());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return instance.hasPending(); }));
    EXPECT_EQ(instance.takePending(), QList<QUrl> { QUrl(QStringLiteral("vantle://grab/area?then=copy")) });

    // Too much to take: the launch says so and ends with its own status.
    QStringList huge;
    for (int i = 0; i < 9; ++i)
        huge << QStringLiteral("vantle://search?q=") + QString(127 * 1024, QLatin1Char('a' + i));
    const LaunchResult refused = launch(huge);
    EXPECT_EQ(refused.status, EarlyStart::exitNotHandedOver);
    EXPECT_EQ(refused.errors.trimmed(),
        EarlyStart::notHandedOverText(SingleInstance::Failure::tooLarge, AppLanguage::en));
    EXPECT_FALSE(instance.hasPending());
}

TEST_F(EarlyStartTest, AStoppedInstanceIsExplainedAfterOneWait)
{
    // The running instance takes the connection but never answers (its event loop does not turn
    // while the launch runs): the launcher waits its 5 s, the full program looks once more,
    // briefly, and the user is told.
    SingleInstance instance(socketPath());
    ASSERT_EQ(instance.start({}), SingleInstance::Role::primary);
    // It has started (its event loop turned once): a launch waits longer only for one that is
    // still starting.
    TestSupport::drainMainQueue();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.remove(QStringLiteral("LC_ALL"));
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer elapsed;
    elapsed.start();
    process.start(program(), { QStringLiteral("vantle://grab/area") });
    ASSERT_TRUE(process.waitForFinished(30000));
    const qint64 waited = elapsed.elapsed();
    EXPECT_EQ(process.exitCode(), EarlyStart::exitNotHandedOver);
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()).trimmed(),
        EarlyStart::notHandedOverText(SingleInstance::Failure::noAnswer, AppLanguage::en));
    // Two full waits take 10 s and more; one wait, a brief look and the program's start on a
    // loaded machine stay under that.
    EXPECT_LT(waited, 10000) << "the launch waited " << waited << " ms before it explained";
    EXPECT_GE(waited, 5000);
    EXPECT_FALSE(instance.hasPending());
}

TEST_F(EarlyStartTest, RunningInstanceClearsOldPrivateTemporaryFiles)
{
    const QString tmp = home.filePath(QStringLiteral("cache/Vantle/tmp"));
    TestSupport::writeFile(tmp + QStringLiteral("/Shot 2026-01-01 10.00.00.png"), "old");
    TestSupport::writeFile(tmp + QStringLiteral("/Vantle-staging/part"), "old");
    TestSupport::writeFile(tmp + QStringLiteral("/Shot 2026-01-02 10.00.00.png"), "new");
    const auto age = [](const QString& path, int hours) {
        const time_t when = time(nullptr) - time_t(hours) * 3600;
        const utimbuf times { when, when };
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    };
    age(tmp + QStringLiteral("/Shot 2026-01-01 10.00.00.png"), 25);
    age(tmp + QStringLiteral("/Vantle-staging"), 48);
    age(tmp + QStringLiteral("/Shot 2026-01-02 10.00.00.png"), 2);

    // The program becomes the instance, sweeps, and then ends for want of an X server.
    EXPECT_EQ(launch({}).status, EarlyStart::exitNoDisplay);
    EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("Shot 2026-01-02 10.00.00.png") });
}

} // namespace

#include "EarlyStartTest.moc"
