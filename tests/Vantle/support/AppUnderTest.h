#pragma once

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <optional>

namespace VantleTest {

// The built program, started as a user starts it but with a private runtime folder (so its
// single-instance socket and lock are the test's own), and ended when the object goes, or with the
// test process should that crash (a program left running would confuse the tests after it).
class AppUnderTest {
public:
    AppUnderTest();
    ~AppUnderTest();
    AppUnderTest(const AppUnderTest&) = delete;
    AppUnderTest& operator=(const AppUnderTest&) = delete;

    // The program next to the test programs; empty when it has not been built.
    static QString programPath();
    // Starts this program instead (an installed copy, say).
    void setProgram(const QString& path) { chosenProgram = path; }
    QString program() const { return chosenProgram.isEmpty() ? programPath() : chosenProgram; }

    // Starts as a new user would: onboarding opens and the usage-count question comes after the
    // first capture. Otherwise the profile has been through both (unless the test decided them),
    // so that no first-run window stands in front of what the test drives.
    bool firstRun = false;

    // Sends the output of later starts into the file instead of the test's own.
    void logTo(const QString& file) { logFile = file; }
    // Starts the program with its output on the test's own; false when it could not start.
    bool start(const QStringList& arguments, const QProcessEnvironment& extra = {});
    // Starts a second copy with the arguments, which hands them to the running one and ends;
    // whether it ended within 10 s, with status 0 (the running one took them).
    bool handOver(const QStringList& arguments);
    // Asks the program to end and waits for it (killing it after 5 s).
    void stop();
    QProcess& process() { return vantle; }
    const QProcess& process() const { return vantle; }
    QString runtimePath() const { return runtime.path(); }

private:
    QProcessEnvironment environment(const QProcessEnvironment& extra) const;

    QTemporaryDir runtime;
    QProcess vantle;
    QString logFile;
    QString chosenProgram;
};

// The link that opens the file in the program.
QString loadLink(const QString& file);

// Runs xdotool with the arguments while this process's windows keep repainting; whether it succeeded.
bool xdotool(const QStringList& arguments);
// The same, for what it prints (trimmed; empty when it fails).
QString xdotoolOutput(const QStringList& arguments);

struct ProgramWindow {
    quint64 id = 0;
    QRect frame; // root coordinates
};

// The image on the clipboard once one is there (at most `timeout`).
std::optional<QImage> clipboardImage(std::chrono::milliseconds timeout);

// Presses the global key combination (held for 150 ms, as people press keys) until one of the
// program's windows is an overlay, then waits
// (10 s at the most) until an overlay has the keyboard focus: it is up and takes keys. A press is
// repeated only when no overlay came up (just after launch the program may not hold the key yet),
// after waits that grow with each try, as a press that reaches an open overlay is a key in it.
// Whether an overlay is ready.
bool pressHotkeyForOverlay(
    const QString& combination, const std::function<bool(const ProgramWindow&)>& isOverlay);

// Brings the window forward with the keyboard focus, then presses the key combination in it.
void keysTo(quint64 window, const QString& combination);
// The same with the keys held down for about 150 ms, as a hand presses them.
void holdKeysTo(quint64 window, const QString& combination);
// Presses, drags through `via` and releases button 1 at `to` (root pixels).
void dragPointer(const QPoint& from, const QPoint& via, const QPoint& to);
QString windowName(quint64 window);

// The visible windows of class "vantle", less this process's own (the test programs carry that
// name too).
QList<ProgramWindow> visibleProgramWindows();
// The program's editors: windows of at least 700 × 400 (an editor is never smaller; prompts are).
QList<ProgramWindow> editorWindows();
// The one editor, once there is exactly one (at most `timeout`).
std::optional<ProgramWindow> onlyEditorWindow(std::chrono::milliseconds timeout = std::chrono::seconds(15));
// A prompt of the program: a window of 150 to 700 pixels across and at least 60 high.
std::optional<ProgramWindow> promptWindow();
// Waits up to 10 s for a prompt and presses the key in it (held as a hand holds it); whether one
// came.
bool answerPrompt(const QString& key);

// Accepts the program's "Upload screenshot from link?" (or paste) question with real key presses;
// whether it showed.
bool acceptLinkQuestion();

} // namespace VantleTest
