#pragma once

#include "KivShell/Settings/SettingsModel.h"
#include "KivShell/Support/ProductLinks.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppSettings;
class SettingsWindow;
class UpdateChecker;
class QWidget;

// Owns the one settings window of the process and the page it shows. Everything that opens the
// settings goes through show(); the window is built on the first call, then only hidden when
// closed, so the page chosen last comes back within the process. Main thread.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    // What showing the window asks of the rest of the program.
    struct Environment {
        // Whether the desktop starts Vantle at login now (the truth "general.launchAtLogin"
        // mirrors); empty: no check.
        std::function<bool()> loginItemEnabled;
        // Where "general.launchAtLogin" is kept; null: AppSettings::shared().
        AppSettings* settings = nullptr;
        // Asks the update checker for a check when the last one is older than the interval (s);
        // empty while this build has no update checker.
        std::function<void(double interval)> checkUpdatesIfDue;
        // Onboarding from its first step; empty while this build has none.
        std::function<void()> showTour;
        // Tests the upload settings with a signed request; the completion hears none on success or
        // the reason, on the main thread. Empty while this build cannot upload.
        using TestDone = std::function<void(std::optional<QString> error)>;
        std::function<void(TestDone)> testUploadConnection;
        // The product's pages and the maker's address; none: the ones this build names.
        std::optional<ProductLinks> links;
        // The update checker the pages show and ask; null: the shared one.
        UpdateChecker* updates = nullptr;
    };

    // The process's controller, over the desktop's autostart entry and AppSettings::shared();
    // created on first use. The program fills its checkUpdatesIfDue.
    static SettingsWindowController& shared();

    explicit SettingsWindowController(Environment environment, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // Opens the window at the named page (a page's stored value or another name it is known by,
    // see SettingsTabs::parse), or at the page chosen last when the name means none; brings the
    // login setting in line with the desktop, asks for a due update check, and raises the window.
    void show(const std::optional<QString>& tab = std::nullopt);

    SettingsModel& model() { return pageModel; }
    // The window; null until the first show().
    SettingsWindow* window() const;
    Environment& environment() { return env; }

    // The window's title in the current interface language.
    static QString windowTitle();
    // Builds a window's content once off screen and throws it away, so that the first opening
    // does not pay for the first layout.
    static void prewarm();

    static constexpr double updateCheckInterval = 21600;
    static inline const QString frameName = QStringLiteral("KivShellSettings2");

private:
    void syncLaunchAtLogin();

    Environment env;
    SettingsModel pageModel;
    QPointer<SettingsWindow> settingsWindow;
};
