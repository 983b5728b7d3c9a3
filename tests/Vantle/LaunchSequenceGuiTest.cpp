#include "Vantle/AppDelegate.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/MenuRows/StatusMenuController.h"
#include "KivShell/Support/LaunchAtLogin.h"
#include "KivShell/Support/URLSchemeRouter.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"
#include "Vantle/MainMenu.h"
#include "tests/Vantle/support/VantleTestSupport.h"

#include <QElapsedTimer>
#include <QMenuBar>
#include <QMutex>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QStringList names(const QList<AppDelegate::LaunchStep>& steps)
{
    QStringList list;
    for (const auto& step : steps)
        list << step.name;
    return list;
}

// Wraps every step so that running it writes its name into `log` first.
QList<AppDelegate::LaunchStep> logged(QList<AppDelegate::LaunchStep> steps, QStringList& log)
{
    for (AppDelegate::LaunchStep& step : steps) {
        step.run = [&log, name = step.name, run = step.run] {
            log << name;
            return run();
        };
    }
    return steps;
}

const QStringList everyStep {
    QStringLiteral("moveToApplications"),
    QStringLiteral("declareNotSandboxed"),
    QStringLiteral("wireHub"),
    QStringLiteral("wireControllers"),
    QStringLiteral("installOCRHubHooks"),
    QStringLiteral("installPlus"),
    QStringLiteral("installRecentTextHooks"),
    QStringLiteral("installStatusItem"),
    QStringLiteral("installMainMenu"),
    QStringLiteral("installHotkeys"),
    QStringLiteral("syncLaunchAtLogin"),
    QStringLiteral("startUpdateChecker"),
    QStringLiteral("markLaunched"),
    QStringLiteral("scheduleWarmups"),
    QStringLiteral("recordPendingHistory"),
    QStringLiteral("offerDraftRestore"),
    QStringLiteral("openPending"),
    QStringLiteral("onboarding"),
    QStringLiteral("homeConditions"),
    QStringLiteral("showHome"),
};

} // namespace

// The composition of this build, run step by step: every step runs once in its order and leaves
// the program wired.
TEST(LaunchSequenceGuiTest, RealCompositionWiresEverythingInOrder)
{
    VantleTest::HubSnapshot snapshot;
    AppSettings::shared().setLaunchAtLogin(true); // no autostart entry exists: the launch corrects it
    // A returning user who may capture the screen: onboarding was finished, so the launch goes on
    // to Home.
    UserDefaults::standard().setBool(QStringLiteral("shell.welcomeDone"), true);
    ScreenPermission::setProbe({ [] { return true; }, [] { return true; } });
    AppDelegate delegate(ShellServices::standard());
    QStringList log;
    const QList<AppDelegate::LaunchStep> steps = delegate.launchSteps();
    ASSERT_EQ(names(steps), everyStep);
    AppDelegate::runSteps(logged(steps, log));
    EXPECT_EQ(log, everyStep);
    EXPECT_TRUE(delegate.launched);

    // The hub is the shell's: its toasts reach the toast centre.
    const auto toast = Kiv::shared().toast;
    toast(QStringLiteral("Hello"), std::nullopt, KivMood::ready);
    const auto shown = VantleTest::currentToast();
    ASSERT_TRUE(shown);
    EXPECT_DOUBLE_EQ(shown->duration, 1.5);
    VantleTest::dismissToast();

    // Hotkeys reach the delegate.
    QStringList calls;
    VantleTest::recordHubCalls(calls);
    const auto handler = HotkeyCenter::shared().handler;
    ASSERT_TRUE(handler);
    handler(HotkeyAction::search);
    EXPECT_EQ(calls, QStringList { QStringLiteral("showSearch") });

    // A finished capture reaches the after-capture action.
    calls.clear();
    AppSettings::shared().setAfterCapture(AfterCapture::thumbnail);
    const auto finished = Kiv::shared().captureFinished;
    finished(std::make_shared<Shot>(QImage(2, 2, QImage::Format_RGB32)), std::nullopt);
    EXPECT_EQ(calls, QStringList { QStringLiteral("showThumbnail") });
    AppSettings::shared().setAfterCapture(AfterCapture::editor);

    // The tray icon is installed with its menu (which the vantle://show route opens), the login
    // setting mirrors the (missing) autostart entry, and a titled window carries the main menu
    // once shown.
    EXPECT_NE(StatusMenuController::shared().item(), nullptr);
    EXPECT_NE(StatusMenuController::shared().menu(), nullptr);
    EXPECT_TRUE(URLSchemeRouter::windows().openStatusMenu);
    EXPECT_FALSE(AppSettings::shared().launchAtLogin());
    QWidget window;
    window.setLayout(new QVBoxLayout);
    window.show();
    EXPECT_NE(window.findChild<QMenuBar*>(), nullptr);
    ScreenPermission::resetProbe();
}

namespace {

struct Scenario {
    const char* name;
    bool move = false;
    QList<QUrl> pending;
    bool onboarding = false;
    bool homeSetting = true;
    bool atLogin = false;
    bool drafts = false;
    QStringList expected;
    QStringList afterTurn;
};

const QStringList wiredPrefix {
    QStringLiteral("moveToApplications"),
    // The icon goes up as soon as this copy is known to stay, its menu with the status item's step.
    QStringLiteral("dockStatusItem"),
    QStringLiteral("setSandboxed 0"),
    QStringLiteral("installOCRHubHooks"),
    QStringLiteral("installPlus"),
    QStringLiteral("installRecentTextHooks"),
    QStringLiteral("installStatusItem"),
    QStringLiteral("installMainMenu"),
    QStringLiteral("registerHotkeys"),
    QStringLiteral("syncLaunchAtLogin"),
    QStringLiteral("startUpdateChecker"),
    QStringLiteral("hasPendingDrafts"),
};

} // namespace

TEST(LaunchSequenceGuiTest, StopsWhereTheConditionsSay)
{
    const Scenario scenarios[] = {
        { .name = "normal launch shows onboarding's check, then Home",
            .expected = wiredPrefix
                + QStringList { QStringLiteral("showOnboardingIfNeeded"), QStringLiteral("showHomeSetting"),
                    QStringLiteral("showHome") } },
        { .name = "the move ends the launch before anything is wired",
            .move = true,
            .expected = { QStringLiteral("moveToApplications") } },
        { .name = "files and links that came early open, and nothing else shows",
            .pending = { QUrl::fromLocalFile(QStringLiteral("/pics/a.png")),
                QUrl(QStringLiteral("vantle://grab/fullscreen")), QUrl(QStringLiteral("vantle://nothing")),
                QUrl::fromLocalFile(QStringLiteral("/pics/b.vantle")) },
            .expected = wiredPrefix
                + QStringList { QStringLiteral("openFile /pics/a.png"),
                    QStringLiteral("startCapture fullscreen"), QStringLiteral("openFile /pics/b.vantle") } },
        { .name = "onboarding takes precedence over Home",
            .onboarding = true,
            .expected = wiredPrefix + QStringList { QStringLiteral("showOnboardingIfNeeded") } },
        { .name = "Home switched off",
            .homeSetting = false,
            .expected = wiredPrefix
                + QStringList { QStringLiteral("showOnboardingIfNeeded"),
                    QStringLiteral("showHomeSetting") } },
        { .name = "started at login",
            .atLogin = true,
            .expected = wiredPrefix
                + QStringList { QStringLiteral("showOnboardingIfNeeded"),
                    QStringLiteral("showHomeSetting") } },
        { .name = "onboarding still shows at login",
            .onboarding = true,
            .atLogin = true,
            .expected = wiredPrefix + QStringList { QStringLiteral("showOnboardingIfNeeded") } },
        { .name = "drafts are offered on the next turn, after Home",
            .drafts = true,
            .expected = wiredPrefix
                + QStringList { QStringLiteral("showOnboardingIfNeeded"), QStringLiteral("showHomeSetting"),
                    QStringLiteral("showHome") },
            .afterTurn = { QStringLiteral("offerDraftRestore") } },
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        VantleTest::HubSnapshot snapshot;
        QStringList log;
        VantleTest::recordHubCalls(log);
        bool wiredBeforeStatusItem = false;
        bool launchedWhenOpening = false;
        // Files are recorded, not opened in editors; the wiring points the hub at the editor first.
        std::function<void(const QString&)> recordOpen;

        ShellServices s;
        s.moveToApplicationsIfNeeded = [&] {
            log << QStringLiteral("moveToApplications");
            return scenario.move;
        };
        s.dockStatusItem = [&] { log << QStringLiteral("dockStatusItem"); };
        s.setSandboxed = [&](bool sandboxed) { log << QStringLiteral("setSandboxed %1").arg(sandboxed); };
        s.installOCRHubHooks = [&] {
            log << QStringLiteral("installOCRHubHooks");
            Kiv::shared().openFile = [&](const QString& file) {
                if (recordOpen)
                    recordOpen(file);
            };
            // The wiring points the hub's capture at the real controller; a link that opens after
            // the launch sequence is recorded instead of capturing the test machine's screen.
            Kiv::shared().startCapture = [&](CaptureMode mode, std::optional<ThenAction>) {
                log << QStringLiteral("startCapture ") + rawValue(mode);
            };
        };
        s.installPlus = [&] { log << QStringLiteral("installPlus"); };
        s.installRecentTextHooks = [&] { log << QStringLiteral("installRecentTextHooks"); };
        s.installStatusItem = [&] {
            log << QStringLiteral("installStatusItem");
            // The hub's toast is the shell's by now (the recorder's would have logged a line).
            const qsizetype before = log.size();
            const auto toast = Kiv::shared().toast;
            toast(QStringLiteral("probe"), std::nullopt, KivMood::ready);
            wiredBeforeStatusItem = log.size() == before;
        };
        s.installMainMenu = [&] { log << QStringLiteral("installMainMenu"); };
        s.registerHotkeys = [&] { log << QStringLiteral("registerHotkeys"); };
        s.syncLaunchAtLogin = [&] { log << QStringLiteral("syncLaunchAtLogin"); };
        s.startUpdateChecker = [&] { log << QStringLiteral("startUpdateChecker"); };
        s.hasPendingDrafts = [&] {
            log << QStringLiteral("hasPendingDrafts");
            return scenario.drafts;
        };
        s.offerDraftRestore = [&] { log << QStringLiteral("offerDraftRestore"); };
        s.showOnboardingIfNeeded = [&] {
            log << QStringLiteral("showOnboardingIfNeeded");
            return scenario.onboarding;
        };
        s.showHomeSetting = [&] {
            log << QStringLiteral("showHomeSetting");
            return scenario.homeSetting;
        };
        s.showHome = [&](std::optional<QString> tab) {
            log << QStringLiteral("showHome") + tab.value_or(QString());
        };

        if (scenario.atLogin)
            qputenv(LaunchAtLogin::markerVariable, "1");
        AppDelegate delegate(s);
        EXPECT_EQ(delegate.launchedAtLogin(), scenario.atLogin);
        EXPECT_TRUE(qEnvironmentVariableIsEmpty(LaunchAtLogin::markerVariable));
        delegate.openURLs(scenario.pending);
        recordOpen = [&](const QString& file) {
            launchedWhenOpening = delegate.launched;
            log << QStringLiteral("openFile ") + file;
        };
        Kiv::shared().openFile = recordOpen;
        delegate.finishLaunching();
        EXPECT_EQ(log, scenario.expected);
        EXPECT_EQ(delegate.launched, !scenario.move);
        EXPECT_EQ(wiredBeforeStatusItem, !scenario.move);
        if (!scenario.pending.isEmpty()) {
            EXPECT_TRUE(launchedWhenOpening);
            EXPECT_TRUE(delegate.pendingOpen.isEmpty());
        }
        log.clear();
        TestSupport::drainMainQueue();
        EXPECT_EQ(log, scenario.afterTurn);
        VantleTest::dismissToast();
    }
}

// Before the event loop the icon docks only when the move offer has nothing to ask: with the
// question open the icon would already sit in the tray, and a move then ends this copy.
TEST(LaunchSequenceGuiTest, TheIconDocksBeforeTheLoopOnlyWhenTheMoveOfferAsksNothing)
{
    struct Row {
        const char* name;
        std::optional<bool> offerDue; // none: the service is not part of the build
        QStringList expected;
    };
    const Row rows[] = {
        { "nothing to ask", false, { QStringLiteral("moveOfferDue"), QStringLiteral("dockStatusItem") } },
        { "the offer will ask", true, { QStringLiteral("moveOfferDue") } },
        { "no move offer in this build", std::nullopt, { QStringLiteral("dockStatusItem") } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList log;
        ShellServices s;
        if (row.offerDue) {
            s.moveOfferDue = [&log, due = *row.offerDue] {
                log << QStringLiteral("moveOfferDue");
                return due;
            };
        }
        s.dockStatusItem = [&log] { log << QStringLiteral("dockStatusItem"); };
        AppDelegate delegate(s);
        delegate.dockStatusItemEarly();
        EXPECT_EQ(log, row.expected);
        EXPECT_FALSE(delegate.launched);
    }
}

TEST(LaunchSequenceGuiTest, IntakeReopenAndQuitBeforeAndAfterLaunch)
{
    VantleTest::HubSnapshot snapshot;
    QStringList log;
    VantleTest::recordHubCalls(log);
    bool editorsAgree = false;
    ShellServices s;
    s.showHome = [&](std::optional<QString>) { log << QStringLiteral("showHome"); };
    s.confirmQuit = [&] {
        log << QStringLiteral("confirmQuit");
        return editorsAgree;
    };
    s.flushHistory = [&] { log << QStringLiteral("flushHistory"); };
    AppDelegate delegate(s);

    // Starting: everything waits, reopen does nothing, quitting is immediate.
    delegate.openURLs({ QUrl::fromLocalFile(QStringLiteral("/pics/early.png")) });
    delegate.reopen();
    EXPECT_TRUE(delegate.shouldTerminate());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(delegate.pendingOpen.size(), 1);

    delegate.launched = true;
    delegate.pendingOpen.clear();
    // Launched: the first link at once, each further one in a turn of its own, so that other work
    // (drawing, input) runs between them; a later message waits behind them. A file link by
    // itself is a file.
    delegate.openURLs({ QUrl::fromLocalFile(QStringLiteral("/pics/late.png")),
        QUrl(QStringLiteral("vantle://ocr/table")), QUrl::fromLocalFile(QStringLiteral("/pics/third.png")) });
    EXPECT_EQ(log, QStringList { QStringLiteral("openFile /pics/late.png") });
    MainQueue::async([&log] { log << QStringLiteral("another turn"); });
    delegate.openURLs({ QUrl::fromLocalFile(QStringLiteral("/pics/next.png")) });
    TestSupport::drainMainQueue();
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("openFile /pics/late.png"), QStringLiteral("startOCR table"),
            QStringLiteral("another turn"), QStringLiteral("openFile /pics/third.png"),
            QStringLiteral("openFile /pics/next.png") }));
    log.clear();
    delegate.reopen();
    EXPECT_EQ(log, QStringList { QStringLiteral("showHome") });

    // An editor that cancels keeps the program running, and nothing is flushed.
    log.clear();
    EXPECT_FALSE(delegate.shouldTerminate());
    EXPECT_EQ(log, QStringList { QStringLiteral("confirmQuit") });
    log.clear();
    editorsAgree = true;
    EXPECT_TRUE(delegate.shouldTerminate());
    EXPECT_EQ(log, (QStringList { QStringLiteral("confirmQuit"), QStringLiteral("flushHistory") }));

    // The system ending the program asks nothing but still flushes.
    log.clear();
    editorsAgree = false;
    delegate.terminateNow();
    EXPECT_EQ(log, QStringList { QStringLiteral("flushHistory") });
}

TEST(LaunchSequenceGuiTest, WarmupsRunOnTheirSchedule)
{
    AppSettings::shared().setOcrLanguages({ QStringLiteral("en-US") });
    QMutex mutex;
    QList<std::pair<QString, double>> log;
    QElapsedTimer clock;
    const auto note = [&](const QString& what) {
        QMutexLocker lock(&mutex);
        log.append({ what, static_cast<double>(clock.elapsed()) / 1000.0 });
    };
    ShellServices s;
    s.editorWarmup = [&] { note(QStringLiteral("editor")); };
    s.ocrWarmup = [&] { note(QStringLiteral("ocr")); };
    s.shellWarmup = [&] { note(QStringLiteral("shell")); };
    s.scheduleMemoryTrim = [&](double seconds) { note(QStringLiteral("trim %1").arg(seconds)); };
    // The recogniser's warm-up starts the engines the first grab reads with; a recognition of a
    // blank image would start none of them.
    s.recognizerWarmup = [&] { note(QStringLiteral("recognizer")); };
    s.recognizeText = [&](const QImage&, const QStringList&, bool,
                          std::function<void(std::optional<QList<RecognizedLine>>)> done) {
        note(QStringLiteral("recognize"));
        done(QList<RecognizedLine> {});
    };
    AppDelegate delegate(s);
    clock.start();
    delegate.scheduleWarmups();
    TestSupport::waitUntil(
        [&] {
            QMutexLocker lock(&mutex);
            return log.size() == 5;
        },
        std::chrono::milliseconds(5000));
    QMutexLocker lock(&mutex);
    ASSERT_EQ(log.size(), 5);
    const auto at = [&](const QString& what) {
        for (const auto& [name, seconds] : log) {
            if (name == what)
                return seconds;
        }
        ADD_FAILURE() << "not run: " << what.toStdString();
        return -1.0;
    };
    EXPECT_NEAR(at(QStringLiteral("editor")), 1.6, 0.15);
    EXPECT_NEAR(at(QStringLiteral("recognizer")), 1.6, 0.15);
    EXPECT_NEAR(at(QStringLiteral("ocr")), 2.4, 0.15);
    EXPECT_NEAR(at(QStringLiteral("shell")), 3.2, 0.15);
    EXPECT_NEAR(at(QStringLiteral("trim 4")), 3.2, 0.15);
    EXPECT_EQ(log.at(0).first, QStringLiteral("editor"));
    EXPECT_EQ(log.at(4).first, QStringLiteral("trim 4"));
}
