// The paste follow-up against real windows: another program's window is active when the capture
// starts, Vantle's own window takes the focus meanwhile, and the paste brings the first window
// back and types Ctrl+V into it through XTest. The other program is this test binary started
// again as a small text field (the Target case), which reports what was pasted into it.
#include "KivKit/Screen/ScreenPermission.h"
#include "Platform/SyntheticInput.h"
#include "TestSupport.h"
#include "Vantle/AfterCaptureAction.h"
#include "Vantle/PasteTarget.h"
#include "Vantle/ShellServices.h"
#include "tests/Vantle/support/VantleTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// One binary plays both parts: TargetProcess sets this variable for the child alone, and the
// Target case skips while it is empty, so an ordinary run does not sit through that case's 20
// second wait.
constexpr char targetVariable[] = "VANTLE_TEST_PASTE_TARGET";

// The other program, started by the test below.
class TargetProcess {
public:
    TargetProcess()
    {
        // setProcessEnvironment replaces the child's whole environment, so it starts from a copy
        // of this one; the child needs DISPLAY, for one, to reach the same X server.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(targetVariable), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.setProgram(QCoreApplication::applicationFilePath());
        // Without the filter the child would run the other cases too, and those start children of
        // their own.
        process.setArguments({ QStringLiteral("--gtest_filter=PasteTargetX11Test.Target") });
        process.start();
    }
    ~TargetProcess()
    {
        // Waiting after the kill means the other program has ended once the destructor returns;
        // the last test relies on this to get a remembered window that is gone.
        process.kill();
        process.waitForFinished();
    }
    // Waits (turning this process's event loop) for a line that starts with `prefix`; the rest of it.
    std::optional<QString> waitForLine(const QString& prefix, std::chrono::milliseconds timeout)
    {
        std::optional<QString> found;
        TestSupport::waitUntil([&] {
            // Each line read is used up, and those without the prefix, such as the test
            // framework's own output, are dropped. Callers must therefore ask for lines in the
            // order they are printed. A half-written line stays buffered for a later pass.
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(prefix))
                    found = line.mid(prefix.size());
            }
            return found.has_value();
        }, timeout);
        return found;
    }
    QProcess process;
};

} // namespace

TEST(PasteTargetX11Test, Target)
{
    if (qEnvironmentVariableIsEmpty(targetVariable))
        GTEST_SKIP() << "runs only as the other program of PastesIntoTheWindowTheCaptureStartedFrom";
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("Paste target"));
    field.resize(400, 40);
    field.show();
    field.activateWindow();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return field.windowHandle() && field.windowHandle()->isExposed(); }));
    std::printf("window %llu\n", static_cast<unsigned long long>(field.winId()));
    // Standard output is a pipe here and so fully buffered: unflushed, the line would stay in this
    // process while the parent waits for it.
    std::fflush(stdout);
    // Ends at the first text or after 20 seconds. With no text the line printed is "pasted ",
    // which the parent trims to "pasted"; that no longer matches its prefix, so it counts as no
    // answer.
    TestSupport::waitUntil([&] { return !field.text().isEmpty(); }, std::chrono::milliseconds(20000));
    std::printf("pasted %s\n", field.text().toUtf8().constData());
    std::fflush(stdout);
}

TEST(PasteTargetX11Test, PastesIntoTheWindowTheCaptureStartedFrom)
{
    SyntheticInput& input = SyntheticInput::shared();
    if (!input.isAvailable())
        GTEST_SKIP() << "no XTest on this display";
    TargetProcess target;
    const std::optional<QString> id = target.waitForLine(QStringLiteral("window "), std::chrono::milliseconds(10000));
    ASSERT_TRUE(id) << "the target window did not appear";
    const quint64 targetWindow = id->toULongLong();
    // An exposed window need not be active yet, and remember() is to find this one active.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return input.activeWindow() == targetWindow; }, std::chrono::milliseconds(5000)));

    PasteTarget paste(input);
    paste.remember();
    EXPECT_EQ(paste.window(), targetWindow);

    // Vantle's own window takes the focus (as the capture overlay and its prompts do); it is
    // never taken for the window to paste into.
    QWidget own;
    own.resize(200, 100);
    own.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return own.windowHandle()->isExposed(); }));
    input.activateWindow(own.winId());
    // Without this wait the second remember() could run while the target is still active, and the
    // check after it would prove nothing.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return input.activeWindow() == static_cast<quint64>(own.winId()); }, std::chrono::milliseconds(5000)));
    paste.remember();
    EXPECT_EQ(paste.window(), targetWindow);
    VantleTest::HubSnapshot snapshot;
    // A fixed text takes the place of the image, so what the target reports can be compared
    // exactly.
    Kiv::shared().copy = [](const ShotPtr&) { QGuiApplication::clipboard()->setText(QStringLiteral("pasted by Vantle")); };
    ShellServices services;
    services.reactivatePreviousWindow = [&] { return paste.reactivate(); };
    services.previousWindowIsActive = [&] { return paste.isActive(); };
    services.sendPasteKeys = [&] { paste.sendPaste(); };
    services.canPaste = &ScreenPermission::canPaste;
    AfterCaptureAction action(services);
    action.run(std::make_shared<Shot>(QImage(2, 2, QImage::Format_RGB32)), ThenAction::paste);

    // This process owns the clipboard, so its event loop must turn during the wait to hand the
    // text over when the target pastes.
    const std::optional<QString> pasted = target.waitForLine(QStringLiteral("pasted "), std::chrono::milliseconds(10000));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(*pasted, QStringLiteral("pasted by Vantle"));
    EXPECT_FALSE(VantleTest::currentToast());
}

TEST(PasteTargetX11Test, AWindowThatIsGoneLeavesTheShotOnTheClipboard)
{
    SyntheticInput& input = SyntheticInput::shared();
    if (!input.isAvailable())
        GTEST_SKIP() << "no XTest on this display";
    PasteTarget paste(input);
    {
        // The inner scope ends the other program while `paste` still holds the window it
        // remembered.
        TargetProcess target;
        ASSERT_TRUE(target.waitForLine(QStringLiteral("window "), std::chrono::milliseconds(10000)));
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            paste.remember();
            return paste.window().has_value();
        }, std::chrono::milliseconds(5000)));
    }
    VantleTest::HubSnapshot snapshot;
    int copies = 0, keys = 0;
    Kiv::shared().copy = [&](const ShotPtr&) { ++copies; };
    ShellServices services;
    services.reactivatePreviousWindow = [&] { return paste.reactivate(); };
    services.previousWindowIsActive = [&] { return paste.isActive(); };
    // Counts instead of typing, so no keystroke reaches whatever window is active now.
    services.sendPasteKeys = [&] { ++keys; };
    AfterCaptureAction action(services);
    action.run(std::make_shared<Shot>(QImage(2, 2, QImage::Format_RGB32)), ThenAction::paste);
    // Either outcome ends the wait; the checks below tell which one came.
    TestSupport::waitUntil([&] { return keys > 0 || VantleTest::currentToast().has_value(); });
    ASSERT_TRUE(VantleTest::currentToast().has_value());
    EXPECT_EQ(VantleTest::currentToast()->title, QStringLiteral("Copied. Could not paste into the previous window"));
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(keys, 0);
    // A toast left showing could fail a later check that there is none.
    VantleTest::dismissToast();
}
