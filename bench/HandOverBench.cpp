// A second launch handing a vantle:// link to the running instance: from starting the executable
// until it has ended, the instance having taken the link. This is what a launcher, a browser or a
// script pays for every link. The running instance is this process (the same transport as the
// program's), answering from its event loop. Two programs hand over: the `vantle` command (libc
// alone) and the full program vantle-app started directly, which loads every library first. Needs
// the built programs (../vantle and ../vantle-app beside bench/); no display is needed, since a
// later launch hands over before it looks for one.
#include "Platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

void handOver(benchmark::State& state, const char* name)
{
    const QString program = QDir(QCoreApplication::applicationDirPath())
                                .absoluteFilePath(QStringLiteral("../") + QLatin1String(name));
    if (!QFileInfo(program).isExecutable()) {
        state.SkipWithError("build the vantle and vantle-app targets first");
        return;
    }
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SingleInstance instance(runtime.filePath(QStringLiteral("vantle.socket")));
    if (instance.start({}) != SingleInstance::Role::primary) {
        state.SkipWithError("could not become the instance");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    std::vector<double> times;
    int taken = 0;
    QObject::connect(
        &instance, &SingleInstance::received, [&] { taken += int(instance.takePending().size()); });
    for (auto _ : state) {
        const int before = taken;
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        process.start(program, { QStringLiteral("vantle://grab/area?then=copy") });
        while (process.state() != QProcess::NotRunning || taken == before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (clock.elapsed() > 10000) {
                state.SkipWithError("the link was not handed over");
                return;
            }
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (process.exitCode() != 0) {
            state.SkipWithError("the later launch failed");
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2] * 1000.0;
}

void handOverByCommand(benchmark::State& state)
{
    handOver(state, "vantle");
}

void handOverByFullProgram(benchmark::State& state)
{
    handOver(state, "vantle-app");
}

// What starting any process and waiting for its end costs on this machine at this moment
// (/bin/true): the floor under the hand-over, reported beside it so a loaded machine reads fairly.
void processStartFloor(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess process;
        process.start(QStringLiteral("/bin/true"), {});
        process.waitForFinished(10000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2] * 1000.0;
}

} // namespace

// Interleaved in one run, so both see the same load.
BENCHMARK(processStartFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(handOverByCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(handOverByFullProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(processStartFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
