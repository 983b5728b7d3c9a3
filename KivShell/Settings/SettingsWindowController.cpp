/*
 * Opens the settings window and holds what outlasts a single opening: the model with the chosen
 * page, and the environment. show() sets the page, builds the window if there is none, settles the
 * login setting and asks for an update check before it presents the window.
 */
#include "KivShell/Settings/SettingsWindowController.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Settings/SettingsWindow.h"
#include "KivShell/Support/LaunchAtLogin.h"
#include "Platform/NotificationCenter.h"

SettingsWindowController& SettingsWindowController::shared()
{
    // Never deleted, so no widget is torn down during static destruction, after the application
    // object has gone.
    static auto* controller = new SettingsWindowController(
        Environment { &LaunchAtLogin::isEnabled, nullptr, {}, {}, {}, {}, {} });
    return *controller;
}

SettingsWindowController::SettingsWindowController(Environment environment, QObject* parent)
    : QObject(parent)
    , env(std::move(environment))
{
    NotificationCenter::defaultCenter().observe(KivLanguageDidChange, this, [this](const QVariant&) {
        if (settingsWindow)
            settingsWindow->setWindowTitle(windowTitle());
    });
}

SettingsWindowController::~SettingsWindowController()
{
    // The window has no parent, so it is deleted here, while pageModel, to which it holds a
    // reference, still exists.
    delete settingsWindow.data();
}

SettingsWindow* SettingsWindowController::window() const
{
    return settingsWindow.data();
}

QString SettingsWindowController::windowTitle()
{
    return Lang::pick(QStringLiteral("Vantle Settings"), QStringLiteral("Cài đặt Vantle"));
}

void SettingsWindowController::show(const std::optional<QString>& tab)
{
    // Set before the window is built, so that a new window starts with the right page.
    if (const auto page = SettingsTabs::parse(tab))
        pageModel.setTab(*page);
    // The window takes a copy of `env`: callbacks filled in later reach show(), but not the pages
    // of a window that already exists.
    if (!settingsWindow)
        settingsWindow = new SettingsWindow(pageModel, env);
    syncLaunchAtLogin();
    if (env.checkUpdatesIfDue)
        env.checkUpdatesIfDue(updateCheckInterval);
    settingsWindow->setWindowTitle(windowTitle());
    settingsWindow->present();
}

void SettingsWindowController::syncLaunchAtLogin()
{
    if (!env.loginItemEnabled)
        return;
    AppSettings& settings = env.settings ? *env.settings : AppSettings::shared();
    const bool enabled = env.loginItemEnabled();
    if (enabled != settings.launchAtLogin())
        settings.setLaunchAtLogin(enabled);
}

void SettingsWindowController::prewarm()
{
    // Declared before the window, so that it is destroyed after it.
    SettingsModel model;
    SettingsWindow window(model, Environment {});
    window.layoutOffscreen();
}
