#pragma once

#include "KivKit/Hotkeys/HotkeyAction.h"
#include "KivKit/Runtime/KitClock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Kiv;
class UserDefaults;
class WelcomeModel;
class WelcomeView;
class QWidget;

// The onboarding window and its rules: whether it shows at launch, the step changes (the window
// stays out of captures on every step but the sample card's), the delayed advances after a first
// capture and a first text grab, the three hub hooks through which the editor, the text grab and
// the capture controller report to it, finishing and closing (with the tray hint), and "Quit &
// reopen". One per process; the window is built by the first show and only hidden when closed.
// Main thread.
class WelcomeWindowController : public QObject {
    Q_OBJECT
public:
    struct Services {
        UserDefaults* defaults = nullptr; // null: the application's store
        KitClock* clock = nullptr; // null: the real clock
        Kiv* hub = nullptr; // where the hooks go; null: the shared hub
        // Whether screen capture is granted, and the shortcut texts (the model's sources).
        std::function<bool()> granted;
        std::function<QString(HotkeyAction)> shortcut;
        // Asks the system for screen capture ("Allow…"); whether it is granted now.
        std::function<bool()> requestScreenCapture;
        // The bubble at the tray icon after the window closes.
        std::function<void(double seconds)> showHint;
        // "Quit & reopen": whether the program may quit now (open editors may keep it), the helper
        // that starts it again once it has ended, the quit itself, and the word that it could not.
        std::function<bool()> mayQuit;
        std::function<bool()> startRelaunch;
        std::function<void()> quit;
        std::function<void()> reportRelaunchFailure;
        // The login item (registers or unregisters it; whether Vantle now starts at login).
        std::function<bool(bool on)> setLaunchAtLogin;
        // The privacy page behind the permission step's footer link; none when the build has none.
        std::function<std::optional<QUrl>()> privacyPage;
        std::function<bool(const QUrl&)> openPage;

        static Services standard();
    };

    static WelcomeWindowController& shared();
    explicit WelcomeWindowController(Services services, QObject* parent = nullptr);
    ~WelcomeWindowController() override;

    // Shows (building when needed) the window at the step, in front.
    void show(int step);
    // The launch decision: the first run opens step 0; a finished onboarding opens step 1 while
    // screen capture is missing, unless the user skipped it; true when it showed the window.
    bool showIfNeeded();
    // Puts the hooks into the hub and observes shortcuts, settings and the quit. Once.
    void installHooks();
    void goToStep(int step);
    // "Get started", and "Skip" on the first step: records completion and closes the window.
    void finish();
    // "Quit & reopen".
    void relaunchApp();
    // After `delay`, moves from `from` to `to`, unless the window closed or the user moved on.
    void scheduleAdvance(int from, int to, double delay);

    // The hooks; true when onboarding took the event.
    bool editorOpened();
    void ocrCompleted(const QString& text);
    bool missingScreenPermission();

    // What the controller calls outside; the program may replace entries before the first show.
    Services& services() { return s; }
    WelcomeModel& model() const { return *welcomeModel; }
    QWidget* window() const;
    WelcomeView* view() const { return welcomeView; }
    bool isShowing() const;
    bool isAdvancePending() const { return advanceWork.isPending(); }
    bool hooksAreInstalled() const { return hooksInstalled; }

    static constexpr double captureAdvanceSeconds = 0.9;
    static constexpr double ocrAdvanceSeconds = 1.3;
    static constexpr double hintSeconds = 5.5;
    static inline const QString doneKey = QStringLiteral("shell.welcomeDone");
    static inline const QString permissionSkippedKey = QStringLiteral("shell.permissionSkipped");
    static inline const QString windowName = QStringLiteral("KivWelcomeWindow");

private:
    void createWindow();
    void windowWillClose();
    void applyAppearance();
    void activate();
    UserDefaults& defaults() const;
    KitClock& clock() const;

    Services s;
    std::unique_ptr<WelcomeModel> welcomeModel;
    QPointer<QWidget> welcomeWindow;
    WelcomeView* welcomeView = nullptr;
    bool hooksInstalled = false;
    bool suppressCloseHint = false;
    KitClock::Task advanceWork;
};
