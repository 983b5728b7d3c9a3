/*
 * Runs the built program as a child process and lets a test drive it from outside, through links,
 * real key presses and the pointer. AppUnderTest gives the child an environment with a private
 * runtime folder, and later launches made through handOver reuse that folder, so start comes
 * before handOver. The free functions hold no state: each runs xdotool, or a helper process for
 * the clipboard, and reads back what the X server shows. visibleProgramWindows is the base of the
 * overlay, editor and prompt lookups, which sort windows by size or by a caller's test. Waiting is
 * mostly polling through TestSupport::waitUntil.
 */
#include "AppUnderTest.h"

#include "Platform/UserDefaults.h"
#include "TestDesktop.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

#include <signal.h>
#include <sys/prctl.h>

namespace VantleTest {

AppUnderTest::AppUnderTest()
{
    // The XDG base directory rules want the runtime folder open to its owner alone, which is mode
    // 0700.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

AppUnderTest::~AppUnderTest()
{
    // Runs before the members are destroyed, so the program is asked to end while its runtime
    // folder still exists.
    stop();
}

void AppUnderTest::stop()
{
    // Once the process has ended this does nothing, so the destructor may follow a test's own call
    // to stop.
    if (vantle.state() != QProcess::NotRunning) {
        vantle.terminate();
        if (!vantle.waitForFinished(5000))
            vantle.kill();
    }
}

QString AppUnderTest::programPath()
{
    // Taken from the test binary's folder, not the working directory: a test in build/tests looks
    // for build/vantle.
    const QString path
        = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../vantle"));
    // A file that exists but can't be executed counts as not built; start gives up on the empty
    // path.
    return QFileInfo(path).isExecutable() ? path : QString();
}

QProcessEnvironment AppUnderTest::environment(const QProcessEnvironment& extra) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // Extras go in last and so replace inherited values, and even the private runtime folder.
    // handOver passes none, so a runtime folder changed through extras would not reach the second
    // copy.
    for (const QString& key : extra.keys())
        environment.insert(key, extra.value(key));
    return environment;
}

bool AppUnderTest::start(const QStringList& arguments, const QProcessEnvironment& extra)
{
    if (program().isEmpty())
        return false;
    // This has to be written before the launch below. Only absent keys are filled in, so a test
    // that has stored its own value for either one keeps it.
    if (!firstRun) {
        UserDefaults& store = UserDefaults::standard();
        const QString welcomeDone = QStringLiteral("shell.welcomeDone");
        const QString usageCounts = QStringLiteral("privacy.analytics");
        if (!store.contains(welcomeDone))
            store.setBool(welcomeDone, true);
        // Counts declined: no question comes up after the first capture.
        if (!store.contains(usageCounts))
            store.setBool(usageCounts, false);
    }
    vantle.setProcessEnvironment(environment(extra));
    if (logFile.isEmpty()) {
        vantle.setProcessChannelMode(QProcess::ForwardedChannels);
    } else {
        // Both channels share one file: output replaces what an earlier start logged, while errors
        // are opened with Append so that they don't empty it again.
        vantle.setStandardOutputFile(logFile);
        vantle.setStandardErrorFile(logFile, QIODevice::Append);
    }
    // Runs in the child between fork and exec, so it must be set before start and make only simple
    // system calls. The setting survives the exec: the kernel kills the program when the thread
    // that started it dies, even in a crash where no destructor runs.
    vantle.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    vantle.start(program(), arguments);
    // True means only that the process was launched. Its windows may come much later, so callers
    // wait for those themselves.
    return vantle.waitForStarted();
}

bool AppUnderTest::handOver(const QStringList& arguments)
{
    QProcess second;
    // The same runtime folder as the running program's, which is how the second copy finds it.
    second.setProcessEnvironment(environment({}));
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(program(), arguments);
    // The order matters: the exit status and code mean something only after the process has ended.
    // A copy still running after 10 s gives false and is killed as `second` goes out of scope.
    return second.waitForStarted()
        && TestSupport::waitUntil(
            [&] { return second.state() == QProcess::NotRunning; }, std::chrono::milliseconds(10000))
        && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
}

QString loadLink(const QString& file)
{
    QUrl url(QStringLiteral("vantle://load/file"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("path"), file);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

namespace AppUnderTestLocal {

// Runs xdotool to its end (at most 10 s), this process's windows repainting meanwhile.
bool runXdotool(QProcess& process, const QStringList& arguments)
{
    process.start(QStringLiteral("xdotool"), arguments);
    // Polled instead of blocking in waitForFinished, since xdotool may itself be waiting for a
    // window of this process to react, as windowactivate --sync does.
    TestSupport::waitUntil(
        [&] { return process.state() == QProcess::NotRunning; }, std::chrono::milliseconds(10000));
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace AppUnderTestLocal

bool xdotool(const QStringList& arguments)
{
    QProcess process;
    return AppUnderTestLocal::runXdotool(process, arguments);
}

QString xdotoolOutput(const QStringList& arguments)
{
    QProcess process;
    if (!AppUnderTestLocal::runXdotool(process, arguments))
        return {};
    // Trimming drops the final newline, so a printed id can be compared directly with
    // QString::number(id).
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

std::optional<QImage> clipboardImage(std::chrono::milliseconds timeout)
{
    // Read by another process, as a paste into another application would be, and one that can be
    // cut off: a reader stuck on a slow answer must not hold this test past its own time limit.
    const QString peer
        = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("VantleTestPeer"));
    const QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("pasted.png"));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        QProcess reader;
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(peer, { QStringLiteral("paste"), file });
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Each reader gets the time left, but between 1 and 8 s. With a 15 s timeout a stuck first
        // reader is cut off at 8 s, leaving time for another; a reader started with 300 ms left
        // still gets 1 s, so the call can run past its timeout.
        const bool ended = TestSupport::waitUntil([&] { return reader.state() == QProcess::NotRunning; },
            std::clamp(left, std::chrono::milliseconds(1000), std::chrono::milliseconds(8000)));
        if (!ended) {
            reader.kill();
            reader.waitForFinished(1000);
            continue;
        }
        // A clean exit alone isn't enough: the file must also decode to an image, or the loop
        // tries again after a pause.
        if (reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0) {
            const QImage image(file);
            if (!image.isNull())
                return image;
        }
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    }
    return std::nullopt;
}

bool pressHotkeyForOverlay(
    const QString& combination, const std::function<bool(const ProgramWindow&)>& isOverlay)
{
    const auto overlayShown = [&] {
        const QList<ProgramWindow> windows = visibleProgramWindows();
        return std::any_of(windows.begin(), windows.end(), isOverlay);
    };
    bool up = false;
    for (int attempt = 0; attempt < 6 && !up; ++attempt) {
        // Held as people hold a key: the overlay takes the keyboard before the key goes up.
        TestDesktop::holdKeys(combination.split(u'+'));
        // The waits are 2, 4, 6, 8, 10 and 12 s, so a hotkey that never works costs about 42 s
        // before the function returns false.
        up = TestSupport::waitUntil(overlayShown, std::chrono::milliseconds(2000 * (attempt + 1)));
    }
    if (!up)
        return false;
    return TestSupport::waitUntil(
        [&] {
            const QString focus = xdotoolOutput({ QStringLiteral("getwindowfocus") });
            const QList<ProgramWindow> windows = visibleProgramWindows();
            // The focused window must itself pass isOverlay; focus on another window of the
            // program doesn't count.
            return std::any_of(windows.begin(), windows.end(), [&](const ProgramWindow& window) {
                return QString::number(window.id) == focus && isOverlay(window);
            });
        },
        std::chrono::milliseconds(10000));
}

void keysTo(quint64 window, const QString& combination)
{
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window) });
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    xdotool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combination });
}

void holdKeysTo(quint64 window, const QString& combination)
{
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window) });
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    // One xdotool run does the press, the pause and the release, so the hold time doesn't depend
    // on how fast a second process starts.
    xdotool({ QStringLiteral("keydown"), QStringLiteral("--clearmodifiers"), combination,
        QStringLiteral("sleep"), QStringLiteral("0.15"), QStringLiteral("keyup"), combination });
}

void dragPointer(const QPoint& from, const QPoint& via, const QPoint& to)
{
    const auto at = [](const QPoint& p) {
        return QStringList { QString::number(p.x()), QString::number(p.y()) };
    };
    // All steps are chained in a single run, so the button goes up in the same command that
    // pressed it. The stop at `via` gives the target a movement with the button down before the
    // final one.
    xdotool(QStringList { QStringLiteral("mousemove") } + at(from)
        + QStringList { QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove") }
        + at(via) + QStringList { QStringLiteral("mousemove") } + at(to)
        + QStringList { QStringLiteral("mouseup"), QStringLiteral("1") });
}

QString windowName(quint64 window)
{
    return xdotoolOutput({ QStringLiteral("getwindowname"), QString::number(window) });
}

QList<ProgramWindow> visibleProgramWindows()
{
    QSet<quint64> own;
    for (const QWindow* window : QGuiApplication::allWindows()) {
        // winId() would create a native window for a QWindow that has none yet, so those without a
        // handle are passed over.
        if (window->handle())
            own.insert(window->winId());
    }
    QList<ProgramWindow> found;
    QProcess search;
    search.start(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
            QStringLiteral("vantle") });
    search.waitForFinished(10000);
    // Matches "Position: 200,150 (screen: 0)" followed by "Geometry: 900x600" on the next line.
    // The minus signs allow for windows partly off the left or top edge.
    static const QRegularExpression geometry(
        QStringLiteral("Position: (-?\\d+),(-?\\d+).*\\n.*Geometry: (\\d+)x(\\d+)"));
    for (const QByteArray& line : search.readAllStandardOutput().split('\n')) {
        const QByteArray id = line.trimmed();
        if (id.isEmpty() || own.contains(id.toULongLong()))
            continue;
        QProcess query;
        query.start(
            QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), QString::fromLatin1(id) });
        query.waitForFinished(10000);
        const QRegularExpressionMatch match
            = geometry.match(QString::fromLatin1(query.readAllStandardOutput()));
        // A window may close between the search and this query; it then prints no geometry and is
        // skipped.
        if (!match.hasMatch())
            continue;
        // xdotool can print garbage for a window caught while it maps; X's coordinates and sizes
        // fit in 16 bits, so such a read is left out and the next look finds the window.
        int values[4];
        bool sane = true;
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            values[i] = match.captured(i + 1).toInt(&ok);
            sane = sane && ok && std::abs(values[i]) <= 32767;
        }
        if (sane)
            found.append({ id.toULongLong(), QRect(values[0], values[1], values[2], values[3]) });
    }
    return found;
}

std::optional<ProgramWindow> onlyEditorWindow(std::chrono::milliseconds timeout)
{
    std::optional<ProgramWindow> editor;
    TestSupport::waitUntil(
        [&] {
            const QList<ProgramWindow> editors = editorWindows();
            // Two or more editors don't count: the wait goes on until one is left, and the result
            // is empty if that doesn't happen in time.
            if (editors.size() == 1)
                editor = editors.first();
            return editor.has_value();
        },
        timeout);
    return editor;
}

QList<ProgramWindow> editorWindows()
{
    QList<ProgramWindow> found;
    for (const ProgramWindow& window : visibleProgramWindows()) {
        if (window.frame.width() >= 700 && window.frame.height() >= 400)
            found.append(window);
    }
    return found;
}

std::optional<ProgramWindow> promptWindow()
{
    for (const ProgramWindow& window : visibleProgramWindows()) {
        const QSize size = window.frame.size();
        // Width 700 is the dividing line with editorWindows, so no window is both. One of 800 ×
        // 300 is neither.
        if (size.width() >= 150 && size.width() < 700 && size.height() >= 60)
            return window;
    }
    return std::nullopt;
}

bool answerPrompt(const QString& key)
{
    std::optional<ProgramWindow> prompt;
    if (!TestSupport::waitUntil(
            [&] {
                prompt = promptWindow();
                return prompt.has_value();
            },
            std::chrono::milliseconds(10000)))
        return false;
    // The result reports that a prompt came, not that it accepted the key.
    holdKeysTo(prompt->id, key);
    return true;
}

// Accepts the program's "Upload screenshot from link?" question with real key presses: its default
// is the safe Cancel, so the focus moves to the other of its two buttons, which is pressed.
bool acceptLinkQuestion()
{
    QString window;
    if (!TestSupport::waitUntil(
            [&] {
                // With several matches the last id listed is used; with none the text is empty and
                // the wait continues.
                window = xdotoolOutput({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), QStringLiteral("^Vantle$") })
                             .section(QLatin1Char('\n'), -1);
                return !window.isEmpty();
            },
            std::chrono::seconds(20)))
        return false;
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
    xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    // Its default is the safe Cancel: the focus moves to the other of its two buttons first.
    if (!xdotool({ QStringLiteral("key"), QStringLiteral("Tab") }))
        return false;
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    // Space presses the button that has the focus, so it must come after Tab has moved it.
    return xdotool({ QStringLiteral("key"), QStringLiteral("space") });
}

} // namespace VantleTest
