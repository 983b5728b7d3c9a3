// The whole user path of a full-screen shot saved to a file, against what users would pick
// instead: the real program, "After capture" set to save, a real Super+5 press (XTest) until a
// complete PNG is in the save folder; and scrot writing the same screen in the same run. Screens:
// a UI-like and a photo-like picture shown full screen by this process. Needs an X server in
// DISPLAY with a 1920 × 1080 or a 3840 × 2160 screen, the built program (../vantle beside
// bench/) and scrot.
#include "BenchImages.h"
#include "Platform/SyntheticInput.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

QImage screenImage(bool photo, QSize size)
{
    if (photo)
        return BenchImages::photoLike(size.width(), size.height(), 99);
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF5, 0xF7));
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width(), 56, QColor(0x2B, 0x3A, 0x67));
    painter.fillRect(0, 56, 280, size.height(), QColor(0xE3, 0xE6, 0xEC));
    painter.setPen(QColor(0x1C, 0x22, 0x38));
    painter.setFont(QFont(QStringLiteral("Inter"), 10));
    for (int y = 90; y < size.height() - 20; y += 24) {
        painter.drawText(20, y, QStringLiteral("Item %1").arg(y / 24));
        painter.drawText(320, y,
            QStringLiteral(
                "The quick brown fox jumps over the lazy dog — %1 lines of readable text on a screen")
                .arg(y));
    }
    return image;
}

// The picture the shots are taken of, full screen, drawn by this process (another program to Vantle).
class Scene : public QWidget {
public:
    // `onTop`: above every other window; else below them all, and the program's windows cover part of it.
    void show(bool photo, bool onTop = true)
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        picture = screenImage(photo, screen->size());
        hide();
        // Below every other window otherwise: the window manager maps a window opened from the
        // background (Home, from a second launch) under the focused one.
        setWindowFlags(
            Qt::FramelessWindowHint | (onTop ? Qt::WindowStaysOnTopHint : Qt::WindowStaysOnBottomHint));
        setGeometry(screen->geometry());
        QWidget::show();
        raise();
        repaint();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture); }

private:
    QImage picture;
};

Scene& scene()
{
    static Scene* shown = new Scene;
    return *shown;
}

// Whether the file is a whole PNG: it ends with the IEND chunk.
bool isCompletePng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 20)
        return false;
    file.seek(file.size() - 12);
    return file.read(12) == QByteArray("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
}

// The program running on its own folders, saving every capture.
class RunningApp {
public:
    bool start()
    {
        const QString program
            = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../vantle"));
        if (!QFileInfo(program).isExecutable())
            return false;
        shots = home.filePath(QStringLiteral("Shots"));
        QDir().mkpath(shots);
        QDir().mkpath(home.filePath(QStringLiteral("xdg_config_home/Vantle")));
        UserDefaults settings(home.filePath(QStringLiteral("xdg_config_home/Vantle/defaults.json")));
        settings.setString(QStringLiteral("general.afterCapture"), QStringLiteral("save"));
        settings.setString(QStringLiteral("save.folder"), shots);
        settings.setString(QStringLiteral("save.format"), QStringLiteral("png"));
        settings.setBool(QStringLiteral("general.showHome"), false);
        settings.setBool(QStringLiteral("general.shutterSound"), false);
        // A returning user: no onboarding window, no usage-count question after the first shot.
        settings.setBool(QStringLiteral("shell.welcomeDone"), true);
        settings.setBool(QStringLiteral("privacy.analytics"), false);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Each folder is named after its variable: "home", "xdg_config_home", …
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" }) {
            const QString folder = home.filePath(QString::fromLatin1(name).toLower());
            QDir().mkpath(folder);
            environment.insert(QString::fromLatin1(name), folder);
        }
        const QString runtime = home.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_PICTURES_DIR"), shots);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, {});
        if (!process.waitForStarted())
            return false;
        // Ready once a press gives a file: the hotkeys are registered and the capture path warm.
        for (int attempt = 0; attempt < 20; ++attempt) {
            wait(500);
            if (shoot(2000) > 0) {
                wait(3000); // past the warm-ups and the memory trim of the first shot
                return true;
            }
        }
        return false;
    }

    ~RunningApp()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }

    // Seconds from the press to a complete file; -1 when none came within `timeoutMs`.
    double shoot(int timeoutMs)
    {
        for (const QString& name : QDir(shots).entryList(QDir::Files))
            QFile::remove(shots + QLatin1Char('/') + name);
        QElapsedTimer clock;
        clock.start();
        SyntheticInput::shared().pressKey(23, Qt::MetaModifier); // Super+5
        while (clock.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const QStringList files = QDir(shots).entryList({ QStringLiteral("*.png") }, QDir::Files);
            if (!files.isEmpty() && isCompletePng(shots + QLatin1Char('/') + files.first()))
                return double(clock.nsecsElapsed()) / 1e9;
            QThread::usleep(500);
        }
        return -1;
    }

    // Hands a vantle:// link (none: a launch again) to the running program, which opens a window
    // of ours, and lets it settle.
    bool open(const QString& link)
    {
        QProcess launch;
        launch.setProcessEnvironment(process.processEnvironment());
        // No link: the launch of a running program, which shows Home.
        launch.start(process.program(), link.isEmpty() ? QStringList {} : QStringList { link });
        if (!launch.waitForFinished(10000) || launch.exitCode() != 0)
            return false;
        wait(2000);
        return true;
    }

    static void wait(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

private:
    QTemporaryDir home;
    QString shots;
    QProcess process;
};

RunningApp* app()
{
    static std::unique_ptr<RunningApp> running = [] {
        auto made = std::make_unique<RunningApp>();
        return made->start() ? std::move(made) : nullptr;
    }();
    return running.get();
}

bool screenFits(benchmark::State& state)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || (screen->size() != QSize(1920, 1080) && screen->size() != QSize(3840, 2160))) {
        state.SkipWithError("needs a 1920x1080 or 3840x2160 X screen");
        return false;
    }
    return true;
}

void report(benchmark::State& state, std::vector<double>& times)
{
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2] * 1000.0;
    state.counters["min_ms"] = times.empty() ? 0 : times.front() * 1000.0;
    const QSize size = QGuiApplication::primaryScreen()->size();
    const char* const windows[] = { "", " with Settings open", " with Settings and Home open" };
    state.SetLabel(QStringLiteral("%1 %2x%3%4")
                       .arg(QLatin1String(state.range(0) ? "photo" : "ui"))
                       .arg(size.width())
                       .arg(size.height())
                       .arg(QLatin1String(windows[std::clamp<int64_t>(state.range(1), 0, 2)]))
                       .toStdString());
}

void vantleHotkeyToFile(benchmark::State& state)
{
    if (!screenFits(state))
        return;
    scene().show(state.range(0) != 0, state.range(1) == 0);
    RunningApp* running = app();
    if (!running) {
        state.SkipWithError("the program did not start or never saved a shot");
        return;
    }
    // range(1): a window of ours stays open meanwhile, 1 Settings, 2 Settings and Home (a window
    // of ours on screen must cost the shot nothing).
    // Opened again on every row: the scene shown anew for the row went above the windows of the
    // rows before.
    if (state.range(1) >= 1 && !running->open(QStringLiteral("vantle://settings"))) {
        state.SkipWithError("Settings did not open");
        return;
    }
    if (state.range(1) >= 2 && !running->open(QString())) {
        state.SkipWithError("Home did not open");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = running->shoot(10000);
        if (seconds < 0) {
            state.SkipWithError("no file after the hotkey");
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
        RunningApp::wait(1200); // let the history row, the toast and the memory trim pass
    }
    report(state, times);
}

void scrotToFile(benchmark::State& state)
{
    if (!screenFits(state))
        return;
    const QString scrot = QStandardPaths::findExecutable(QStringLiteral("scrot"));
    if (scrot.isEmpty()) {
        state.SkipWithError("scrot is not installed");
        return;
    }
    scene().show(state.range(0) != 0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    std::vector<double> times;
    for (auto _ : state) {
        QFile::remove(path);
        QElapsedTimer clock;
        clock.start();
        QProcess process;
        process.start(scrot, { QStringLiteral("--overwrite"), path });
        process.waitForFinished(10000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (!isCompletePng(path)) {
            state.SkipWithError("scrot wrote no file");
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    report(state, times);
}

} // namespace

// Same screen, same run: scrot and Vantle alternate on each picture.
BENCHMARK(scrotToFile)->Args({ 0, 0 })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(vantleHotkeyToFile)->Args({ 0, 0 })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(scrotToFile)->Args({ 1, 0 })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(vantleHotkeyToFile)->Args({ 1, 0 })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
// Last: the windows opened here stay open.
BENCHMARK(vantleHotkeyToFile)->Args({ 0, 1 })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(vantleHotkeyToFile)->Args({ 0, 2 })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
