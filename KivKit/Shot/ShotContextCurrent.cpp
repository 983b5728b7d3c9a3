// ShotContext::current and its helpers: the frontmost application from the window manager, the
// machine from the system's files, the window title from the X server off the main thread.
#include "KivKit/Shot/ShotContext.h"

#include "KivKit/Screen/ScreenPermission.h"
#include "Platform/MachineInfo.h"
#include "Platform/MainQueue.h"
#include "Platform/X11Windows.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QScreen>
#include <QSet>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

// Two reads (the focused window, then its title), each given at most 0.25 s.
constexpr std::chrono::milliseconds titleTimeLimit { 500 };

struct FrontApplication {
    quint64 window = 0;
    std::optional<qint64> pid;
    std::optional<QString> name;
    std::optional<QString> identifier;
    // The program file: the key of the version cache.
    std::optional<QString> location;
};

std::optional<FrontApplication> frontApplication()
{
    const std::optional<quint64> window = X11Windows::activeWindow();
    if (!window)
        return std::nullopt;
    FrontApplication app;
    app.window = *window;
    app.pid = X11Windows::processID(*window);
    if (app.pid)
        app.location = X11Windows::executablePath(*app.pid);
    if (const auto names = X11Windows::windowClass(*window)) {
        if (!names->className.isEmpty())
            app.name = names->className;
        if (!names->instance.isEmpty())
            app.identifier = names->instance;
    }
    if (!app.name && app.pid)
        app.name = X11Windows::processName(*app.pid);
    if (!app.name && app.location)
        app.name = QFileInfo(*app.location).fileName();
    return app;
}

bool isThisApplication(const FrontApplication& app)
{
    return app.pid && *app.pid == QCoreApplication::applicationPid();
}

// Versions of programs by their file, looked up once each. An empty text marks a program whose
// version could not be found.
class VersionCache {
public:
    std::optional<QString> cached(const QString& location)
    {
        QMutexLocker lock(&mutex);
        const auto it = versions.constFind(location);
        if (it == versions.constEnd())
            return std::nullopt;
        return it.value();
    }

    // Looks the version up in the background unless it is known or on its way.
    void fetch(const QString& location)
    {
        {
            QMutexLocker lock(&mutex);
            if (versions.contains(location) || pending.contains(location))
                return;
            pending.insert(location);
        }
        GlobalQueue::async([this, location] {
            const QString version = read(location);
            QMutexLocker lock(&mutex);
            pending.remove(location);
            versions.insert(location, version);
        });
    }

private:
    // The version of the Debian package that installed the program; empty when none did.
    static QString read(const QString& location)
    {
        const auto run = [](const QStringList& arguments) -> std::optional<QString> {
            QProcess process;
            process.start(QStringLiteral("dpkg-query"), arguments);
            // A search reads every package's file list, which can take seconds on a busy machine;
            // one that still runs after that is stopped and waited for, never left behind.
            if (!process.waitForFinished(20000)) {
                process.kill();
                process.waitForFinished(1000);
                return std::nullopt;
            }
            if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
                return std::nullopt;
            return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        };
        QStringList candidates { location };
        // On a merged /usr the package may list the program under /bin.
        if (location.startsWith(QLatin1String("/usr/")))
            candidates.append(location.mid(4));
        for (const QString& path : candidates) {
            const std::optional<QString> owner = run({ QStringLiteral("--search"), path });
            if (!owner)
                continue;
            // "package[:arch]: /path"; diversions and several owners take the first package.
            const QString package = owner->section(u':', 0, 0).section(u',', 0, 0).trimmed();
            if (package.isEmpty() || package.contains(u' '))
                continue;
            if (const auto version
                = run({ QStringLiteral("--show"), QStringLiteral("--showformat=${Version}"), package }))
                return *version;
        }
        return QString();
    }

    QMutex mutex;
    QHash<QString, QString> versions;
    QSet<QString> pending;
};

VersionCache& versionCache()
{
    static VersionCache cache;
    return cache;
}

} // namespace

std::optional<QString> ShotContext::currentScreenResolution()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const double scale = screen->devicePixelRatio();
    const auto width = static_cast<long long>(screen->geometry().width() * scale);
    const auto height = static_cast<long long>(screen->geometry().height() * scale);
    return QStringLiteral("%1×%2").arg(width).arg(height);
}

ShotContext ShotContext::current()
{
    ShotContext context;
    if (const std::optional<FrontApplication> app = frontApplication(); app && !isThisApplication(*app)) {
        context.appName = app->name;
        context.bundleID = app->identifier;
        if (app->location) {
            // Finding a version means asking the package database, which takes far too long for
            // the capture path: a version not known yet is looked up for the next capture.
            const std::optional<QString> version = versionCache().cached(*app->location);
            if (!version)
                versionCache().fetch(*app->location);
            else if (!version->isEmpty())
                context.appVersion = version;
        }
        // A window that does not say which process it is (many older X programs) is never found
        // by the later lookup of the process's window: its title is read now, from the window.
        if (!app->pid && ScreenPermission::isAccessibilityTrusted()) {
            if (const std::optional<QString> title = X11Windows::title(app->window);
                title && !title->isEmpty())
                context.windowTitle = title;
        }
    }
    context.osVersion = MachineInfo::osVersion();
    context.machineModel = MachineInfo::machineModel();
    context.screenResolution = currentScreenResolution();
    return context;
}

void ShotContext::prefetchAppVersion()
{
    // Our own windows come forward whenever an editor or a prompt opens; a context never names
    // this program, and the package search for a program no package installed reads every file
    // list there is, on the cores the window's first paint needs.
    const std::optional<FrontApplication> app = frontApplication();
    if (app && app->location && !isThisApplication(*app))
        versionCache().fetch(*app->location);
}

void ShotContext::fetchWindowTitle(qint64 pid, std::function<void(std::optional<QString>)> completion)
{
    if (!ScreenPermission::isAccessibilityTrusted()) {
        completion(std::nullopt);
        return;
    }
    // Whichever comes first, the title or the time limit, is delivered; the other is dropped.
    struct Delivery {
        std::atomic<bool> done { false };
        std::function<void(std::optional<QString>)> completion;
    };
    auto delivery = std::make_shared<Delivery>();
    delivery->completion = std::move(completion);
    const auto deliver = [](const std::shared_ptr<Delivery>& once, std::optional<QString> title) {
        if (!once->done.exchange(true))
            once->completion(std::move(title));
    };
    MainQueue::after(titleTimeLimit, [delivery, deliver] { deliver(delivery, std::nullopt); });
    GlobalQueue::async([pid, delivery, deliver] {
        std::optional<QString> title;
        if (const std::optional<quint64> window = X11Windows::focusedWindow(pid))
            title = X11Windows::title(*window);
        MainQueue::async([delivery, deliver, title] { deliver(delivery, title); });
    });
}
