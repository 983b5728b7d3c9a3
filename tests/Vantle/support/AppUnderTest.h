#pragma once

#include <QList>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

namespace VantleTest {

// The built program, started as a user starts it but with a private runtime folder (so its
// single-instance socket and lock are the test's own), and ended when the object goes.
class AppUnderTest {
public:
    AppUnderTest();
    ~AppUnderTest();
    AppUnderTest(const AppUnderTest&) = delete;
    AppUnderTest& operator=(const AppUnderTest&) = delete;

    // The program next to the test programs; empty when it has not been built.
    static QString programPath();

    // Starts the program with its output on the test's own; false when it could not start.
    bool start(const QStringList& arguments, const QProcessEnvironment& extra = {});
    // Asks the program to end and waits for it (killing it after 5 s).
    void stop();
    QProcess& process() { return vantle; }
    QString runtimePath() const { return runtime.path(); }

private:
    QTemporaryDir runtime;
    QProcess vantle;
};

// Runs xdotool with the arguments while this process's windows keep repainting; whether it succeeded.
bool xdotool(const QStringList& arguments);

struct ProgramWindow {
    quint64 id = 0;
    QRect frame; // root coordinates
};

// The visible windows of class "vantle" (the test programs carry that name too: callers leave out
// their own windows by id).
QList<ProgramWindow> visibleProgramWindows();

} // namespace VantleTest
