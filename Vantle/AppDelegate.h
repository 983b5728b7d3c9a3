#pragma once

#include "KivKit/Hotkeys/HotkeyAction.h"
#include "KivKit/Shot/CaptureEnums.h"
#include "KivKit/Shot/Shot.h"
#include "Vantle/ShellServices.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class ActivationPolicy;
class AfterCaptureAction;
class QSessionManager;
class SingleInstance;

// The application's own side of the process: the launch sequence that wires every module in its
// fixed order, the intake of files and links (queued until the launch is done), reopen and quit,
// and the dispatch of hotkeys and finished captures. One per process, created by main; lives on
// the main thread.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(ShellServices services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The delegate of this process, or null before main created it or after it is gone.
    static AppDelegate* current();

    // --- State ---
    // The seconds left of a running countdown capture, and whether a capture is in progress.
    std::optional<int> countdown;
    bool busy = false;
    // Set once the program is wired and its hotkeys are registered; before that, files and links
    // queue in pendingOpen, reopen does nothing and quit is immediate.
    bool launched = false;
    QList<QUrl> pendingOpen;
    // Links of launched-time messages still to be handled, one per turn of the event loop.
    QList<QUrl> linksToOpen;
    bool linkTurnQueued = false;
    // Whether the desktop's autostart entry started this process (its marker was in the
    // environment at start-up).
    bool launchedAtLogin() const { return startedAtLogin; }

    ShellServices& services() { return shell; }
    ActivationPolicy& activationPolicy() { return *policy; }

    // --- Launch ---
    // One step of the launch sequence; false stops the sequence after it.
    struct LaunchStep {
        QString name;
        std::function<bool()> run;
    };
    // The steps of the launch sequence in their order, over this delegate's services.
    QList<LaunchStep> launchSteps();
    // Runs the launch sequence once.
    void finishLaunching();
    // Before the event loop runs: docks the tray icon at once when the move offer has nothing to
    // ask, so that the launch goes on past it for sure.
    void dockStatusItemEarly();
    static void runSteps(const QList<LaunchStep>& steps);
    // The deferred warm-ups: the editor and a background text recognition 1.6 s after launch, the
    // text-grab panel 0.8 s later, the shell's views and a memory trim 1.6 s after that.
    void scheduleWarmups();

    // --- Intake ---
    // Files (file URLs) and links opened with the program: after launch the first at once and each
    // further one in a turn of the event loop of its own, else queued until launch.
    void openURLs(const QList<QUrl>& urls);
    // The program was started again with nothing to open: shows Home once launched.
    void reopen();
    // Takes what the single-instance transport has queued (this launch's own arguments) and
    // everything later launches hand over: links and files, or a reopen.
    void receiveFrom(SingleInstance& instance);

    // --- Quit ---
    // Whether the program may end now: before launch at once; afterwards only when no editor
    // cancels, and then once the history has written everything queued.
    bool shouldTerminate();
    // Every quit command goes here: ends the event loop when shouldTerminate agrees.
    void quit();
    // The system ends the program (termination signal, end of the session): no question can be
    // asked, but queued history writes are finished first.
    void terminateNow();
    // The session is ending (logout): editors may still cancel when the session lets us ask;
    // queued history writes are finished either way.
    void commitSessionData(QSessionManager& manager);
    // Finishes the queued history writes once the program was launched (the last thing before
    // the event loop ends, whichever way it was asked to end).
    void finishPendingWrites();

    // --- Dispatch ---
    void runAfterCaptureAction(const ShotPtr& shot, std::optional<ThenAction> then);
    void runHotkeyAction(HotkeyAction action);
    void setCountdown(std::optional<int> seconds);
    void setBusy(bool busy);

    // The application's windows reopen-from-the-taskbar equivalent and launch delays.
    static constexpr double warmupDelaySeconds = 1.6;
    static constexpr double ocrWarmupDelaySeconds = 0.8;
    static constexpr double shellWarmupDelaySeconds = 1.6;
    static constexpr double memoryTrimDelaySeconds = 4.0;
    // The captures the last quit left for the history are filed this long after the launch.
    static constexpr double pendingHistoryDelaySeconds = 2.0;

private:
    void openNow(const QUrl& url);
    void openNextLink();
    void flushHistory();

    ShellServices shell;
    std::unique_ptr<ActivationPolicy> policy;
    std::unique_ptr<AfterCaptureAction> afterCapture;
    bool startedAtLogin = false;
    bool historyFlushed = false;
};
