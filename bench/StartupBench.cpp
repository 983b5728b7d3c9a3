// Start-up of the program as a user meets it: from starting the executable until its icon is
// shown in the system tray (embedded and mapped by the tray host), and the memory it keeps once
// it is idle after the start (the delayed warm-ups and the memory trim have run). Needs an X
// display with a tray host (trayer); the program runs against private folders, as a returning
// user's (onboarding done, the usage-count question answered). Side by side with another program:
// VANTLE_BENCH_PEER=/usr/bin/flameshot adds its start as peer_median_ms; "libraries" counts the
// shared libraries mapped when the icon shows. Each round also starts /bin/true and waits for its
// end (true_median_ms): the floor of any start at this moment's load, so that a busy machine reads
// fairly.
//
// Also, in this process, the launch's own lifecycle work when nothing is due: the move offer of a
// program in place, the update checker's start and onboarding's decision. Target: median under 2 ms.
#include "BenchTimes.h"
#include "KivKit/Kiv.h"
#include "KivShell/Onboarding/WelcomeWindowController.h"
#include "KivShell/Updates/UpdateChecker.h"
#include "Platform/UserDefaults.h"
#include "Vantle/Lifecycle/MoveToApplications.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <csignal>
#include <memory>
#include <optional>

namespace {

struct XcbFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, XcbFree>;

class Display {
public:
    Display()
        : connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        pidAtom = atom("_NET_WM_PID");
        trayAtom = atom("_NET_SYSTEM_TRAY_S0");
    }
    ~Display() { xcb_disconnect(connection); }

    bool usable() const { return !xcb_connection_has_error(connection) && pidAtom; }

    bool hasTray() const
    {
        Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, trayAtom), nullptr));
        return owner && owner->owner != XCB_NONE;
    }

    // Whether a window of the process sits mapped inside another window (the tray host's).
    bool trayIconShown(qint64 pid) const { return search(root, pid, false); }

private:
    xcb_atom_t atom(const char* name) const
    {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    std::optional<qint64> windowPid(xcb_window_t window) const
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
            return std::nullopt;
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    }

    bool viewable(xcb_window_t window) const
    {
        Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    bool search(xcb_window_t window, qint64 pid, bool insideAnother) const
    {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i) {
            const xcb_window_t child = children[i];
            if (insideAnother && windowPid(child) == pid && viewable(child))
                return true;
            if (search(child, pid, window != root || insideAnother))
                return true;
        }
        return false;
    }

    xcb_connection_t* connection;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t pidAtom = XCB_NONE;
    xcb_atom_t trayAtom = XCB_NONE;
};

// The program started: this build's, or another one named by VANTLE_BENCH_PROGRAM.
QString programPath()
{
    const QString other = qEnvironmentVariable("VANTLE_BENCH_PROGRAM");
    if (!other.isEmpty())
        return other;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../vantle"));
}

// A peer named by VANTLE_BENCH_PEER starts right after each measured start, in the same folders'
// layout and under the same load, so that the two figures can be compared.
QString peerPath()
{
    return qEnvironmentVariable("VANTLE_BENCH_PEER");
}

// One run of the program in private folders.
class Run {
public:
    explicit Run(const QString& root, const QString& program = programPath())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const auto folder = [&](const char* name, const char* sub) {
            const QString path = root + QLatin1Char('/') + QLatin1String(sub);
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment.insert(QString::fromLatin1(name), path);
        };
        folder("HOME", "home");
        folder("XDG_CONFIG_HOME", "config");
        folder("XDG_DATA_HOME", "data");
        folder("XDG_CACHE_HOME", "cache");
        folder("XDG_RUNTIME_DIR", "runtime");
        // A peer that keeps to one instance per user through a lock in the temporary folder would
        // otherwise find another session's instance there and leave at once, without an icon.
        folder("TMPDIR", "tmp");
        QDir().mkpath(root + QStringLiteral("/config/Vantle"));
        UserDefaults settings(root + QStringLiteral("/config/Vantle/defaults.json"));
        settings.setBool(QStringLiteral("shell.welcomeDone"), true);
        settings.setBool(QStringLiteral("privacy.analytics"), false);
        process.setProcessEnvironment(environment);
        process.setProgram(program);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    ~Run()
    {
        if (process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished();
            }
        }
    }
    // Starts the program; the seconds until its tray icon is shown, or none.
    std::optional<double> startUntilIconShown(const Display& display)
    {
        QElapsedTimer clock;
        clock.start();
        process.start();
        if (!process.waitForStarted(5000))
            return std::nullopt;
        const qint64 pid = process.processId();
        while (clock.elapsed() < 10000) {
            if (display.trayIconShown(pid))
                return static_cast<double>(clock.nsecsElapsed()) / 1e9;
            QThread::usleep(500);
        }
        return std::nullopt;
    }
    // Shared libraries the running program has mapped.
    int mappedLibraries() const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
        if (!maps.open(QIODevice::ReadOnly))
            return 0;
        QSet<QByteArray> libraries;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype path = line.indexOf('/');
            if (path >= 0 && line.indexOf(".so", path) >= 0)
                libraries.insert(line.mid(path));
        }
        return static_cast<int>(libraries.size());
    }
    // Resident memory of the running program, in MB.
    double residentMB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
        return 0;
    }
    QProcess process;
};

bool ready(benchmark::State& state, const Display& display)
{
    if (!QFile::exists(programPath())) {
        state.SkipWithError("build the vantle target first");
        return false;
    }
    if (!display.usable() || !display.hasTray()) {
        state.SkipWithError("needs an X display with a system tray host (for example trayer)");
        return false;
    }
    return true;
}

// Seconds to start /bin/true and see it end.
double processStartFloor()
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    process.waitForFinished(10000);
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

void BM_StartupToTrayIcon(benchmark::State& state)
{
    Display display;
    if (!ready(state, display))
        return;
    QTemporaryDir root;
    QTemporaryDir peerRoot;
    const QString peer = peerPath();
    // The first start creates the settings and history files; the measured starts find them.
    for (const auto& [folder, program] :
        { std::pair { root.path(), programPath() }, { peerRoot.path(), peer } }) {
        if (program.isEmpty())
            continue;
        Run first(folder, program);
        if (!first.startUntilIconShown(display)) {
            state.SkipWithError(("the tray icon of " + program.toStdString() + " did not appear").c_str());
            return;
        }
    }
    std::vector<double> times;
    std::vector<double> peerTimes;
    std::vector<double> floorTimes;
    int libraries = 0;
    int peerLibraries = 0;
    for (auto _ : state) {
        {
            Run run(root.path());
            const std::optional<double> seconds = run.startUntilIconShown(display);
            if (!seconds) {
                state.SkipWithError("the tray icon did not appear");
                return;
            }
            libraries = run.mappedLibraries();
            state.SetIterationTime(*seconds);
            times.push_back(*seconds);
        }
        floorTimes.push_back(processStartFloor());
        if (peer.isEmpty())
            continue;
        Run run(peerRoot.path(), peer);
        const std::optional<double> seconds = run.startUntilIconShown(display);
        if (!seconds) {
            state.SkipWithError("the peer's tray icon did not appear");
            return;
        }
        peerLibraries = run.mappedLibraries();
        peerTimes.push_back(*seconds);
    }
    BenchTimes::report(state, times);
    BenchTimes::report(state, floorTimes, "true_");
    state.counters["libraries"] = libraries;
    if (!peer.isEmpty()) {
        BenchTimes::report(state, peerTimes, "peer_");
        state.counters["peer_libraries"] = peerLibraries;
    }
}
BENCHMARK(BM_StartupToTrayIcon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_IdleMemoryAfterStart(benchmark::State& state)
{
    Display display;
    if (!ready(state, display))
        return;
    QTemporaryDir root;
    double atIcon = 0;
    double idle = 0;
    int idleLibraries = 0;
    for (auto _ : state) {
        Run run(root.path());
        if (!run.startUntilIconShown(display)) {
            state.SkipWithError("the tray icon did not appear");
            return;
        }
        atIcon = run.residentMB();
        // The warm-ups run 1.6 to 3.2 s after launch and the memory trim 4 s after them.
        QThread::msleep(8500);
        idle = run.residentMB();
        idleLibraries = run.mappedLibraries();
    }
    state.counters["rss_at_icon_MB"] = atIcon;
    state.counters["idle_rss_MB"] = idle;
    state.counters["idle_libraries"] = idleLibraries;
}
BENCHMARK(BM_IdleMemoryAfterStart)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LifecycleLaunchWorkWhenNothingIsDue(benchmark::State& state)
{
    QTemporaryDir folder;
    UserDefaults::setStandardFile(folder.filePath(QStringLiteral("defaults.json")));
    UserDefaults store(folder.filePath(QStringLiteral("lifecycle.json")));
    store.setBool(WelcomeWindowController::doneKey, true);
    const QString program = QCoreApplication::applicationFilePath();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The program runs from its build tree: in place, nothing asked.
        MoveToApplications::Services moveServices = MoveToApplications::Services::standard();
        moveServices.defaults = &store;
        moveServices.programFile = [program] { return program; };
        const bool moved = MoveToApplications(moveServices).moveIfNeeded();
        // A feed that is never asked within the run: the start only sets up its ticks.
        UpdateChecker::Services updateServices = UpdateChecker::Services::standard();
        updateServices.defaults = &store;
        updateServices.feed
            = [] { return std::optional<QUrl>(QUrl(QStringLiteral("http://127.0.0.1:9/feed.json"))); };
        UpdateChecker updates(updateServices);
        updates.start();
        // Onboarding was finished and the screen may be read: no window.
        Kiv hub;
        WelcomeWindowController::Services welcomeServices = WelcomeWindowController::Services::standard();
        welcomeServices.defaults = &store;
        welcomeServices.hub = &hub;
        WelcomeWindowController welcome(welcomeServices);
        const bool shown = welcome.showIfNeeded();
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (moved || shown) {
            state.SkipWithError("something was due");
            return;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    BenchTimes::report(state, times);
}
BENCHMARK(BM_LifecycleLaunchWorkWhenNothingIsDue)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

} // namespace
